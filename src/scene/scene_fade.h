// The fade from and to black of every scene, one step a frame, through the
// graphics library's fades (a fade of speed 10 ends on its tenth step). A
// speed of 0 or less ends a fade at once rather than never.
#pragma once

// One step of the fade from black (fadeIn) or to black; true on the step
// that ends it.
bool SceneFadeStep(bool fadeIn, double speed);
