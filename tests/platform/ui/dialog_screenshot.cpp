// Shows the open dialog and the start-up dialog over a game frame in a real
// window and takes an X screenshot of each (xwd), for a person to look at:
//   xvfb-run -s "-screen 0 800x600x24" ui_dialog_screenshot OUTDIR
// Writes OUTDIR/open_dialog.xwd, open_dialog_scrolled.xwd, boot_dialog.xwd,
// name_entry.xwd and name_entry_full.xwd; exit code 0 when all were taken
// (tests/platform/ui/xwd_to_png.py makes PNGs).
#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "os/event_pump.h"
#include "os/file_system.h"
#include "platform/gfx/present/sdl_presenter.h"
#include "platform/gfx/soft/surface.h"
#include "platform/input/virtual_keys.h"
#include "platform/text/font_glyph_source.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog_canvas.h"
#include "platform/ui/dialog_templates.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"
#include "platform/ui/window.h"

namespace {

std::string g_Out;
bool g_Ok = true;

void Touch(const std::string& path) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) std::fclose(f);
}

// A stand-in for a game frame: sky, ground and a few blocks.
void ShowGameFrame(present::SdlPresenter& p) {
  soft::PixelSurface s(640, 480, soft::Format::X8R8G8B8);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) {
      uint32_t c = y < 380 ? (0x3070C0 + (y / 4) * 0x000101) : 0x5A8A30;
      if (y >= 300 && y < 380 && (x / 40) % 3 == 0) c = 0xA05A28;
      s.Put(x, y, c);
    }
  p.SubmitFrame(s, nullptr);
  p.ShowPending();
}

void Shoot(const char* name) {
  // Let the window system catch up before the picture is taken.
  for (int i = 0; i < 20; ++i) {
    os::PumpOnce();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string cmd = "xwd -root -silent -out '" + g_Out + "/" + name + "'";
  if (std::system(cmd.c_str()) != 0) {
    std::fprintf(stderr, "xwd failed for %s\n", name);
    g_Ok = false;
  }
}

class BootLike : public cDialog {
 public:
  BootLike(int* mode, int* flag) : d3d_(1002, mode, 1), dd_(1003, mode, 0), check_(1004, flag) {
    Init(103, nullptr, nullptr, nullptr);
  }
  LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override { return Filter(h, m, w, l); }
  void OnInitDialog(WPARAM w, LPARAM l) override {
    cDialog::OnInitDialog(w, l);
    SetWindowTextA(m_hWnd, "アクションゲーム");
    for (cCtrl* c : std::initializer_list<cCtrl*>{&d3d_, &dd_, &check_}) {
      c->Attach(this);
      AddControl(c);
    }
    UpdateControls();
  }

 private:
  cRadioButton d3d_, dd_;
  cCheckBox check_;
};

class NameLike : public cDialog {
 public:
  explicit NameLike(std::string* name) {
    Init(102, nullptr, nullptr, nullptr);
    SetEditBinding(&binding_, 1003, name, 3, 1);
  }
  LRESULT WindowProc(HWND h, UINT m, WPARAM w, LPARAM l) override { return Filter(h, m, w, l); }
  void OnInitDialog(WPARAM w, LPARAM l) override {
    cDialog::OnInitDialog(w, l);
    edit_.Init(this, binding_);
    AddControl(&edit_);
    UpdateControls();
    SetFocus(GetDlgItem(m_hWnd, 1003));
  }
  void OnCommand(WPARAM w, LPARAM l) override {
    cDialog::OnCommand(w, l);
    if (LOWORD(w) == 1000) {
      UpdateData();
      End(IDOK);
    }
  }

 private:
  cEditBinding binding_;
  cCtrlEdit edit_;
};

}  // namespace

int main(int argc, char** argv) {
  g_Out = argc > 1 ? argv[1] : ".";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
    return 2;
  }
  text::InstallSystemGlyphSource();

  // A project folder with stage files, one of them with a Japanese name.
  char tmpl[] = "/tmp/ui_shot_XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) return 2;
  mkdir("data", 0755);
  mkdir("data/stg4", 0755);
  mkdir("data/stg4/old", 0755);
  for (const char* f : {"data/stg4/stage01.stg4_744", "data/stg4/stage02.stg4_744",
                        "data/stg4/\xe6\x9c\x80\xe7\xb5\x82\xe9\x9d\xa2.stg4_744",  // 最終面
                        "data/stg4/\xe3\x81\x8a\xe3\x81\xbe\xe3\x81\x91.rpl4_744",  // おまけ
                        "data/stg4/memo.txt"})
    Touch(f);

  HWND main = ui::CreateMainWindow("アクションゲーム", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   WS_POPUP | WS_CAPTION, nullptr);
  if (!main) return 2;
  ShowWindow(main, SW_SHOW);
  present::SdlPresenter presenter(ui::MainSdlWindow());
  ShowGameFrame(presenter);
  ui::PresenterDialogScreen screen(presenter);
  ui::SetDialogScreen(&screen);

  ui::ScriptedDialogProvider script;
  script.afterStep = [&](ui::DialogWindow& d) {
    std::vector<uint32_t> base;
    int w = 640, h = 480;
    screen.LastFrame(&base, &w, &h);
    screen.Show(ui::ComposeDialogFrame(d, base, w, h), w, h);
  };
  ui::SetDialogProvider(&script);

  // The open dialog with a file chosen.
  std::vector<uint32_t> frame = presenter.shownPixels();
  script.afterStep = [&](ui::DialogWindow& d) {
    screen.Show(ui::ComposeDialogFrame(d, frame, 640, 480), 640, 480);
  };
  script.QueueScript({ui::DialogStep::Click(kFileDlgList, 2), ui::DialogStep::Call([](ui::DialogWindow&) {}),
                      ui::DialogStep::Call([](ui::DialogWindow&) { Shoot("open_dialog.xwd"); }),
                      ui::DialogStep::Key(VK_ESCAPE)});
  char buffer[260];
  OpenFileDialog(main, buffer, sizeof buffer, "data\\stg4\\", "ステージファイルの読み込み",
                 "StageFile ( *.stg4_*;*.rpl4_* )\0*.stg4_*;*.rpl4_*\0", "stg4_*;rpl4_*", false, nullptr);
  screen.Show(frame, 640, 480);

  // A long list turned down by the wheel, its scroll bar beside it.
  mkdir("data/long", 0755);
  for (int i = 0; i < 30; ++i) Touch("data/long/stage" + std::to_string(10 + i) + ".stg4_744");
  os::FlushDirectoryCache();
  script.QueueScript({ui::DialogStep::Call([](ui::DialogWindow& d) {
                        const RECT& r = d.Find(kFileDlgList)->rect;
                        d.MouseWheel((r.left + r.right) / 2, (r.top + r.bottom) / 2, -2);
                      }),
                      ui::DialogStep::Call([](ui::DialogWindow&) { Shoot("open_dialog_scrolled.xwd"); }),
                      ui::DialogStep::Key(VK_ESCAPE)});
  OpenFileDialog(main, buffer, sizeof buffer, "data\\long\\", "ステージファイルの読み込み",
                 "StageFile ( *.stg4_* )\0*.stg4_*\0", "stg4_*", false, nullptr);
  screen.Show(frame, 640, 480);

  // The start-up dialog, centred on the game area as the program places it.
  int mode = 1, flag = 0;
  BootLike boot(&mode, &flag);
  int left = 0, top = 0;
  POINT o = ui::GameFrameOrigin();
  left = o.x + 320 - 187;
  top = o.y + 240 - 136;
  boot.m_nPlaceLeft = left;
  boot.m_nPlaceTop = top;
  script.QueueScript({ui::DialogStep::Click(1004),
                      ui::DialogStep::Call([](ui::DialogWindow&) { Shoot("boot_dialog.xwd"); }),
                      ui::DialogStep::Click(1001)});
  boot.DoModal(0);

  // The name entry with one name character typed and another being composed.
  std::string name;
  NameLike entry(&name);
  entry.m_nPlaceLeft = o.x + 240;
  entry.m_nPlaceTop = o.y + 220;
  script.QueueScript({ui::DialogStep::Text("\xe5\xa4\xaa"),     // 太
                      ui::DialogStep::Compose("\xe9\x83\x8e"),  // 郎, composing
                      ui::DialogStep::Call([](ui::DialogWindow&) { Shoot("name_entry.xwd"); }),
                      ui::DialogStep::Text("\xe9\x83\x8e"), ui::DialogStep::Key(VK_RETURN)});
  entry.DoModal(0);
  if (name != "\x91\xbe\x98\x59") {
    std::fprintf(stderr, "name entry stored the wrong name\n");
    g_Ok = false;
  }

  // A full name of three double-byte characters fits its box.
  std::string fullName;
  NameLike full(&fullName);
  full.m_nPlaceLeft = o.x + 240;
  full.m_nPlaceTop = o.y + 220;
  script.QueueScript({ui::DialogStep::Text("\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa"),  // 山田太
                      ui::DialogStep::Call([](ui::DialogWindow&) { Shoot("name_entry_full.xwd"); }),
                      ui::DialogStep::Key(VK_RETURN)});
  full.DoModal(0);
  if (fullName != "\x8e\x52\x93\x63\x91\xbe") {
    std::fprintf(stderr, "name entry stored the wrong full name\n");
    g_Ok = false;
  }

  ui::SetDialogProvider(nullptr);
  ui::SetDialogScreen(nullptr);
  ui::DestroyMainWindow(main);
  SDL_Quit();
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  return g_Ok ? 0 : 1;
}
