// The shell's readers of "System.ini", Boot.dat and Window.dat, installed into
// projcheck so its dump shows what start-up reads from them.
#pragma once

namespace projcheck {

void InstallShellSettingsReaders();

}  // namespace projcheck
