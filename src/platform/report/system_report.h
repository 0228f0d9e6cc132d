// The start-up description of the machine in the main log: the system
// (operating system, processor, memory, disk) right after the version line,
// and the display (mode, depth, the back end's device, the SDL drivers and
// display mode, the SoundFont and the fonts found) once the graphics library
// has started. Linux facts in the sections of the stored logs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct cCpuInfo {
  char brand[256] = {};   // empty when the processor reports none
  char vendor[256] = {};  // the 12 bytes of CPUID leaf 0 (EBX, EDX, ECX)
  double clock = 0;       // Hz
};

// What the system report says, gathered apart from its writing so that the
// lines can be checked for any machine.
struct cSystemFacts {
  std::string osName;     // distribution
  std::string osVersion;  // kernel name, release and machine
  cCpuInfo cpu;
  double memTotal = 0, memFree = 0;  // bytes
  double virTotal = 0, virFree = 0;  // commit limit and what is left of it
  uint32_t diskFree = 0;             // GetDiskFreeBytes of the current folder
  std::string videoDriver, audioDriver;
  std::string soundFont;  // empty: none found
};

// The OS text "%s %s PID %d Build %d"; Linux passes for the newest system
// the callers ask about, so major and minor are 6 and 1.
void GetOSName(std::string* text, int* major, int* minor);
bool IsOSAtLeast(int major, int minor);
void GetCpuInfo(cCpuInfo* info);
// The processor's clock as the system states it (no busy wait); 0 unknown.
double MeasureCpuClock();
// Bytes free for this user on the file system of `root` (null: the current
// folder); 0 when it cannot be read; 2147483647 from 2^31 on.
uint32_t GetDiskFreeBytes(const char* root);
uint32_t CapDiskFreeBytes(uint64_t bytes);
// Video memory of the emulated DirectDraw device in MB; 0 and 0 otherwise.
void GetVideoMemoryMB(int* freeMB, int* totalMB);
// The display driver's interface version: none is known here.
int GetDDIVersion();

cSystemFacts GatherSystemFacts();
std::vector<std::string> SystemReportLines(const cSystemFacts& facts);

// Append to the main log; false (nothing more written) when it cannot be.
bool WriteSystemReport();
// `fontFace`: the project's font face (Shift-JIS), whose stand-in files are
// listed; null lists none.
bool WriteDisplayReport(int detail, const char* fontFace = nullptr);
