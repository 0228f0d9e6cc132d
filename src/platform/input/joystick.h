// Joystick reads in the form the polls use: positions 0..65535 with the
// centre at 32768, buttons as a bit mask (bit i is button i+1).
#pragma once
#include <cstdint>

#include "os/win32_defs.h"

constexpr int kMaxJoysticks = 16;

using MMRESULT = UINT;
constexpr MMRESULT JOYERR_NOERROR = 0;
constexpr MMRESULT JOYERR_PARMS = 165;
constexpr MMRESULT JOYERR_UNPLUGGED = 167;

constexpr DWORD JOY_RETURNX = 0x01;
constexpr DWORD JOY_RETURNY = 0x02;
constexpr DWORD JOY_RETURNBUTTONS = 0x80;

struct JOYINFOEX {
  DWORD dwSize = 0;
  DWORD dwFlags = 0;
  DWORD dwXpos = 0;
  DWORD dwYpos = 0;
  DWORD dwZpos = 0;
  DWORD dwRpos = 0;
  DWORD dwUpos = 0;
  DWORD dwVpos = 0;
  DWORD dwButtons = 0;
  DWORD dwButtonNumber = 0;
  DWORD dwPOV = 0;
  DWORD dwReserved1 = 0;
  DWORD dwReserved2 = 0;
};
static_assert(sizeof(JOYINFOEX) == 52);

// Id 0..15 of the current input source. JOYERR_PARMS for a bad id or size,
// JOYERR_UNPLUGGED for an empty slot.
MMRESULT joyGetPosEx(UINT id, JOYINFOEX* info);

// Axis codes of the key configuration's direction entries.
constexpr uint16_t kAxisXLow = 256;
constexpr uint16_t kAxisXHigh = 512;
constexpr uint16_t kAxisYLow = 1024;
constexpr uint16_t kAxisYHigh = 2048;
constexpr DWORD kAxisLowLimit = 10000;
constexpr DWORD kAxisHighLimit = 55535;

// The test of one axis code; any other code is false.
bool JoyAxisPressed(const JOYINFOEX& state, uint16_t code);
