// The fade from and to black of the menu scenes, one step a frame. The
// graphics library's palette and back-buffer fades are not built yet: these
// steps keep the fades' angles and timing (a fade of speed 10 ends on its
// tenth step) and draw nothing, so the scenes already move on as they will.
// A speed of 0 or less ends a fade at once rather than never.
#pragma once

// One step of the fade from black; true on the step that ends it.
bool MenuFadeInStep(double speed);
// One step of the fade to black; true on the step that ends it.
bool MenuFadeOutStep(double speed);
