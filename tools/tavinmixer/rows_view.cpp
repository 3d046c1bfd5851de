// The rows: per control a name, a slider or a check box, and the value (or why there is none),
// in a group per device. A row without a reading is disabled, and its text says why.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "ui_text.h"
#include "window.h"

namespace tavinmixer {
namespace {

HWND Child(MixerWindow& w, const char* windowClass, const char* caption, DWORD style) {
  return CreateWindowExA(0, windowClass, caption, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                         w.window, nullptr, nullptr, nullptr);
}

// A control that has no words of its own yet has no hint: no tip is shown over it.
void AddHint(MixerWindow& w, HWND control, const char* hint) {
  if (hint[0] == '\0') return;
  TOOLINFOA tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = w.window;
  tool.uId = reinterpret_cast<UINT_PTR>(control);
  tool.lpszText = const_cast<char*>(hint);
  SendMessageA(w.tooltip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

void SetText(HWND window, const std::string& text) {
  char shown[512];
  GetWindowTextA(window, shown, sizeof shown);
  if (text != shown) SetWindowTextA(window, text.c_str());
}

int RowOf(const MixerWindow& w, HWND control) {
  for (int i = 0; i < int(w.rows.size()); ++i) {
    if (w.rows[i].control == control) return i;
  }
  return -1;
}

// A slider's positions 0 .. last, a step of one position per arrow key, a tenth of a volume (an
// eighth of a level's range) per page key, and a tick on every page of a volume, on every step
// of a level.
void SetPositions(HWND slider, const Control& control, int last) {
  SendMessageA(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, last));
  SendMessageA(slider, TBM_SETLINESIZE, 0, 1);
  const int page = control.kind == Kind::kVolume ? 10 : std::max(1, last / 8);
  SendMessageA(slider, TBM_SETPAGESIZE, 0, page);
  SendMessageA(slider, TBM_SETTICFREQ, control.kind == Kind::kVolume ? 10 : 1, 0);
}

void UpdateSlider(HWND slider, const Control& control, const Reading& reading, bool enabled,
                  double value) {
  const Range range = reading.hasRange ? reading.range : Range{0, 1, 1};
  const int last = Positions(range);
  if (SendMessageA(slider, TBM_GETRANGEMAX, 0, 0) != last) SetPositions(slider, control, last);
  // While a person drags it, the slider is where the mouse puts it.
  if (GetCapture() == slider) return;
  const int position = enabled ? PositionOf(range, value) : 0;
  if (SendMessageA(slider, TBM_GETPOS, 0, 0) != position) {
    SendMessageA(slider, TBM_SETPOS, TRUE, position);
  }
}

void UpdateRow(MixerWindow& w, int index) {
  const Control& control = kControls[index];
  const RowView& view = w.rows[index];
  const bool enabled = w.mixer.RowEnabled(index);
  const double value = w.mixer.RowValue(index);
  if (control.kind == Kind::kSwitch) {
    const WPARAM check = enabled && value != 0 ? BST_CHECKED : BST_UNCHECKED;
    if (SendMessageA(view.control, BM_GETCHECK, 0, 0) != LRESULT(check)) {
      SendMessageA(view.control, BM_SETCHECK, check, 0);
    }
  } else {
    UpdateSlider(view.control, control, w.mixer.row(index).reading, enabled, value);
  }
  // A disabled control keeps its focus: move it on to the next control first, or the keyboard
  // is stuck (the window is not a dialog, so the focus is moved by hand).
  if (!enabled && GetFocus() == view.control) {
    SetFocus(GetNextDlgTabItem(w.window, view.control, FALSE));
  }
  EnableWindow(view.label, enabled);
  EnableWindow(view.control, enabled);
  SetText(view.value, w.mixer.RowText(index));
}

}  // namespace

void CreateRowViews(MixerWindow& w) {
  int index = 0;
  for (int d = 0; d < kDeviceCount; ++d) {
    // The group's frame first, so that it lies behind its rows.
    w.groups[d] = Child(w, WC_BUTTONA, DeviceCaption(Device(d)), BS_GROUPBOX);
    for (; index < int(kControls.size()) && int(kControls[index].device) == d; ++index) {
      const Control& control = kControls[index];
      RowView& view = w.rows[index];
      // SS_NOTIFY: a label takes the mouse, so that its row's hint shows over it too.
      view.label = Child(w, WC_STATICA, control.label, SS_CENTERIMAGE | SS_NOTIFY);
      if (control.kind == Kind::kSwitch) {
        view.control = Child(w, WC_BUTTONA, text::kSwitchBox, WS_TABSTOP | BS_AUTOCHECKBOX);
      } else {
        view.control = Child(w, TRACKBAR_CLASSA, control.label,
                             WS_TABSTOP | TBS_HORZ | TBS_AUTOTICKS | TBS_BOTTOM);
        // A new slider already holds 0 .. 100: its steps and ticks are set here, once.
        SetPositions(view.control, control,
                     int(SendMessageA(view.control, TBM_GETRANGEMAX, 0, 0)));
      }
      view.value = Child(w, WC_STATICA, "", SS_CENTERIMAGE | SS_NOPREFIX);
      AddHint(w, view.label, control.hint);
      AddHint(w, view.control, control.hint);
    }
  }
}

void UpdateRowViews(MixerWindow& w) {
  for (int i = 0; i < int(w.rows.size()); ++i) UpdateRow(w, i);
  for (int d = 0; d < kDeviceCount; ++d) SetText(w.groups[d], w.mixer.GroupCaption(Device(d)));
  SendMessageA(w.status, SB_SETTEXTA, 0, reinterpret_cast<LPARAM>(w.mixer.StatusLine().c_str()));
}

bool OnRowSlider(MixerWindow& w, HWND slider, int code) {
  const int index = RowOf(w, slider);
  if (index < 0) return false;
  const Row& row = w.mixer.row(index);
  if (row.reading.hasRange && IsWindowEnabled(slider)) {
    const int position = int(SendMessageA(slider, TBM_GETPOS, 0, 0));
    const double value = ValueAt(row.reading.range, position);
    if (value != w.mixer.RowValue(index)) {
      w.mixer.Set(index, value);
      AfterChange(w);
    }
  }
  // Until the move ends the slider stays under the mouse; then it shows what the control took.
  if (code == TB_ENDTRACK || code == TB_THUMBPOSITION || GetCapture() != slider) {
    UpdateRow(w, index);
  } else {
    SetText(w.rows[index].value, w.mixer.RowText(index));
  }
  return true;
}

bool OnRowClick(MixerWindow& w, HWND box) {
  const int index = RowOf(w, box);
  if (index < 0) return false;
  const bool checked = SendMessageA(box, BM_GETCHECK, 0, 0) == BST_CHECKED;
  w.mixer.Set(index, checked ? 1 : 0);
  AfterChange(w);
  UpdateRow(w, index);
  return true;
}

}  // namespace tavinmixer
