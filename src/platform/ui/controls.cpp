/*
 * Moves values between dialog controls and the program's variables, and keeps typed text within
 * its limits. A wrapper is attached to its window first; showing then copies the variable to the
 * control and storing copies it back. For an edit, each change notice reads the whole text, passes
 * it through ApplyEditLimits together with the last accepted text, and writes back either the
 * adjusted text or the old one. That last accepted text, m_strPrev, is what a refusal restores, so
 * whatever sets the edit's text has to update it as well.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <vector>

#include "core/str_format.h"
#include "platform/input/virtual_keys.h"
#include "platform/ui/window_system.h"

namespace {

constexpr int kDlgTextBuffer = 5120;

// Where the character ending at `pos` starts (a pair is one character).
size_t PrevCharStart(const std::string& s, size_t pos) {
  // Walks from the front because a Shift-JIS trail byte can have the value of a lead byte, so
  // stepping backwards could split a pair. Position 0 gives 0.
  size_t p = 0, last = 0;
  while (p < pos) {
    last = p;
    p += (IsSjisLeadByte(static_cast<unsigned char>(s[p])) && p + 1 < s.size()) ? 2 : 1;
  }
  return last;
}

}  // namespace

int SnapToBoundary(const std::string& s, int pos) {
  const int n = static_cast<int>(s.size());
  pos = std::clamp(pos, 0, n);
  // A line break and a double-byte pair are each one character.
  for (int p = 0; p < pos;) {
    const bool pair =
        p + 1 < n && ((s[p] == '\r' && s[p + 1] == '\n') || IsSjisLeadByte(static_cast<unsigned char>(s[p])));
    const int next = p + (pair ? 2 : 1);
    // A position inside a pair moves forward: with "\r\n", position 1 becomes 2.
    if (next > pos) return next;
    p = next;
  }
  return pos;
}

namespace {

int CountLines(const std::string& s) {
  // Only "\r\n" separates lines here; an empty text is one line.
  int n = 1;
  for (size_t p = s.find("\r\n"); p != std::string::npos; p = s.find("\r\n", p + 2)) ++n;
  return n;
}

}  // namespace

void GetDlgItemString(HWND dialog, int id, std::string* out, int maximum) {
  if (!out) return;
  maximum = std::min(maximum, kDlgTextBuffer);
  if (maximum <= 0) {
    out->clear();
    return;
  }
  // Zero-filled, so a read that writes nothing yields an empty string.
  std::vector<char> buf(kDlgTextBuffer, 0);
  GetDlgItemTextA(dialog, id, buf.data(), maximum);
  std::string s(buf.data());
  // A cut inside a double-byte character would leave a lone lead byte.
  if (!s.empty()) {
    size_t p = 0, last = 0;
    while (p < s.size()) {
      last = p;
      p += (IsSjisLeadByte(static_cast<unsigned char>(s[p])) ? 2 : 1);
    }
    // Stepping two bytes for a lead byte overshoots the end only when its trail byte was cut off.
    // For 'A' followed by a lone lead byte, p goes 0, 1, 3 past a size of 2, and the text is cut
    // back to 1 byte.
    if (p > s.size()) s.resize(last);
  }
  *out = s;
}

void GetDlgItemString(HWND dialog, int id, std::string& out, int maximum) {
  GetDlgItemString(dialog, id, &out, maximum);
}

void SetDlgItemString(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextA(dialog, id, text.c_str());
}

void cCtrl::Enable(bool enable) { EnableWindow(m_hCtrl, enable); }

void cCtrl::Attach(cWindow* owner, WORD id) {
  m_pOwner = owner;
  m_hParent = owner ? owner->m_hWnd : nullptr;
  m_nId = id;
  m_strCaption.clear();
  // The handle is looked up in the parent just stored, and UpdateRect needs both, so this order
  // matters.
  m_hCtrl = GetDlgItem(m_hParent, id);
  UpdateRect();
}

void cCtrl::UpdateRect() {
  RECT r;
  // On failure the old position is kept.
  if (!GetWindowRect(m_hCtrl, &r)) return;
  m_nScreenLeft = r.left;
  m_nScreenTop = r.top;
  if (m_hParent) {
    RECT p;
    GetWindowRect(m_hParent, &p);
    // The window position minus the parent's frame gives a position within the parent's client
    // area, which is what Resize passes to SetWindowPos.
    m_nLeft = r.left - p.left - (m_pOwner ? m_pOwner->m_nFrameLeft : 0);
    m_nTop = r.top - p.top - (m_pOwner ? m_pOwner->m_nFrameTop : 0);
  }
}

void cCtrl::Resize(int width, int height) {
  if (!m_hCtrl) return;
  // Refreshes the position first, so that the call below changes the size and leaves the control
  // where it is now.
  UpdateRect();
  SetWindowPos(m_hCtrl, nullptr, m_nLeft, m_nTop, width, height, SWP_NOZORDER);
}

void cCtrl::SetText(const std::string& text) { SetWindowTextA(m_hCtrl, text.c_str()); }
void cCtrl::AddStyle(LONG bits) {
  SetWindowLongA(m_hCtrl, GWL_STYLE, GetWindowLongA(m_hCtrl, GWL_STYLE) | bits);
}
void cCtrl::RemoveStyle(LONG bits) {
  SetWindowLongA(m_hCtrl, GWL_STYLE, GetWindowLongA(m_hCtrl, GWL_STYLE) & ~bits);
}

void cCheckBox::ShowValue() {
  if (m_pValue) SendMessage(m_hCtrl, BM_SETCHECK, static_cast<WPARAM>(*m_pValue), 0);
}

void cCheckBox::StoreValue() {
  if (m_pValue) *m_pValue = static_cast<int>(SendMessage(m_hCtrl, BM_GETCHECK, 0, 0));
}

void cRadioButton::ShowValue() {
  if (m_pValue) SendMessage(m_hCtrl, BM_SETCHECK, *m_pValue == m_nValue ? BST_CHECKED : BST_UNCHECKED, 0);
}

void cRadioButton::StoreValue() {
  // Radio buttons of a group can share one int: only the checked one writes its value, and the
  // others leave the int alone.
  if (m_pValue && SendMessage(m_hCtrl, BM_GETCHECK, 0, 0) != 0) *m_pValue = m_nValue;
}

void SetEditBinding(cEditBinding* binding, WORD id, std::string* str, int n, int flag) {
  if (!binding) return;
  *binding = cEditBinding{};
  binding->nId = id;
  binding->pString = str;
  // One more than n, for the terminating zero. With n = 8, byte counting gives a read limit of 9
  // and so 8 bytes of text; character counting gives 2 * 9 - 1 = 17, room for 8 double-byte pairs.
  binding->nMaxBytes = n + 1;
  binding->nCharsPerLine = flag ? n : 0;
  binding->nMaxLines = 1;
  binding->bCountChars = flag;
}

// Works in two steps: over-long lines are wrapped first, then the line count is checked, and too
// many lines undo the whole change. A one-line edit therefore refuses an extra character because
// wrapping would make a second line. nMaxBytes is not looked at here; OnChange checks the stored
// size afterwards.
std::string ApplyEditLimits(const EditLimits& limits, const std::string& previous, const std::string& text,
                            int* selStart, int* selEnd, bool backspaceHeld, bool* refusedOut) {
  std::string t = text;
  bool refused = false;
  long s0 = selStart ? *selStart : 0, s1 = selEnd ? *selEnd : 0;
  auto lenOf = [&](const std::string& x) -> long {
    return limits.bCountChars ? CountChars(x.c_str()) : static_cast<long>(x.size());
  };
  const long perLine = limits.nCharsPerLine;
  if (perLine > 0 || limits.nMaxLines > 0) {
    // Backspace that joins two lines: refused when the joined line is full.
    if (perLine > 0 && backspaceHeld && s0 == s1 && t.size() + 2 == previous.size() &&
        CountLines(t) < CountLines(previous)) {
      const size_t caret = std::min<size_t>(static_cast<size_t>(std::max(0L, s1)), t.size());
      size_t lineStart = 0;
      if (caret >= 2) {
        // Starting the search at caret - 2 finds only breaks that end at or before the caret.
        size_t br = t.rfind("\r\n", caret - 2);
        if (br != std::string::npos) lineStart = br + 2;
      }
      // With 4 per line, joining "abcd" and "ef" is refused, as "abcd" is already full; wrapping
      // would only put the break back. Joining "abc" and "ef" goes through and is wrapped to
      // "abce" and "f".
      if (lenOf(t.substr(lineStart, caret - lineStart)) >= perLine) {
        t = previous;
        refused = true;
      }
    }
    if (!refused) {
      if (perLine > 0) {
        size_t lineStart = 0;
        for (int i = 0; limits.nMaxLines <= 0 || i < limits.nMaxLines; ++i) {
          size_t br = t.find("\r\n", lineStart);
          size_t lineEnd = br == std::string::npos ? t.size() : br;
          std::string line = t.substr(lineStart, lineEnd - lineStart);
          if (lenOf(line) > perLine) {
            size_t keep = line.size();
            while (keep > 0 && lenOf(line.substr(0, keep)) > perLine) keep = PrevCharStart(line, keep);
            // The selection moves along with the two inserted bytes. With 4 per line, "abcdef"
            // with the caret at 6 becomes "abcd\r\nef" with the caret at 8.
            const size_t cut = lineStart + keep;
            t.insert(cut, "\r\n");
            if (s0 >= static_cast<long>(cut)) s0 += 2;
            if (s1 >= static_cast<long>(cut)) s1 += 2;
            // The overflow goes to the front of the next line.
            size_t next = t.find("\r\n", cut + 2);
            if (next != std::string::npos) {
              // Removing the old break joins the overflow to the following line, which the next
              // pass then checks in turn: "abcdef\r\ngh" becomes "abcd\r\nefgh". A selection end
              // within the removed break stops at its start.
              t.erase(next, 2);
              if (s0 > static_cast<long>(next)) s0 = std::max(static_cast<long>(next), s0 - 2);
              if (s1 > static_cast<long>(next)) s1 = std::max(static_cast<long>(next), s1 - 2);
            }
            br = cut;
          }
          if (br == std::string::npos) break;
          lineStart = br + 2;
        }
      }
      if (limits.nMaxLines > 0 && CountLines(t) > limits.nMaxLines) {
        t = previous;
        refused = true;
      }
    }
  }
  if (refusedOut) *refusedOut = refused;
  // The text may have been rewrapped or restored, so the ends are fitted to t, the text actually
  // returned.
  if (selStart) *selStart = SnapToBoundary(t, static_cast<int>(std::clamp(s0, -1L, 1L << 30)));
  if (selEnd) *selEnd = SnapToBoundary(t, static_cast<int>(std::clamp(s1, -1L, 1L << 30)));
  return t;
}

void cCtrlEdit::Init(cWindow* owner, const cEditBinding& binding) {
  Attach(owner, binding.nId);
  m_pString = binding.pString;
  // Limits of zero or less in the binding take the defaults, so the checks in OnChange work with
  // positive limits.
  m_nMaxBytes = binding.nMaxBytes > 0 ? binding.nMaxBytes : 4096;
  m_nCharsPerLine = binding.nCharsPerLine > 0 ? binding.nCharsPerLine : 1024;
  m_nMaxLines = binding.nMaxLines > 0 ? binding.nMaxLines : 32;
  m_bCountChars = binding.bCountChars;
  SetDlgItemTextA(m_hParent, m_nId, m_pString ? m_pString->c_str() : "");
  // Gives the first refused change a text to return to.
  m_strPrev = m_pString ? *m_pString : std::string();
}

void cCtrlEdit::Show() {
  const std::string shown = m_pString ? *m_pString : std::string();
  SetDlgItemTextA(m_hParent, m_nId, shown.c_str());
  // What a refused change goes back to.
  m_strPrev = shown;
}

void cCtrlEdit::StoreValue() {
  // The limit includes the terminating zero, so this reads up to ReadLimit() - 1 bytes, the same
  // size OnChange accepts.
  if (m_pString) GetDlgItemString(m_hParent, m_nId, m_pString, ReadLimit());
}

void cCtrlEdit::OnChange() {
  // Setting the text raises the change notice again.
  if (m_bInChange) return;
  m_bInChange = true;
  // The whole text: a read cut at the byte limit would take a change that
  // pushes a character off the end, rather than refuse it.
  std::string text;
  GetDlgItemString(m_hParent, m_nId, &text, kDlgTextBuffer);
  DWORD a = 0, b = 0;
  SendMessage(m_hCtrl, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  m_nSelStart = static_cast<int>(a);
  m_nSelEnd = static_cast<int>(b);
  EditLimits limits{m_nMaxBytes, m_nCharsPerLine, m_nMaxLines, m_bCountChars != 0};
  int s0 = m_nSelStart, s1 = m_nSelEnd;
  // The high bit means the key is down at this moment; it tells a Backspace join from other edits
  // that remove a line break.
  const bool backspace = (GetAsyncKeyState(VK_BACK) & 0x8000) != 0;
  bool refused = false;
  std::string shown = ApplyEditLimits(limits, m_strPrev, text, &s0, &s1, backspace, &refused);
  // More than the binding can store is refused whole, as a line too long is.
  if (!refused && static_cast<int>(shown.size()) > ReadLimit() - 1) {
    shown = m_strPrev;
    refused = true;
  }
  // A refused change gives back the selection the text had before it.
  int before0 = 0, before1 = 0;
  if (refused && ui::EditSelectionBeforeChange(m_hCtrl, &before0, &before1)) {
    s0 = before0;
    s1 = before1;
  }
  s0 = SnapToBoundary(shown, s0);
  s1 = SnapToBoundary(shown, s1);
  SetDlgItemTextA(m_hParent, m_nId, shown.c_str());
  // Has to follow the text, because replacing an edit's text resets its selection.
  SendMessage(m_hCtrl, EM_SETSEL, static_cast<WPARAM>(s0), static_cast<LPARAM>(s1));
  m_strPrev = shown;
  m_bInChange = false;
}
