/*
 * Gathers facts about the machine, the display and the sound set-up and writes them to the log as
 * text lines. The system report works in two steps: GatherSystemFacts fills a cSystemFacts from
 * /proc, /etc/os-release, cpuid and statvfs, and SystemReportLines formats it without asking the
 * system again. The display report instead reads the emulated devices and SDL as they stand when
 * it is called, so its lines depend on how far start-up has come. Both give up at once when there
 * is no log path, and both write through WriteLines.
 */
#include "platform/report/system_report.h"

#include <SDL.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

#include "core/log.h"
#include "core/str_format.h"
#include "os/text_convert.h"
#include "platform/gfx/dd_device.h"
#include "platform/gfx/soft/hardware.h"
#include "platform/music/sound_font_sink.h"
#include "platform/text/face_map.h"

namespace {

// Binary megabytes: 16777216 bytes come out as 16.
constexpr double kMB = 1024.0 * 1024.0;
// Texture stages and simultaneous textures of the emulated Direct3D device.
constexpr int kTextureStages = 8, kSimultaneousTextures = 1;

// A file that cannot be opened gives an empty string, which the parsers below treat as a missing
// value.
std::string ReadFileText(const char* path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "KEY=value" or KEY="value" of os-release.
std::string OsReleaseValue(const std::string& text, const std::string& key) {
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // The match starts at the line's beginning and takes in the equals sign, so looking for NAME
    // passes over PRETTY_NAME=.
    if (line.compare(0, key.size() + 1, key + "=") != 0) continue;
    std::string v = line.substr(key.size() + 1);
    // The length test keeps a single lone quote from counting as a pair, which would make size() -
    // 2 wrap round.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
      v = v.substr(1, v.size() - 2);
    return v;
  }
  return std::string();
}

// A "Name: 1234 kB" field of /proc/meminfo in bytes; 0 when missing.
double MemInfoBytes(const std::string& text, const char* name) {
  const std::string key = std::string("\n") + name + ":";
  // The added newline lets the first line match too, while a name inside a longer one does not. It
  // also shifts positions by one, hence the - 1 below: for MemTotal at the very start, at is 0 and
  // the key is 10 long, so the number is read from offset 9, just after the colon.
  size_t at = ("\n" + text).find(key);
  if (at == std::string::npos) return 0;
  double kb = std::strtod(text.c_str() + at + key.size() - 1, nullptr);
  return kb * 1024.0;
}

// Text from Linux (UTF-8) as the log's Shift-JIS; bytes that have none stay.
std::string ToLog(const std::string& utf8) {
  std::string out;
  return os::Utf8ToCp932(utf8, &out) ? out : utf8;
}

std::string OrNone(const char* s) { return s && *s ? s : "(none)"; }

std::string AudioDriverText() {
  // SDL names no current driver until its audio is started; the list of built-in drivers stands in
  // for it.
  if (const char* d = SDL_GetCurrentAudioDriver()) return d;
  std::string list;
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i)
    list += std::string(i ? ", " : "") + SDL_GetAudioDriver(i);
  return "(not started; available: " + list + ")";
}

// The renderer of the program's window once it has one, else the drivers
// SDL could use.
std::string RendererText(bool* accelerated) {
  *accelerated = false;
  // SDL numbers windows from 1 upwards, so trying the low ids finds a window without needing its
  // pointer. The first one with a renderer is used.
  for (Uint32 id = 1; id < 64; ++id) {
    SDL_Window* w = SDL_GetWindowFromID(id);
    SDL_Renderer* r = w ? SDL_GetRenderer(w) : nullptr;
    SDL_RendererInfo info;
    if (r && SDL_GetRendererInfo(r, &info) == 0) {
      *accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
      return info.name;
    }
  }
  std::string list;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0) list += std::string(list.empty() ? "" : ", ") + info.name;
  }
  return "(not started; available: " + list + ")";
}

std::string DisplayModeText() {
  SDL_DisplayMode mode;
  // The mode can be asked for only while SDL's video part is running; the first display is the one
  // reported.
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) return "(unknown)";
  return FormatUnbounded("%dx%d %dHz %dbpp", mode.w, mode.h, mode.refresh_rate,
                         int(SDL_BITSPERPIXEL(mode.format)));
}

bool WriteLines(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    // Stops at the first line that fails, leaving the earlier ones in the log.
    if (!LogLine(line)) return false;
  }
  return true;
}

}  // namespace

void GetOSName(std::string* text, int* major, int* minor) {
  // The version is fixed at 6.1 whatever the kernel is; IsOSAtLeast compares against this pair.
  // Either pointer may be null, and a null text skips reading the system.
  if (major) *major = 6;
  if (minor) *minor = 1;
  if (!text) return;
  utsname u{};
  std::string kernel =
      uname(&u) == 0 ? FormatUnbounded("%s %s %s", u.sysname, u.release, u.machine) : "Linux";
  std::string name = OsReleaseValue(ReadFileText("/etc/os-release"), "PRETTY_NAME");
  if (name.empty()) name = "Linux";
  *text = FormatUnbounded("%s %s PID %d Build %d", name.c_str(), kernel.c_str(), 0, 0);
}

bool IsOSAtLeast(int major, int minor) {
  int ma = 0, mi = 0;
  GetOSName(nullptr, &ma, &mi);
  // With 6.1, asking for 5.9 or 6.1 gives true, and 6.2 gives false.
  return ma > major || (ma == major && mi >= minor);
}

void GetCpuInfo(cCpuInfo* info) {
  if (!info) return;
  *info = cCpuInfo{};
#if defined(__x86_64__) || defined(__i386__)
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(0, &a, &b, &c, &d) && a > 0) {
    // The vendor's twelve letters come in the order EBX, EDX, ECX, so the copies must not follow
    // the register names.
    std::memcpy(info->vendor, &b, 4);
    std::memcpy(info->vendor + 4, &d, 4);
    std::memcpy(info->vendor + 8, &c, 4);
  }
  // The brand text is there only if the highest extended leaf reaches 0x80000004. Three leaves of
  // four 4-byte registers make the 48 bytes copied.
  if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
    unsigned regs[12];
    for (unsigned leaf = 0; leaf < 3; ++leaf)
      __get_cpuid(0x80000002u + leaf, &regs[leaf * 4], &regs[leaf * 4 + 1], &regs[leaf * 4 + 2],
                  &regs[leaf * 4 + 3]);
    std::memcpy(info->brand, regs, 48);
  }
#endif
  info->clock = MeasureCpuClock();
}

double MeasureCpuClock() {
  // The highest clock the kernel states, else the current one of cpuinfo.
  std::string max = ReadFileText("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  // The kernel gives kHz here: 3600000 becomes 3.6e9 Hz. A missing file parses as 0 and falls
  // through to cpuinfo, whose figure is in MHz; 0 is returned when neither has one.
  if (double khz = std::strtod(max.c_str(), nullptr); khz > 0) return khz * 1000.0;
  std::string info = ReadFileText("/proc/cpuinfo");
  size_t at = info.find("cpu MHz");
  if (at != std::string::npos) {
    size_t colon = info.find(':', at);
    if (colon != std::string::npos) return std::strtod(info.c_str() + colon + 1, nullptr) * 1e6;
  }
  return 0;
}

// Held to the largest signed 32-bit value: 3221225472 free bytes are given as 2147483647, and
// smaller amounts pass unchanged.
uint32_t CapDiskFreeBytes(uint64_t bytes) { return bytes >= (1ull << 31) ? 2147483647u : uint32_t(bytes); }

uint32_t GetDiskFreeBytes(const char* root) {
  struct statvfs st {};
  if (statvfs(root ? root : ".", &st) != 0) return 0;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize. Widening both to 64
  // bits first keeps the product from overflowing.
  return CapDiskFreeBytes(uint64_t(st.f_bavail) * uint64_t(st.f_frsize));
}

void GetVideoMemoryMB(int* freeMB, int* totalMB) {
  int f = 0, t = 0;
  // Without lpDDCon both figures stay 0. Fractions of a megabyte are cut off.
  if (lpDDCon) {
    const soft::Hardware& hw = soft::Hardware::Get();
    t = int(double(hw.config.videoMemoryBytes) / kMB);
    f = int(double(hw.config.videoMemoryBytes - hw.videoMemoryUsed()) / kMB);
  }
  if (freeMB) *freeMB = f;
  if (totalMB) *totalMB = t;
}

int GetDDIVersion() { return 99999; }

cSystemFacts GatherSystemFacts() {
  cSystemFacts f;
  std::string os;
  GetOSName(&os, nullptr, nullptr);
  f.osName = os;
  GetCpuInfo(&f.cpu);
  const std::string mem = ReadFileText("/proc/meminfo");
  f.memTotal = MemInfoBytes(mem, "MemTotal");
  f.memFree = MemInfoBytes(mem, "MemAvailable");
  f.virTotal = MemInfoBytes(mem, "CommitLimit");
  const double committed = MemInfoBytes(mem, "Committed_AS");
  // Linux can promise more memory than its commit limit, so the difference is held at 0 instead of
  // going negative.
  f.virFree = f.virTotal > committed ? f.virTotal - committed : 0;
  f.diskFree = GetDiskFreeBytes(nullptr);
  // This checks only that the file exists; no SoundFont is loaded for the report.
  f.soundFont = music::FindSoundFont();
  return f;
}

std::vector<std::string> SystemReportLines(const cSystemFacts& f) {
  // Text that comes from the system passes through ToLog; the purely numeric lines are plain ASCII
  // and need no conversion.
  return {
      ToLog("OS : " + f.osName),
      ToLog(FormatUnbounded("CPU : %s %s %d", f.cpu.vendor, f.cpu.brand, int(f.cpu.clock * 1e-6))),
      FormatUnbounded("Mem Total : %.3fMB", f.memTotal / kMB),
      FormatUnbounded("Mem Free : %3.fMB", f.memFree / kMB),
      FormatUnbounded("Vir Total : %.3fMB", f.virTotal / kMB),
      FormatUnbounded("Vir Free : %3.fMB", f.virFree / kMB),
      FormatUnbounded("HD Free : %3.fMB", f.diskFree / kMB),
      ToLog("SoundFont : " + (f.soundFont.empty() ? std::string("(none)") : f.soundFont)),
  };
}

bool WriteSystemReport() {
  // Checked first, so nothing is gathered when there is nowhere to write it.
  if (g_szLogPath.empty()) return false;
  return WriteLines(SystemReportLines(GatherSystemFacts()));
}

bool WriteDisplayReport(int detail, const char* fontFace) {
  if (g_szLogPath.empty()) return false;
  std::vector<std::string> lines;
  lines.push_back(g_DisplayMode.bWindowed == 1 ? "Mode : Window" : "Mode : Fullscreen");
  lines.push_back(FormatUnbounded("Bpp : %d", g_ColorDepth.nBits));
  const soft::Hardware& hw = soft::Hardware::Get();
  bool accelerated = false;
  const std::string renderer = RendererText(&accelerated);
  const std::string video = OrNone(SDL_GetCurrentVideoDriver());
  // lpDDCon wins when both devices are set, and with neither the report goes straight on to the
  // Video line.
  if (lpDDCon) {
    int freeMB = 0, totalMB = 0;
    GetVideoMemoryMB(&freeMB, &totalMB);
    lines.push_back(FormatUnbounded("VRAM Total : %.3fMB", double(hw.config.videoMemoryBytes) / kMB));
    lines.push_back(FormatUnbounded("VRAM Free : %.3fMB",
                                    double(hw.config.videoMemoryBytes - hw.videoMemoryUsed()) / kMB));
    lines.push_back(FormatUnbounded("RR : %u", unsigned(hw.config.refreshRate)));
  } else if (lpDTCon) {
    // In place of the diagnostics provider: the SDL under the emulated device.
    SDL_version v;
    SDL_GetVersion(&v);
    lines.push_back(FormatUnbounded("SDL %d.%d.%d", v.major, v.minor, v.patch));
    const int64_t freeBytes = hw.config.videoMemoryBytes - hw.videoMemoryUsed();
    // Shifting by 20 gives whole megabytes, rounded down: 52953088 bytes, or 50.5 MB, shows as 50.
    lines.push_back(FormatUnbounded("TextureMem : %dMB", int(freeBytes >> 20)));
    const auto& caps = lpDTCon->caps;
    lines.push_back(FormatUnbounded("---デバイス%d", 0));
    lines.push_back(ToLog("Destination : " + video));
    lines.push_back(FormatUnbounded("VRAM : %d MB", int(hw.config.videoMemoryBytes >> 20)));
    lines.push_back(ToLog("Driver : " + renderer));
    lines.push_back(FormatUnbounded("DDI : %d", GetDDIVersion()));
    lines.push_back(
        FormatUnbounded("TextureMaxSize : (%d,%d)", int(caps.MaxTextureWidth), int(caps.MaxTextureHeight)));
    lines.push_back(FormatUnbounded("TextureMaxBlend : (%d,%d)", kTextureStages, kSimultaneousTextures));
    // The raw capability words are added only on request; the named flags below are listed either
    // way, one line for each that is set.
    if (detail) {
      lines.push_back(FormatUnbounded("%08X %08X %08X %08X %08X\t%08X %08X %08X", unsigned(caps.DeviceType),
                                      caps.AdapterOrdinal, unsigned(caps.Caps), unsigned(caps.Caps2),
                                      unsigned(caps.Caps3), unsigned(caps.PresentationIntervals),
                                      unsigned(caps.TextureCaps), unsigned(caps.MaxTextureWidth)));
    }
    using namespace soft::d3d;
    if (caps.Caps3 & D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD)
      lines.push_back("D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD");
    if (caps.TextureCaps & D3DPTEXTURECAPS_POW2) lines.push_back("D3DPTEXTURECAPS_POW2");
    if (caps.TextureCaps & D3DPTEXTURECAPS_SQUAREONLY) lines.push_back("D3DPTEXTURECAPS_SQUAREONLY");
    if (caps.Caps2 & D3DCAPS2_DYNAMICTEXTURES) lines.push_back("D3DCAPS2_DYNAMICTEXTURES");
    // Both devices are emulated and always there; "3D acceleration" is
    // whether SDL shows the frames through the graphics card.
    lines.push_back("DirectDraw : ○");
    lines.push_back(accelerated ? "Direct3D : ○" : "Direct3D : ×");
    lines.push_back("AGP : ×");
  }
  lines.push_back(ToLog("Video : " + video));
  lines.push_back(ToLog("Renderer : " + renderer));
  lines.push_back("Display : " + DisplayModeText());
  lines.push_back(ToLog("Audio : " + AudioDriverText()));
  if (fontFace) {
    std::vector<text::FontFile> files = text::ResolveFace(fontFace);
    if (files.empty()) lines.push_back(std::string("Font : ") + fontFace + " -> (none)");
    // A face may resolve to several files; each gets its own line, with its index in the file
    // after the #.
    for (const text::FontFile& f : files) {
      lines.push_back(std::string("Font : ") + fontFace + " -> " +
                      ToLog(f.family + " (" + f.path + FormatUnbounded(" #%d", f.index) + ")"));
    }
  }
  return WriteLines(lines);
}
