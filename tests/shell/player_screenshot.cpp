// The player with the SDL host in a real window (run under a virtual X
// server): takes the frame the window shows at two moments, checks that it is
// 640x480 and that the frames moved on between them, and writes the second
// as OUTDIR/player_frame.png for a person to look at.
//   xvfb-run -a player_screenshot OUTDIR
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "mkproject/make_project.h"
#include "platform/gfx/dd_blit.h"
#include "platform/gfx/dd_device.h"
#include "platform/host/sdl_host.h"
#include "platform/ui/in_window_provider.h"
#include "scene/scene_base.h"
#include "shell/run_player.h"
#include "shell/scene_factory.h"

namespace {

struct Grab {
  std::vector<uint32_t> pixels;
  int width = 0, height = 0;
};

// The title scene is not built yet: in its place a scene whose frame shows
// how many frames it has drawn (a bar growing by one dot a frame), so a
// frame taken later must differ from one taken earlier.
class cCountingScene : public cSceneBase {
 public:
  void Frame() override {
    DDClearRGB(&g_BackBufferSD, 0xFF102040u);
    DDFillRectRGB(&g_BackBufferSD, 20, 200, 1 + m_nFrames % 600, 40, 0xFFE0C040u);
    ++m_nFrames;
  }
  int m_nFrames = 0;
};

cSceneBase* MakeScene(int id) {
  if (id == 0) return new cCountingScene;
  return new cEmptyScene(id);
}

class ScreenshotHost : public platform::SdlHost {
 public:
  void BeginFrame(uint64_t frame) override {
    if (frame != 40 && frame != 100) return;
    Grab g;
    if (ui::DialogScreen* screen = dialogScreen()) screen->LastFrame(&g.pixels, &g.width, &g.height);
    grabs.push_back(std::move(g));
  }
  bool FrameLimitReached(uint64_t presented) override { return presented >= 110; }
  std::vector<Grab> grabs;
};

uint32_t Crc32(const uint8_t* data, size_t n, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void Chunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& body) {
  Be32(png, uint32_t(body.size()));
  std::vector<uint8_t> typed(type, type + 4);
  typed.insert(typed.end(), body.begin(), body.end());
  png.insert(png.end(), typed.begin(), typed.end());
  Be32(png, Crc32(typed.data(), typed.size()));
}

// An RGB PNG with stored (uncompressed) deflate blocks.
bool WritePng(const std::string& path, const Grab& g) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < g.height; ++y) {
    raw.push_back(0);
    for (int x = 0; x < g.width; ++x) {
      const uint32_t p = g.pixels[size_t(y) * size_t(g.width) + size_t(x)];
      raw.push_back(uint8_t(p >> 16));
      raw.push_back(uint8_t(p >> 8));
      raw.push_back(uint8_t(p));
    }
  }
  std::vector<uint8_t> z = {0x78, 0x01};
  for (size_t at = 0; at < raw.size(); at += 65535) {
    const size_t n = std::min<size_t>(65535, raw.size() - at);
    z.push_back(at + n == raw.size() ? 1 : 0);
    z.push_back(uint8_t(n));
    z.push_back(uint8_t(n >> 8));
    z.push_back(uint8_t(~n));
    z.push_back(uint8_t(~n >> 8));
    z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
  }
  uint32_t a = 1, b = 0;
  for (uint8_t c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  Be32(z, (b << 16) | a);
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> ihdr;
  Be32(ihdr, uint32_t(g.width));
  Be32(ihdr, uint32_t(g.height));
  ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", z);
  Chunk(png, "IEND", {});
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string out = argv[1];
  const std::string game = out + "/screenshot_game";
  mkproject::ProjectReport report;
  if (!mkproject::MakeProject(game, {}, &report)) {
    std::fprintf(stderr, "project: %s\n", report.error.c_str());
    return 1;
  }
  // The frame rate shown, so the frames have something that moves on.
  if (FILE* f = std::fopen((game + "/System.ini").c_str(), "wb")) {
    std::fputs("Direct3D=1\r\nWindowMode=1\r\nVSync=0\r\nShowFps=1\r\nExit\r\n", f);
    std::fclose(f);
  }
  if (chdir(game.c_str()) != 0) return 1;
  SetSceneMakerForTests(MakeScene);
  ScreenshotHost host;
  char name[] = "player";
  char* args[] = {name, nullptr};
  const int rc = RunPlayer(1, args, host);
  int failures = 0;
  if (rc != 0) {
    std::fprintf(stderr, "exit code %d\n", rc);
    ++failures;
  }
  if (host.grabs.size() != 2) {
    std::fprintf(stderr, "%zu frames taken\n", host.grabs.size());
    return 1;
  }
  for (const Grab& g : host.grabs) {
    if (g.width != 640 || g.height != 480 || g.pixels.size() != 640u * 480u) {
      std::fprintf(stderr, "frame of %dx%d\n", g.width, g.height);
      ++failures;
    }
  }
  if (host.grabs[0].pixels == host.grabs[1].pixels) {
    std::fprintf(stderr, "the frames did not move on\n");
    ++failures;
  }
  if (!host.grabs[1].pixels.empty() && !WritePng(out + "/player_frame.png", host.grabs[1])) ++failures;
  return failures ? 1 : 0;
}
