// The device choices: one drop-down per device, the defaults first, "(none)" last.
#include <windows.h>

#include <commctrl.h>

#include "ui_text.h"
#include "window.h"

namespace tavinmixer {

// Both controls start at zero size: LayOut places them and FillDeviceViews fills the drop-downs.
void CreateDeviceViews(MixerWindow& w) {
  for (int d = 0; d < kDeviceCount; ++d) {
    DeviceView& view = w.devices[d];
    view.label = CreateWindowExA(0, WC_STATICA, DeviceCaption(Device(d)),
                                 WS_CHILD | WS_VISIBLE | SS_CENTERIMAGE, 0, 0, 0, 0, w.window,
                                 nullptr, nullptr, nullptr);
    view.choice = CreateWindowExA(0, WC_COMBOBOXA, "",
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL |
                                      CBS_DROPDOWNLIST,
                                  0, 0, 0, 0, w.window, nullptr, nullptr, nullptr);
  }
}

void FillDeviceViews(MixerWindow& w) {
  const Endpoints& endpoints = w.mixer.endpoints();
  for (int d = 0; d < kDeviceCount; ++d) {
    DeviceView& view = w.devices[d];
    const Device device = Device(d);
    const bool playback = device == Device::kPlayback || device == Device::kVirtual;
    const auto& list = playback ? endpoints.playback : endpoints.recording;
    // view.order maps each drop-down item back to an endpoint index or kNone, so OnDeviceChoice
    // can turn a selection into a pick; it is rebuilt whenever the endpoints are listed again.
    view.order = ChoiceOrder(endpoints, device);
    SendMessageA(view.choice, CB_RESETCONTENT, 0, 0);
    int selected = -1;
    for (int item = 0; item < int(view.order.size()); ++item) {
      const int endpoint = view.order[item];
      std::string label = text::kNoDevice;
      if (endpoint != kNone) {
        label = list[endpoint].name;
        if (list[endpoint].isDefault) label += text::kSystemDefault;
      }
      SendMessageA(view.choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
      if (endpoint == w.mixer.picks()[d]) selected = item;
    }
    // With no item matching the current pick, selected stays -1 and the drop-down shows no
    // selection.
    SendMessageA(view.choice, CB_SETCURSEL, WPARAM(selected), 0);
  }
}

// Returns false when the handle is none of the device drop-downs, so the caller can route the
// message elsewhere, and true for any of them, even when nothing changes.
bool OnDeviceChoice(MixerWindow& w, HWND choice) {
  for (int d = 0; d < kDeviceCount; ++d) {
    DeviceView& view = w.devices[d];
    if (view.choice != choice) continue;
    const LRESULT item = SendMessageA(choice, CB_GETCURSEL, 0, 0);
    // CB_GETCURSEL gives a negative value when nothing is selected; such items are ignored.
    if (item < 0 || item >= LRESULT(view.order.size())) return true;
    const int endpoint = view.order[item];
    // Choosing the endpoint already picked would otherwise close and reopen every device.
    if (endpoint == w.mixer.picks()[d]) return true;
    // The restore check box decides whether the close that comes with this pick writes back the
    // settings saved at open.
    const bool restore = SendMessageA(w.restore, BM_GETCHECK, 0, 0) == BST_CHECKED;
    w.mixer.Pick(Device(d), endpoint, restore);
    UpdateRowViews(w);
    AfterChange(w);
    return true;
  }
  return false;
}

}  // namespace tavinmixer
