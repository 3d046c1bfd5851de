/*
 * Looks up the newer DPI functions of user32.dll by name at run time, so the program still runs on
 * systems without them, and falls back to the system-wide DPI and the older calls whenever a
 * lookup or a call fails. WindowDpi, MessageFont and AdjustForDpi keep their looked-up pointers in
 * function-local statics, so each lookup happens once per process. Main calls BecomeDpiAware
 * before creating the window.
 */
#include "dpi.h"

namespace tavinmixer {
namespace {

// GetProcAddress returns null where the export is absent, and each caller tests for that; the cast
// through void* turns the generic pointer into the wanted signature.
template <typename F>
F User32(const char* name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), name)));
}

}  // namespace

void BecomeDpiAware() {
  using SetContext = BOOL(WINAPI*)(HANDLE);
  if (auto set = User32<SetContext>("SetProcessDpiAwarenessContext")) {
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2, else the first version; already set by the
    // manifest, this fails harmlessly.
    if (set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4))) ||
        set(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-3)))) {
      // Returning here skips SetProcessDPIAware, which would set only system-wide awareness.
      return;
    }
  }
  using SetAware = BOOL(WINAPI*)();
  if (auto set = User32<SetAware>("SetProcessDPIAware")) (void)set();
}

UINT WindowDpi(HWND window) {
  using ForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = User32<ForWindow>("GetDpiForWindow");
  if (forWindow != nullptr && window != nullptr) {
    // GetDpiForWindow returns 0 for an invalid window, which falls through to the screen's DPI as
    // well.
    if (const UINT dpi = forWindow(window); dpi != 0) return dpi;
  }
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 96 is the DPI at 100 % scaling, taken when GetDeviceCaps reports nothing usable.
  return dpi > 0 ? UINT(dpi) : 96;
}

HFONT MessageFont(UINT dpi) {
  NONCLIENTMETRICSA metrics{};
  metrics.cbSize = sizeof metrics;
  using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = User32<ForDpi>("SystemParametersInfoForDpi");
  if (forDpi != nullptr) {
    NONCLIENTMETRICSW wide{};
    wide.cbSize = sizeof wide;
    // The ForDpi call fills only the wide structure, with metrics already scaled for dpi, so no
    // rescaling follows.
    if (forDpi(SPI_GETNONCLIENTMETRICS, sizeof wide, &wide, 0, dpi)) {
      LOGFONTW font = wide.lfMessageFont;
      return CreateFontIndirectW(&font);
    }
  }
  if (SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    LOGFONTA font = metrics.lfMessageFont;
    // The system's metrics are for the system DPI: rescale them to this window's.
    const UINT system = WindowDpi(nullptr);
    // For example, a height of -12 at a system DPI of 96 becomes MulDiv(-12, 144, 96) = -18 for a
    // 144 DPI window.
    font.lfHeight = MulDiv(font.lfHeight, int(dpi), int(system));
    return CreateFontIndirectA(&font);
  }
  // Last resort: a 9-point font, with the negative height giving character height; at 96 DPI that
  // is -MulDiv(9, 96, 72) = -12 pixels.
  return CreateFontA(-MulDiv(9, int(dpi), 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                     DEFAULT_PITCH, "Tahoma");
}

void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi) {
  using ForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
  static const auto forDpi = User32<ForDpi>("AdjustWindowRectExForDpi");
  // Without the export, or when it fails, the plain call sizes the frame for the system DPI.
  if (forDpi != nullptr && forDpi(&rect, style, FALSE, exStyle, dpi)) return;
  AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

}  // namespace tavinmixer
