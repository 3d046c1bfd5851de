/* A C host linked against TavinSound.dll's import library (libTavinSound.dll.a) and the
 * public header alone, as a host application is built. The link proves the import library
 * resolves the decorated __stdcall symbols the header declares; running it under Wine proves
 * those imports bind to the DLL's plain export names at load time. A few calls show the
 * calls arrive intact; the full behaviour is wine_host's business.
 *
 * One line per check; the last line is "N passed, N failed"; the exit code is 1 on any
 * failure. */
#include <stdio.h>
#include <string.h>

#include <tavinsound.h>

#include "harness.h"

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  int status = -1;
  check(GetMasterMute(&status) == 0 && status == TAVIN_STATUS_NOT_OPEN,
        "GetMasterMute through the import library reports a closed card");

  double minimum = 0, maximum = 0, step = 0;
  check(GetEQRange(&minimum, &maximum, &step) == TAVIN_STATUS_NOT_OPEN,
        "GetEQRange (three pointers) returns the closed-card status");
  check(SetBass(-3.5, &status) == 1 && status == TAVIN_STATUS_NOT_OPEN,
        "SetBass (a double and a pointer) reports a closed card");

  int count = 0;
  check(GetNumberPlayDevices(&count) == 0 && count >= 1, "GetNumberPlayDevices counts endpoints");
  char name[1024], id[TAVIN_NAME_BUFFER_SIZE];
  check(GetPlayBackDevice(0, name, id) == 0 && id[0] != '\0',
        "GetPlayBackDevice(0) gives an identifier");

  /* The empty text finds the first playback endpoint; the virtual device then answers. */
  OpenVirtual_1("");
  status = -1;
  GetVirtualMute(&status);
  check(status == TAVIN_STATUS_OK, "OpenVirtual_1(\"\") opens the virtual device");
  check(CloseVirtual_1() == 0 && CloseSoundCard(1) == 0, "CloseVirtual_1 and CloseSoundCard");
  status = -1;
  GetVirtualMute(&status);
  check(status == TAVIN_STATUS_NO_CONTROL, "the virtual device is closed");

  return finish();
}
