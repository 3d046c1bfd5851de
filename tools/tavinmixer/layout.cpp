// Where everything goes, in lengths at 96 DPI scaled to the window's DPI: the device choices,
// the restore choice and the refresh button, then each device's group of rows. Sliders take the
// width the window has beyond the names and the values.
#include <windows.h>

#include <commctrl.h>

#include "dpi.h"
#include "window.h"

namespace tavinmixer {
namespace {

constexpr int kMargin = 10;
constexpr int kGap = 8;
constexpr int kLineHeight = 26;   // a device choice, the restore choice, a row
constexpr int kRowHeight = 28;
constexpr int kDeviceLabelWidth = 110;
constexpr int kRestoreWidth = 250;
constexpr int kRefreshWidth = 130;
constexpr int kGroupCaption = 22;  // from a group's top to its first row
constexpr int kGroupBottom = 8;
constexpr int kGroupInset = 12;
constexpr int kRowLabelWidth = 175;
constexpr int kValueWidth = 290;
constexpr int kControlMinimum = 170;
constexpr int kDropDownHeight = 220;  // a drop-down's list when open

int StatusHeight(const MixerWindow& w) {
  RECT r{};
  GetWindowRect(w.status, &r);
  return r.bottom - r.top;
}

int RowsOf(Device device) {
  int count = 0;
  for (const Control& control : kControls) count += control.device == device;
  return count;
}

}  // namespace

SIZE ContentSize(const MixerWindow& w) {
  const UINT dpi = w.dpi;
  int height = kMargin + kDeviceCount * (kLineHeight + 4) + kLineHeight + kGap;
  for (int d = 0; d < kDeviceCount; ++d) {
    height += kGroupCaption + RowsOf(Device(d)) * kRowHeight + kGroupBottom + kGap;
  }
  const int width =
      2 * kMargin + 2 * kGroupInset + kRowLabelWidth + kControlMinimum + kValueWidth + 2 * kGap;
  return {Scale(width, dpi), Scale(height, dpi) + StatusHeight(w)};
}

void LayOut(MixerWindow& w, int clientWidth) {
  const UINT dpi = w.dpi;
  auto s = [dpi](int length) { return Scale(length, dpi); };
  HDWP moves = BeginDeferWindowPos(64);
  auto place = [&moves](HWND window, int x, int y, int width, int height) {
    if (moves != nullptr) {
      moves = DeferWindowPos(moves, window, nullptr, x, y, width, height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
      MoveWindow(window, x, y, width, height, TRUE);
    }
  };

  const int left = s(kMargin);
  const int right = clientWidth - s(kMargin);
  int y = s(kMargin);
  for (const DeviceView& view : w.devices) {
    place(view.label, left, y, s(kDeviceLabelWidth), s(kLineHeight));
    const int choiceLeft = left + s(kDeviceLabelWidth) + s(kGap);
    place(view.choice, choiceLeft, y, right - choiceLeft, s(kDropDownHeight));
    y += s(kLineHeight + 4);
  }
  place(w.restore, left, y, s(kRestoreWidth), s(kLineHeight));
  place(w.refresh, right - s(kRefreshWidth), y, s(kRefreshWidth), s(kLineHeight));
  y += s(kLineHeight + kGap);

  int index = 0;
  for (int d = 0; d < kDeviceCount; ++d) {
    const int rows = RowsOf(Device(d));
    const int groupHeight = s(kGroupCaption + rows * kRowHeight + kGroupBottom);
    place(w.groups[d], left, y, right - left, groupHeight);
    int rowY = y + s(kGroupCaption);
    const int labelLeft = left + s(kGroupInset);
    const int valueLeft = right - s(kGroupInset) - s(kValueWidth);
    const int controlLeft = labelLeft + s(kRowLabelWidth) + s(kGap);
    const int controlWidth = valueLeft - s(kGap) - controlLeft;
    for (int r = 0; r < rows; ++r, ++index) {
      const RowView& view = w.rows[index];
      place(view.label, labelLeft, rowY, s(kRowLabelWidth), s(kRowHeight));
      place(view.control, controlLeft, rowY + s(1), controlWidth, s(kRowHeight - 2));
      place(view.value, valueLeft, rowY, s(kValueWidth), s(kRowHeight));
      rowY += s(kRowHeight);
    }
    y += groupHeight + s(kGap);
  }
  if (moves != nullptr) EndDeferWindowPos(moves);
  // The status bar places itself along the bottom.
  SendMessageA(w.status, WM_SIZE, 0, 0);
}

}  // namespace tavinmixer
