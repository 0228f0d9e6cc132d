// Linked into every test program: SDL runs on its dummy drivers unless the
// caller chose others.
#include <cstdlib>

namespace {

struct HeadlessEnv {
  HeadlessEnv() {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
  }
} g_HeadlessEnv;

}  // namespace
