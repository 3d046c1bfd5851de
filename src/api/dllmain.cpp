// The DLL's own attach/detach handler. The library keeps everything in one zero-initialised
// record and runs no code of its own at load or unload: nothing to set up, nothing to release
// (a host closes the sound card and the virtual device before it unloads the library).
// The runtime's start-up code (DllMainCRTStartup) calls this for every reason.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
