#include "platform/ui/message_dialog.h"

#include <SDL.h>

#include <algorithm>
#include <map>
#include <memory>

#include "core/log.h"
#include "os/event_pump.h"
#include "os/messages.h"
#include "os/text_convert.h"
#include "platform/ui/dialog_canvas.h"
#include "platform/ui/dialog_provider.h"
#include "platform/ui/in_window_provider.h"
#include "platform/ui/main_window.h"

namespace ui {
namespace {

constexpr int kMargin = 12;
constexpr int kLineStep = kDialogTextHeight + 2;  // as static texts lay out their lines
constexpr int kButtonWidth = 80, kButtonHeight = 24, kButtonGap = 8;
constexpr int kMinTextWidth = 200, kMaxTextWidth = 560;

// The answer of Escape and of a close, per open box.
std::map<HWND, int>& CancelAnswers() {
  static std::map<HWND, int> answers;
  return answers;
}

INT_PTR MessageDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM) {
  auto it = CancelAnswers().find(hwnd);
  if (it == CancelAnswers().end()) return 0;
  switch (msg) {
    case WM_INITDIALOG:
      return 1;
    case WM_CLOSE:
      EndDialog(hwnd, it->second);
      return 1;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == IDCANCEL) {
        EndDialog(hwnd, it->second);
      } else if (id == IDOK || id == IDYES || id == IDNO) {
        EndDialog(hwnd, id);
      }
      return 1;
    }
    default:
      return 0;
  }
}

const char* ButtonLabel(int id) {
  switch (id) {
    case IDYES:
      return "はい";
    case IDNO:
      return "いいえ";
    case IDCANCEL:
      return "キャンセル";
    default:
      return "OK";
  }
}

// The text's lines at the width they are laid out in, and that width.
void MeasureText(const std::string& text, int* width, int* lines) {
  std::vector<uint32_t> scratch(1);
  PixelCanvas measure(&scratch, 1, 1);
  std::vector<int> widths;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    widths.push_back(measure.TextWidth(kDialogTextHeight, line));
    start = end + 1;
  }
  const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
  *width = std::clamp(widest + 4, kMinTextWidth, kMaxTextWidth);
  *lines = 0;
  // A line too wide for the box wraps onto the next ones.
  for (int w : widths) *lines += std::max(1, (w + *width - 1) / *width);
}

// Before the main window exists: a window of the box's size, showing the
// top left of the frames the dialog loop composes (the box sits there).
class OwnWindowScreen : public DialogScreen {
 public:
  OwnWindowScreen(int width, int height, const std::string& caption) : w_(width), h_(height) {
    window_ = SDL_CreateWindow(os::Cp932ToUtf8Lossy(caption).c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_SHOWN);
    if (window_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_)
      texture_ =
          SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
  }
  ~OwnWindowScreen() override {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
  }
  OwnWindowScreen(const OwnWindowScreen&) = delete;
  OwnWindowScreen& operator=(const OwnWindowScreen&) = delete;

  bool ok() const { return texture_ != nullptr; }
  Uint32 windowId() const { return window_ ? SDL_GetWindowID(window_) : 0; }

  bool LastFrame(std::vector<uint32_t>*, int*, int*) override { return false; }
  void Show(const std::vector<uint32_t>& pixels, int width, int height) override {
    std::vector<uint32_t> part(static_cast<size_t>(w_) * static_cast<size_t>(h_), 0xFF202020u);
    for (int y = 0; y < std::min(h_, height); ++y)
      for (int x = 0; x < std::min(w_, width); ++x)
        part[static_cast<size_t>(y) * w_ + x] = pixels[static_cast<size_t>(y) * width + x];
    SDL_UpdateTexture(texture_, nullptr, part.data(), w_ * 4);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

 private:
  int w_, h_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
};

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    default:
      return {IDOK};
  }
}

int RunMessageDialog(const std::string& text, const std::string& caption, UINT type) {
  const int safe = os::SafeAnswer(type);
  int textWidth = 0, lines = 0;
  MeasureText(text, &textWidth, &lines);
  const std::vector<int> buttons = MessageBoxButtons(type);
  const int count = static_cast<int>(buttons.size());
  const int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
  const int clientWidth = std::max(textWidth, buttonsWidth) + 2 * kMargin;
  const int textHeight = lines * kLineStep;
  const int clientHeight = kMargin + textHeight + kMargin + kButtonHeight + kMargin;

  const HWND parent = MainWindowHandle();
  auto d = std::make_unique<DialogWindow>(parent, &MessageDialogProc, 0);
  CancelAnswers()[d->hwnd()] = safe;
  d->SetStyle(WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | WS_DLGFRAME);
  d->SetTitle(caption);
  d->SetWindowSize(clientWidth + 2 * d->borderWidth(),
                   clientHeight + d->captionHeight() + 2 * d->borderWidth());
  const RECT wr = d->WindowRect();
  const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
  const bool inGameWindow = parent && CurrentDialogScreen();
  const POINT o = GameFrameOrigin();
  if (inGameWindow)
    d->SetWindowPosition(o.x + (kGameWidth - ww) / 2, o.y + (kGameHeight - wh) / 2);
  else
    d->SetWindowPosition(o.x, o.y);
  d->AddControl(WidgetKind::Static, 0, RECT{kMargin, kMargin, kMargin + textWidth, kMargin + textHeight},
                text);
  int x = (clientWidth - buttonsWidth) / 2;
  const int y = clientHeight - kMargin - kButtonHeight;
  Widget* first = nullptr;
  for (int id : buttons) {
    Widget& b = d->AddControl(first ? WidgetKind::Button : WidgetKind::DefButton, id,
                              RECT{x, y, x + kButtonWidth, y + kButtonHeight}, ButtonLabel(id), WS_TABSTOP);
    if (!first) first = &b;
    x += kButtonWidth + kButtonGap;
  }
  d->SetFocus(first);

  INT_PTR result = -1;
  if (inGameWindow) {
    result = RunDialogModal(*d);
  } else if (SDL_WasInit(SDL_INIT_VIDEO)) {
    OwnWindowScreen own(ww, wh, caption);
    if (own.ok()) {
      DialogScreen* previous = CurrentDialogScreen();
      SetDialogScreen(&own);
      const Uint32 id = own.windowId();
      const HWND box = d->hwnd();
      const int listener = os::AddSdlEventListener([id, box](const SDL_Event& e) {
        if (e.type == SDL_WINDOWEVENT && e.window.windowID == id && e.window.event == SDL_WINDOWEVENT_CLOSE)
          PostMessage(box, WM_CLOSE, 0, 0);
      });
      result = RunDialogModal(*d);
      os::RemoveSdlEventListener(listener);
      SetDialogScreen(previous);
    }
  }
  CancelAnswers().erase(d->hwnd());
  if (result < 0) return -1;
  // A loop that ended the box without an answer (the program closing).
  if (std::find(buttons.begin(), buttons.end(), static_cast<int>(result)) == buttons.end()) return safe;
  return static_cast<int>(result);
}

bool NativeBoxShowsText(const std::string& text, const std::string& caption, const char* videoDriver) {
  if (!videoDriver || std::string(videoDriver) != "x11") return true;
  auto ascii = [](const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  return ascii(text) && ascii(caption);
}

int DrawnFallbackMessageBoxProvider::Show(const std::string& text, const std::string& caption, UINT type) {
  int pressed = 0;
  if (NativeBoxShowsText(text, caption, SDL_GetCurrentVideoDriver()) &&
      native_(text, caption, type, &pressed))
    return pressed;
  // The text stays on stderr and in the log as well: the drawn box may be
  // dismissed unread.
  os::EchoMessageBox(text, caption);
  LogPrintf("%s: %s", caption.c_str(), text.c_str());
  const int drawn = RunMessageDialog(text, caption, type);
  return drawn < 0 ? os::SafeAnswer(type) : drawn;
}

}  // namespace ui
