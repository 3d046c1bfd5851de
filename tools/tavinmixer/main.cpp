// TavinMixer.exe: the mixer window over TavinSound.dll.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <cstdlib>
#include <cstring>

#include "dpi.h"
#include "simulator_link.h"
#include "ui_text.h"
#include "window.h"

namespace {

int Refuse(const std::string& message) {
  MessageBoxA(nullptr, message.c_str(), tavinmixer::text::kWindowTitle, MB_OK | MB_ICONERROR);
  return 2;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show) {
  using namespace tavinmixer;
  std::string card;
  Options options;
  for (int i = 1; i < __argc; ++i) {
    const bool hasValue = i + 1 < __argc;
    if (std::strcmp(__argv[i], "--card") == 0 && hasValue) {
      card = __argv[++i];
    } else if (std::strcmp(__argv[i], "--save") == 0 && hasValue) {
      options.saveCard = __argv[++i];
    } else {
      return Refuse(text::kUsage);
    }
  }

  BecomeDpiAware();
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&controls);
  // A window keeps COM initialised for its whole life: the library initialises and
  // uninitialises it in its listing and opening calls, and the controls it holds live in this
  // apartment between them.
  (void)CoInitialize(nullptr);  // S_FALSE or a failure alike: the library initialises its own

  if (!card.empty() || !options.saveCard.empty()) {
    if (!ConnectSimulator()) return Refuse(text::kNeedsSimulator);
    std::string reason;
    if (!card.empty() && !LoadCard(card, reason)) return Refuse(text::kCardRefused + reason);
  }

  HWND window = CreateMixerWindow(instance, options);
  if (window == nullptr) return 1;
  ShowWindow(window, show);
  UpdateWindow(window);

  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    // Tab, the arrow keys and the mnemonics move between the controls as in a dialog.
    if (IsDialogMessageA(window, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  CoUninitialize();
  return int(message.wParam);
}
