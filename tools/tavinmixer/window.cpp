/*
 * Runs the mixer window's message procedure over one MixerWindow kept in a static and found
 * through the window's user data from WM_NCCREATE on. WM_CREATE builds the children, starts the
 * Mixer, fills the views, writes the card once and starts a half-second timer whose ticks reread
 * the controls. Slider, check box, drop-down and refresh messages go to the view files and the
 * Mixer, and each change ends in AfterChange. Closing the window, or the session ending, closes
 * the card with the restore box's state.
 */
#include "window.h"

#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "dpi.h"
#include "simulator_link.h"
#include "ui_text.h"

namespace tavinmixer {
namespace {

// The controls are read again this often, so that a change made elsewhere shows.
constexpr UINT kReadTimer = 1;
constexpr UINT kReadEveryMs = 500;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW;
// kStyle and kExStyle are the styles the window is made with, so AdjustForDpi sizes the frame the
// real window has.
constexpr DWORD kExStyle = WS_EX_CONTROLPARENT;

// Null for messages sent before WM_NCCREATE stores the pointer, such as the first
// WM_GETMINMAXINFO, hence the checks there.
MixerWindow* From(HWND window) {
  return reinterpret_cast<MixerWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

bool RestoreOnClose(const MixerWindow& w) {
  return SendMessageA(w.restore, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

BOOL CALLBACK SetChildFont(HWND child, LPARAM font) {
  SendMessageA(child, WM_SETFONT, WPARAM(font), TRUE);
  return TRUE;
}

// The new font reaches every child before the old one is deleted, so no child keeps a deleted
// font.
void ApplyFont(MixerWindow& w) {
  HFONT old = w.font;
  w.font = MessageFont(w.dpi);
  EnumChildWindows(w.window, SetChildFont, reinterpret_cast<LPARAM>(w.font));
  if (old != nullptr) DeleteObject(old);
}

// The window's size for its content at its DPI, within the screen's work area.
void FitToContent(MixerWindow& w) {
  const SIZE content = ContentSize(w);
  RECT frame{0, 0, content.cx, content.cy};
  AdjustForDpi(frame, kStyle, kExStyle, w.dpi);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  GetMonitorInfoA(MonitorFromWindow(w.window, MONITOR_DEFAULTTONEAREST), &monitor);
  const RECT& area = monitor.rcWork;
  // e.g. a frame 700 by 1200 on a work area 1920 by 1040 becomes 700 by 1040; the position is
  // kept.
  const int width = std::min<int>(frame.right - frame.left, area.right - area.left);
  const int height = std::min<int>(frame.bottom - frame.top, area.bottom - area.top);
  SetWindowPos(w.window, nullptr, 0, 0, width, height,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
}

void Create(MixerWindow& w) {
  // First, as the font and the sizes depend on it.
  w.dpi = WindowDpi(w.window);
  CreateDeviceViews(w);
  w.restore = CreateWindowExA(0, WC_BUTTONA, text::kRestoreOnClose,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 0, 0, 0,
                              w.window, nullptr, nullptr, nullptr);
  // Checked at start; its state is read only when closing or refreshing.
  SendMessageA(w.restore, BM_SETCHECK, BST_CHECKED, 0);
  w.refresh = CreateWindowExA(0, WC_BUTTONA, text::kRefreshDevices,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 0, 0, 0,
                              w.window, nullptr, nullptr, nullptr);
  // Made before CreateRowViews, whose AddHint sends each hint to it.
  w.tooltip = CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              w.window, nullptr, nullptr, nullptr);
  CreateRowViews(w);
  // Made last: WM_SIZE and WM_GETMINMAXINFO lay nothing out until it exists, so no layout runs
  // over half-made children.
  w.status = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0,
                             0, 0, 0, w.window, nullptr, nullptr, nullptr);
  ApplyFont(w);

  w.mixer.Start();
  FillDeviceViews(w);
  UpdateRowViews(w);
  AfterChange(w);  // the card as the window found it
  SetTimer(w.window, kReadTimer, kReadEveryMs, nullptr);
  FitToContent(w);
}

void CloseCard(MixerWindow& w) {
  // Stops the timer first, so no later tick reads closed devices; after WM_ENDSESSION the window
  // can still get messages.
  KillTimer(w.window, kReadTimer);
  const bool restore = RestoreOnClose(w);
  w.mixer.Close(restore);
  AfterChange(w);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  MixerWindow* w = From(window);
  switch (message) {
    case WM_NCCREATE: {
      auto* created = reinterpret_cast<CREATESTRUCTA*>(lParam);
      auto* state = static_cast<MixerWindow*>(created->lpCreateParams);
      state->window = window;
      // lpCreateParams is the &state CreateMixerWindow passed; the break lets DefWindowProcA
      // return TRUE so creation goes on.
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(state));
      break;
    }
    case WM_CREATE:
      Create(*w);
      return 0;
    case WM_SIZE:
      if (w != nullptr && w->status != nullptr) LayOut(*w, LOWORD(lParam));
      return 0;
    case WM_GETMINMAXINFO:
      if (w != nullptr && w->status != nullptr) {
        const SIZE content = ContentSize(*w);
        // Three quarters of the content's width, a third of its height: content 400 by 900 gives a
        // client of 300 by 300 before the frame.
        RECT frame{0, 0, content.cx * 3 / 4, content.cy / 3};
        AdjustForDpi(frame, kStyle, kExStyle, w->dpi);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = {frame.right - frame.left, frame.bottom - frame.top};
      }
      return 0;
    case WM_DPICHANGED: {
      // HIWORD is the new vertical DPI. LayOut runs by hand, as the suggested rectangle may leave
      // the pixel size unchanged and then no WM_SIZE comes.
      w->dpi = HIWORD(wParam);
      ApplyFont(*w);
      const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
      SetWindowPos(window, nullptr, suggested->left, suggested->top,
                   suggested->right - suggested->left, suggested->bottom - suggested->top,
                   SWP_NOZORDER | SWP_NOACTIVATE);
      RECT client{};
      GetClientRect(window, &client);
      LayOut(*w, client.right);
      return 0;
    }
    case WM_HSCROLL:
      // lParam 0 is the window's own scroll bar; otherwise it is a slider, and LOWORD is the
      // trackbar code.
      if (lParam != 0 && OnRowSlider(*w, reinterpret_cast<HWND>(lParam), LOWORD(wParam))) {
        return 0;
      }
      break;
    case WM_COMMAND: {
      HWND from = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == CBN_SELCHANGE && OnDeviceChoice(*w, from)) return 0;
      if (HIWORD(wParam) == BN_CLICKED) {
        if (from == w->refresh) {
          w->mixer.RefreshDevices(RestoreOnClose(*w));
          FillDeviceViews(*w);
          UpdateRowViews(*w);
          AfterChange(*w);
          return 0;
        }
        // The restore box is no row, so its click falls through to DefWindowProcA; the auto check
        // box has toggled itself.
        if (OnRowClick(*w, from)) return 0;
      }
      break;
    }
    case WM_TIMER:
      if (wParam == kReadTimer) {
        // Not while the mouse holds a control: the row follows the person then.
        if (GetCapture() == nullptr && w->mixer.ReadAll()) UpdateRowViews(*w);
        return 0;
      }
      break;
    case WM_CLOSE:
      CloseCard(*w);
      DestroyWindow(window);
      return 0;
    case WM_ENDSESSION:
      // The session ends (log off, shut down) without a WM_CLOSE: close the card now, so that
      // the settings are restored when asked.
      if (wParam) CloseCard(*w);
      return 0;
    case WM_DESTROY:
      if (w->font != nullptr) DeleteObject(w->font);
      w->font = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

void AfterChange(MixerWindow& w) {
  // Nothing to do without --save. A failure shows on the status line until the next UpdateRowViews
  // writes over it.
  if (w.options.saveCard.empty()) return;
  if (!SaveCard(w.options.saveCard)) {
    const std::string line = text::kSaveFailed + w.options.saveCard;
    SendMessageA(w.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(line.c_str()));
  }
}

HWND CreateMixerWindow(HINSTANCE instance, const Options& options) {
  // Static, so the state outlives this call for the whole message loop; a second call fails at
  // RegisterClassExA, the class being registered, and returns null.
  static MixerWindow state;
  state.options = options;
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  windowClass.lpszClassName = text::kWindowClass;
  if (RegisterClassExA(&windowClass) == 0) return nullptr;
  return CreateWindowExA(kExStyle, text::kWindowClass, text::kWindowTitle, kStyle, CW_USEDEFAULT,
                         CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, instance,
                         &state);
}

}  // namespace tavinmixer
