/* A host whose thread never initialises COM itself, on a simulated sound system that the COM
 * runtime may unload, as it may unload the system's own servers:
 *
 *   com_lifetime.exe [TavinSound.dll]
 *
 * run where tavinsim.dll is registered as the device enumerator's server, with
 * TAVINSIM_UNLOAD=when-idle (the DLL is not pinned, and DllCanUnloadNow answers S_OK exactly
 * when no object of it is alive). The host loads TavinSound.dll only, never tavinsim.dll, so
 * that only the COM runtime holds the server. Each export that uses the platform initialises
 * COM and uninitialises it before it returns, and on this thread that is the last
 * uninitialisation: the runtime then frees the libraries it loaded that it may free. The
 * session must work across it: list, open by the listed identifiers, the virtual device, every
 * accessor read, set and read again with listings in between, close with restore, open the
 * defaults, close. The server must be unloaded after the first listing, when nothing of it is
 * held (else this test would show nothing), loaded while the sound card is open, and hold no
 * object after the closes.
 *
 * One line per failure (harness.h); the last line is "N passed, N failed". */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <tavinsound.h>

#include "accessors.h"
#include "harness.h"
#include "host_exports.h"

#define MAX_ENDPOINTS 16

/* Whether the COM runtime holds the simulated system loaded (without taking a reference). */
static int server_loaded(void) { return GetModuleHandleA("tavinsim.dll") != NULL; }

/* DllCanUnloadNow of the loaded server, found through the module the runtime holds (no
 * reference is taken); S_OK when it is not loaded. */
static HRESULT server_can_unload(void) {
  HMODULE server = GetModuleHandleA("tavinsim.dll");
  if (server == NULL) return S_OK;
  HRESULT(STDAPICALLTYPE * can_unload)(void) =
      (HRESULT(STDAPICALLTYPE *)(void))(void *)GetProcAddress(server, "DllCanUnloadNow");
  return can_unload != NULL ? can_unload() : E_FAIL;
}

struct Endpoint {
  char name[TAVIN_NAME_BUFFER_SIZE];
  char id[TAVIN_NAME_BUFFER_SIZE];
};

static struct Endpoint play[MAX_ENDPOINTS];
static struct Endpoint rec[MAX_ENDPOINTS];
static int play_count;
static int rec_count;

static void list(void) {
  int counts[2] = {-1, -1};
  check_in_step(CALL(GetNumberPlayDevices, &counts[0]) == 0, "GetNumberPlayDevices failed");
  check_in_step(CALL(GetNumberRecordDevices, &counts[1]) == 0, "GetNumberRecordDevices failed");
  check_in_step(
      counts[0] > 0 && counts[0] <= MAX_ENDPOINTS && counts[1] > 1 && counts[1] <= MAX_ENDPOINTS,
      "%d playback and %d recording endpoints", counts[0], counts[1]);
  play_count = counts[0] > 0 && counts[0] <= MAX_ENDPOINTS ? counts[0] : 0;
  rec_count = counts[1] > 0 && counts[1] <= MAX_ENDPOINTS ? counts[1] : 0;
  for (int i = 0; i < play_count; ++i) {
    check_in_step(CALL(GetPlayBackDevice, (unsigned)i, play[i].name, play[i].id) == 0,
                  "GetPlayBackDevice(%d) failed", i);
  }
  for (int i = 0; i < rec_count; ++i) {
    check_in_step(CALL(GetRecordDevice, (unsigned)i, rec[i].name, rec[i].id) == 0,
                  "GetRecordDevice(%d) failed", i);
  }
}

/* The recording endpoint whose name holds `word` (letter case as the reference card has it),
 * else the first. */
static const char *recording(const char *word) {
  for (int i = 0; i < rec_count; ++i) {
    if (strstr(rec[i].name, word) != NULL) return rec[i].id;
  }
  return rec_count > 0 ? rec[0].id : "";
}

/* Every getter (or every setter with its plain argument): each result allowed, and each status
 * the one the accessor gave right after opening, which is OK or, for a control the card does not
 * have, no control. A control whose object went away, or an open device lost, would show. */
static int first_status[ACCESSOR_COUNT];

static void accessors_all(int setters, int first) {
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    const struct Accessor *a = &accessors[i];
    if (a->setter != setters) continue;
    struct AccessorOutputs o;
    int status = -555;
    const int result = accessor_call(a, a->argument, a->argument, &status, &o);
    const char *wrong = accessor_disallowed(a, a->argument, result, status, &o);
    const char *name = exports[a->ordinal].name;
    check_in_step(wrong == NULL, "%s gave %d, status %d: %s", name, result, status,
                  wrong ? wrong : "");
    if (first) {
      first_status[i] = status;
      check_in_step(status == TAVIN_STATUS_OK || status == TAVIN_STATUS_NO_CONTROL,
                    "%s: status %d right after opening", name, status);
    } else {
      check_in_step(status == first_status[i], "%s: status %d, right after opening %d", name,
                    status, first_status[i]);
    }
  }
}

int main(int argc, char **argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
  const char *library = argc > 1 ? argv[1] : "TavinSound.dll";
  HMODULE sound = LoadLibraryA(library);
  if (sound == NULL) {
    fail("cannot load %s", library);
    return finish();
  }
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    exports[ordinal].address = (void *)GetProcAddress(sound, exports[ordinal].name);
    if (exports[ordinal].address == NULL) {
      fail("%s has no export %s", library, exports[ordinal].name);
      return finish();
    }
  }
  char setting[32] = "";
  GetEnvironmentVariableA("TAVINSIM_UNLOAD", setting, sizeof setting);
  if (strcmp(setting, "when-idle") != 0) {
    fail("run with TAVINSIM_UNLOAD=when-idle");
    return finish();
  }

  set_step("listing");
  list();
  check_in_step(!server_loaded(), "the server is still loaded though nothing of it is held");

  set_step("opening by the listed identifiers");
  const char *playback = play_count > 0 ? play[0].id : "";
  const char *virtual_device = play_count > 0 ? play[play_count - 1].id : "";
  int code = CALL(OpenSoundCard, playback, recording("Mic"), recording("Line"));
  check_in_step(code == 0, "OpenSoundCard gave %d", code);
  code = CALL(OpenVirtual_1, virtual_device);
  check_in_step(code == 0, "OpenVirtual_1 gave %d", code);
  check_in_step(server_loaded(), "the server is not loaded while the sound card is open");

  set_step("opened");
  accessors_all(0, 1);
  set_step("listing while open");
  list();
  check_in_step(server_loaded(), "the server went away while the sound card is open");
  set_step("setting");
  accessors_all(1, 1);
  set_step("listing while open");
  list();
  set_step("after the setters");
  accessors_all(0, 0);

  set_step("closing");
  check_in_step(CALL(CloseSoundCard, 1) == 0, "CloseSoundCard(1) failed");
  check_in_step(CALL(CloseVirtual_1) == 0, "CloseVirtual_1 failed");
  list();
  /* Wine unloads a server whose DllCanUnloadNow once answered S_FALSE at an apartment's end no
   * more (it keeps a load of it): the library must only hold nothing of it now. */
  check_in_step(server_can_unload() == S_OK, "the server still has objects held after the closes");

  set_step("default devices");
  code = CALL(OpenDefaultDevices);
  check_in_step(code == 0, "OpenDefaultDevices gave %d", code);
  check_in_step(server_loaded(), "the server is not loaded while the sound card is open");
  int status = -555;
  const int master = CALL(GetMasterVolume, &status);
  check_in_step(status == TAVIN_STATUS_OK && master >= 0 && master <= 100,
                "GetMasterVolume gave %d, status %d", master, status);
  list();
  status = -555;
  check_in_step(CALL(SetMasterVolume, 40, &status) == 40 && status == TAVIN_STATUS_OK,
                "SetMasterVolume(40) after a listing: status %d", status);
  check_in_step(CALL(CloseSoundCard, 1) == 0, "CloseSoundCard(1) failed");
  check_in_step(server_can_unload() == S_OK, "the server still has objects held after the close");

  return finish();
}
