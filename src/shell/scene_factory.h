// Tests replace the scenes the manager makes.
#pragma once

class cSceneBase;
using SceneMaker = cSceneBase* (*)(int scene);
// Null: the program's own scenes.
void SetSceneMakerForTests(SceneMaker maker);
