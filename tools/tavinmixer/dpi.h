// Per-monitor DPI: the window's DPI, lengths scaled from 96 DPI, and the message font for it.
// The functions that know a window's DPI came with later versions of the system: they are
// looked up, and without them the system's DPI counts everywhere.
#pragma once

#include <windows.h>

namespace tavinmixer {

// Asks for per-monitor awareness where the manifest's was not taken.
void BecomeDpiAware();

UINT WindowDpi(HWND window);

inline int Scale(int length, UINT dpi) { return MulDiv(length, int(dpi), 96); }

// The system's message font for the DPI; the caller deletes it.
HFONT MessageFont(UINT dpi);

// AdjustWindowRectEx for the DPI.
void AdjustForDpi(RECT& rect, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace tavinmixer
