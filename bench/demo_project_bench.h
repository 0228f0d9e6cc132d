// For the benches that play the demo project: written by mkproject into a
// fresh folder under /tmp (removed at exit) and entered, with the SDL dummy
// drivers and the data settings the player starts with.
#pragma once

// False when the folder or the project cannot be made or entered. `name`
// goes into the folder's name.
bool EnterDemoProject(const char* name);
