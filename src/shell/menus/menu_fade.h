// The fade from and to black of the menu scenes, one step a frame, through
// the graphics library's fades (a fade of speed 10 ends on its tenth step).
// A speed of 0 or less ends a fade at once rather than never.
#pragma once

// One step of the fade from black; true on the step that ends it.
bool MenuFadeInStep(double speed);
// One step of the fade to black; true on the step that ends it.
bool MenuFadeOutStep(double speed);
