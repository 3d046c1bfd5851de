// The mixer window: the device choices at the top, a group of rows per device, the status line
// at the bottom. Its children are made once; the rows show what the Mixer reads, and a person's
// moves go to the Mixer. Every text comes from ui_text.h.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "mixer.h"

namespace tavinmixer {

struct Options {
  std::string saveCard;  // where the simulated card is written after each change; or empty
};

struct DeviceView {
  HWND label = nullptr;
  HWND choice = nullptr;  // a drop-down list
  std::vector<int> order;  // the endpoint (or kNone) behind each item
};

struct RowView {
  HWND label = nullptr;
  HWND control = nullptr;  // a slider or a check box
  HWND value = nullptr;
};

struct MixerWindow {
  HWND window = nullptr;
  HFONT font = nullptr;
  UINT dpi = 96;
  Options options;
  Mixer mixer;

  std::array<DeviceView, kDeviceCount> devices{};
  HWND restore = nullptr;  // "restore the settings on close"
  HWND refresh = nullptr;
  std::array<HWND, kDeviceCount> groups{};
  std::array<RowView, kControls.size()> rows{};
  HWND status = nullptr;
  HWND tooltip = nullptr;
};

// Registers the class and makes the window; null when that fails.
HWND CreateMixerWindow(HINSTANCE instance, const Options& options);

// devices_view.cpp
void CreateDeviceViews(MixerWindow& w);
void FillDeviceViews(MixerWindow& w);
// A choice changed (CBN_SELCHANGE) in the drop-down `choice`; true when it was one of ours.
bool OnDeviceChoice(MixerWindow& w, HWND choice);

// rows_view.cpp
void CreateRowViews(MixerWindow& w);
// Shows every row and group as the Mixer has it; leaves a slider a person is dragging alone.
void UpdateRowViews(MixerWindow& w);
// A slider moved (WM_HSCROLL) or a check box was clicked (BN_CLICKED); true when it was a row's.
bool OnRowSlider(MixerWindow& w, HWND slider, int code);
bool OnRowClick(MixerWindow& w, HWND box);

// layout.cpp: places every child for the client width; the height the rows need.
void LayOut(MixerWindow& w, int clientWidth);
SIZE ContentSize(const MixerWindow& w);

// window.cpp: after each change the window made, the card is written where --save asks.
void AfterChange(MixerWindow& w);

}  // namespace tavinmixer
