/* A Windows host for TavinSound.dll, run under Wine by the CTest tests (see
 * cmake/windows-tests.cmake) or by scripts/windows-test.sh.
 *
 *   wine_host.exe path\to\TavinSound.dll
 *
 * It loads the DLL as a host does (LoadLibrary, GetProcAddress by name and by ordinal) and
 * calls every export through its pointer type from the public header, on x86 via the stack
 * probe of stdcall_probe.h (the same source builds the 32-bit and the 64-bit host). What it expects is what the library does on the platform
 * Wine gives it here: a null ALSA device, so one render and one capture endpoint, each with an
 * endpoint volume whose master level and mute work (range -100..0 dB, S_FALSE for a mute that
 * does not change) but whose channel calls answer E_NOTIMPL, and no device topology (its
 * activation answers E_NOINTERFACE). Every topology scan therefore fails after the endpoint
 * volume has been activated into its slot.
 *
 * One line per check; the last line is "N passed, N failed"; the exit code is 1 on any
 * failure. */
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include <tavinsound.h>

#include "accessors.h"
#include "harness.h"
#include "host_exports.h"

/* ---- Helpers ------------------------------------------------------------------------------ */

#define SENTINEL 0x5A
#define UNSET_STATUS (-77)

struct Endpoint {
  char name[1024];
  char id[TAVIN_NAME_BUFFER_SIZE];
};

static int untouched(const char *buffer, size_t size) {
  for (size_t i = 0; i < size; ++i) {
    if ((unsigned char)buffer[i] != SENTINEL) return 0;
  }
  return 1;
}

static void last_chars_in_case(char *out, const char *id, size_t count, int upper) {
  size_t length = strlen(id);
  const char *tail = length > count ? id + length - count : id;
  size_t i = 0;
  for (; tail[i] != '\0'; ++i) {
    char c = tail[i];
    if (upper && c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    if (!upper && c >= 'A' && c <= 'Z') c = (char)(c - 'A' + 'a');
    out[i] = c;
  }
  out[i] = '\0';
}

/* ---- The accessors of the sound card, with fixed arguments -------------------------------- */

/* One call of an accessor with its plain in-range argument (accessors.h: 50 percent, state on,
 * 3 dB, 20 dB); returns its result and writes its status. */
static int call_accessor(const struct Accessor *a, int *status) {
  struct AccessorOutputs out;
  return accessor_call(a, a->argument, a->argument, status, &out);
}

struct AccessorCase {
  int ordinal;
  int status;
  int result;
};

/* Runs a table of accessor calls; one check line per row. */
static void check_accessors(const char *when, const struct AccessorCase *cases, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    int status = UNSET_STATUS;
    int result = call_accessor(accessor_of(cases[i].ordinal), &status);
    check_got(status == cases[i].status && result == cases[i].result,
          got("status %d, result %d", status, result), "%s: %s gives status %d, result %d", when,
          exports[cases[i].ordinal].name, cases[i].status, cases[i].result);
  }
}

/* Every accessor that `picked` chooses stops before the platform with `status` (the virtual
 * device's with 1 where the card's report 3), and the result that goes with it; one check line
 * each. */
static void check_stopped(const char *when, int (*picked)(const struct Accessor *), int status) {
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    const struct Accessor *a = &accessors[i];
    if (!picked(a)) continue;
    int expected_status = a->virtual_device && status == TAVIN_STATUS_NOT_OPEN
                              ? TAVIN_STATUS_NO_CONTROL
                              : status;
    int expected_result = accessor_result_without_control(a, expected_status);
    int seen = UNSET_STATUS;
    int result = call_accessor(a, &seen);
    check_got(seen == expected_status && result == expected_result,
          got("status %d, result %d", seen, result), "%s: %s gives status %d, result %d", when,
          exports[a->ordinal].name, expected_status, expected_result);
  }
}

static int any_accessor(const struct Accessor *a) { return a != NULL; }

/* The accessors whose controls live in the device topology, never found here. */
static int in_topology(const struct Accessor *a) { return !a->endpoint_volume; }

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))

/* ---- The scenario ------------------------------------------------------------------------- */

static int check_exports(HMODULE dll) {
  int resolved = 1;
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    struct Export *e = &exports[ordinal];
    void *by_name = (void *)GetProcAddress(dll, e->name);
    void *by_ordinal = (void *)GetProcAddress(dll, MAKEINTRESOURCEA(ordinal));
    e->address = by_name;
    if (by_name == NULL) resolved = 0;
    check_got(by_name != NULL && by_name == by_ordinal,
          got("%p by name, %p by ordinal", by_name, by_ordinal),
          "export %s is ordinal %d", e->name, ordinal);
  }
  check_got(GetProcAddress(dll, MAKEINTRESOURCEA(EXPORT_COUNT + 1)) == NULL, "",
        "no export beyond ordinal %d", EXPORT_COUNT);
  int decorated = 0;
  char name[128];
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    snprintf(name, sizeof name, "%s@%u", exports[ordinal].name, exports[ordinal].bytes);
    if (GetProcAddress(dll, name) != NULL) ++decorated;
    snprintf(name, sizeof name, "_%s@%u", exports[ordinal].name, exports[ordinal].bytes);
    if (GetProcAddress(dll, name) != NULL) ++decorated;
  }
  check_got(decorated == 0, got("%d found", decorated),
        "no export is reachable by a decorated name (Name@N, _Name@N)");
  return resolved;
}

static void check_before_open(void) {
  /* The virtual device's accessors test only their own slot. */
  check_stopped("after load", any_accessor, TAVIN_STATUS_NOT_OPEN);

  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  check_got(untouched(names[0], sizeof names), "", "after load: GetDeviceNames writes no buffer");
  int result = CALL(CloseSoundCard, 1);
  check_got(result == 0, got("%d", result), "after load: CloseSoundCard(1) returns 0");
}

/* Lists one direction; fills `first` with endpoint 0. Returns the count (0 on failure). */
static int check_listing(int render, struct Endpoint *first) {
  const char *what = render ? "playback" : "recording";
  int count = -1;
  int result = render ? CALL(GetNumberPlayDevices, &count) : CALL(GetNumberRecordDevices, &count);
  check_got(result == 0 && count >= 1, got("result %d, count %d", result, count),
        "%s endpoints: %d counted, result 0", what, count);
  if (result != 0 || count < 1) return 0;

  for (int i = 0; i < count; ++i) {
    struct Endpoint e;
    memset(&e, SENTINEL, sizeof e);
    result = render ? CALL(GetPlayBackDevice, (unsigned)i, e.name, e.id)
                    : CALL(GetRecordDevice, (unsigned)i, e.name, e.id);
    int named = memchr(e.name, '\0', sizeof e.name) != NULL && e.name[0] != '\0';
    int identified = memchr(e.id, '\0', sizeof e.id) != NULL && e.id[0] != '\0';
    check_got(result == 0 && named && identified,
          got("result %d, name %s, identifier %s", result, named ? "set" : "missing",
              identified ? "set" : "missing"),
          "%s endpoint %d: name \"%s\", identifier \"%s\"", what, i, named ? e.name : "",
          identified ? e.id : "");
    if (i == 0) *first = e;
  }

  /* Past the end: playback answers -1, recording the number of endpoints; nothing written. */
  const unsigned past[2] = {(unsigned)count, 0xFFFFFFFFu};
  for (int k = 0; k < 2; ++k) {
    struct Endpoint e;
    memset(&e, SENTINEL, sizeof e);
    result = render ? CALL(GetPlayBackDevice, past[k], e.name, e.id)
                    : CALL(GetRecordDevice, past[k], e.name, e.id);
    int expected = render ? -1 : count;
    int clean = untouched((const char *)&e, sizeof e);
    check_got(result == expected && clean,
          got("result %d, buffers %s", result, clean ? "untouched" : "written"),
          "%s index %u is out of range: result %d, buffers untouched", what, past[k], expected);
  }
  return count;
}

/* The virtual device: lookups by identifier and the mute of its endpoint volume. */
static void check_virtual(const struct Endpoint *play, const struct Endpoint *rec) {
  char upper8[16], lower8[16];
  last_chars_in_case(upper8, play->id, 8, 1);
  last_chars_in_case(lower8, play->id, 8, 0);

  /* OpenVirtual_1 answers 1 whenever the device topology is missing, found or not; whether
   * the lookup found the endpoint shows in the slot (GetVirtualMute status 0 or 1). */
  const struct {
    const char *what;
    const char *text;
    int found;
  } kLookups[] = {
      {"the whole playback identifier", play->id, 1},
      {"its last 8 characters in upper case", upper8, 1},
      {"its last 8 characters in lower case", lower8, 1},
      {"the empty text (first playback endpoint)", "", 1},
      {"a text found in no identifier", "no such endpoint", 0},
      {"a recording endpoint's whole identifier", rec->id, 0},
  };
  for (size_t i = 0; i < COUNT(kLookups); ++i) {
    int result = CALL(OpenVirtual_1, kLookups[i].text);
    int status = UNSET_STATUS;
    int mute = CALL(GetVirtualMute, &status);
    int expected_status = kLookups[i].found ? 0 : 1;
    check_got(result == 1 && status == expected_status && mute == 0,
          got("result %d, GetVirtualMute status %d", result, status),
          "OpenVirtual_1 with %s \"%s\": result 1 (no topology), endpoint %s", kLookups[i].what,
          kLookups[i].text, kLookups[i].found ? "found" : "not found");
  }

  /* A lookup that found a device marks the card open: the card's accessors now report a
   * missing control rather than a closed card. Left open on the whole identifier. */
  CALL(OpenVirtual_1, play->id);
  int status = UNSET_STATUS;
  CALL(GetMasterMute, &status);
  check_got(status == 1, got("%d", status),
        "after OpenVirtual_1 found its device, GetMasterMute reports status 1, not 3");

  /* Mute: the platform answers S_FALSE when the state does not change, which SetVirtualMute
   * reports as status 1. The state crosses unchanged, all 32 bits of it. */
  static const struct {
    int set;
    int status; /* of SetVirtualMute */
    int read;   /* GetVirtualMute afterwards */
  } kMutes[] = {
      {1, 0, 1}, {1, 1, 1}, {0, 0, 0}, {0, 1, 0}, {256, 0, 256}, {0, 0, 0},
  };
  for (size_t i = 0; i < COUNT(kMutes); ++i) {
    int set_status = UNSET_STATUS, get_status = UNSET_STATUS;
    int result = CALL(SetVirtualMute, kMutes[i].set, &set_status);
    int read = CALL(GetVirtualMute, &get_status);
    check_got(result == 0 && set_status == kMutes[i].status && get_status == 0 &&
              read == kMutes[i].read,
          got("result %d status %d, then %d status %d", result, set_status, read, get_status),
          "SetVirtualMute(%d) reports status %d; GetVirtualMute then reads %d", kMutes[i].set,
          kMutes[i].status, kMutes[i].read);
  }

  /* The virtual volume goes through channels, which this endpoint volume does not offer. */
  static const struct AccessorCase kChannels[] = {
      {ORD_GetVirtualVolume, 2, 0},
      {ORD_SetVirtualVolume, 2, 50},
  };
  check_accessors("virtual device (no channel calls)", kChannels, COUNT(kChannels));
}

/* OpenSoundCard's code for each combination of texts; which endpoint volumes were activated. */
static void check_open_codes(const struct Endpoint *play, const struct Endpoint *rec) {
  char play8[16], rec8[16];
  last_chars_in_case(play8, play->id, 8, 0);
  last_chars_in_case(rec8, rec->id, 8, 1);
  const char *none = "no such endpoint";
  /* Every attempted scan fails here (no topology): the code is the exclusive-or of
   * playback 1, microphone 3, line 6 over the texts that are not empty. An endpoint volume is
   * activated whenever its lookup finds the endpoint. Texts are labelled in the output:
   * P and R are the playback and recording identifiers, P8/R8 their last 8 characters. */
  const struct {
    const char *label;
    const char *playback, *mic, *line;
    int code;
    int master, mic_volume, line_volume; /* 1: slot filled */
  } kOpens[] = {
      {"\"\", \"\", \"\"", "", "", "", 0, 0, 0, 0},
      {"P8 lower, \"\", \"\"", play8, "", "", 1, 1, 0, 0},
      {"\"\", R8 upper, \"\"", "", rec8, "", 3, 0, 1, 0},
      {"\"\", \"\", R", "", "", rec->id, 6, 0, 0, 1},
      {"P, R, \"\"", play->id, rec->id, "", 2, 1, 1, 0},
      {"P, \"\", R8 upper", play->id, "", rec8, 7, 1, 0, 1},
      {"\"\", R, R", "", rec->id, rec->id, 5, 0, 1, 1},
      {"none, none, none", none, none, none, 4, 0, 0, 0},
      {"R, P, P (wrong directions)", rec->id, play->id, play->id, 4, 0, 0, 0},
      {"P, R, R", play->id, rec->id, rec->id, 4, 1, 1, 1},
  };
  for (size_t i = 0; i < COUNT(kOpens); ++i) {
    int code = CALL(OpenSoundCard, kOpens[i].playback, kOpens[i].mic, kOpens[i].line);
    int master = UNSET_STATUS, mic = UNSET_STATUS, line = UNSET_STATUS;
    CALL(GetMasterMute, &master);
    CALL(GetMicRecordVolume, &mic);
    CALL(GetLineRecordVolume, &line);
    int ok = code == kOpens[i].code && master == (kOpens[i].master ? 0 : 1) &&
             mic == (kOpens[i].mic_volume ? 0 : 1) && line == (kOpens[i].line_volume ? 0 : 1);
    check_got(ok, got("%d; statuses %d %d %d", code, master, mic, line),
          "OpenSoundCard(%s) returns %d; master, microphone, line endpoint volume %s %s %s",
          kOpens[i].label, kOpens[i].code, kOpens[i].master ? "held" : "empty",
          kOpens[i].mic_volume ? "held" : "empty", kOpens[i].line_volume ? "held" : "empty");
  }

  /* No scan succeeded, so no device name was stored. */
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  check_got(untouched(names[0], sizeof names), "",
        "GetDeviceNames writes nothing while no scan has succeeded");
}

/* With the card open on every endpoint: what works on this platform and what does not. */
static void check_open_card(void) {
  /* Master mute through the endpoint volume. SetMasterMute hands over the low 8 bits only
   * and reports an unchanged state (S_FALSE) as status 1. */
  static const struct {
    int set;
    int status;
    int read;
  } kMutes[] = {
      {1, 0, 1}, {1, 1, 1}, {256, 0, 0}, {0, 1, 0}, {0x101, 0, 1}, {0, 0, 0},
  };
  for (size_t i = 0; i < COUNT(kMutes); ++i) {
    int set_status = UNSET_STATUS, get_status = UNSET_STATUS;
    int result = CALL(SetMasterMute, kMutes[i].set, &set_status);
    int read = CALL(GetMasterMute, &get_status);
    check_got(result == 0 && set_status == kMutes[i].status && get_status == 0 &&
              read == kMutes[i].read,
          got("result %d status %d, then %d status %d", result, set_status, read, get_status),
          "SetMasterMute(%d) reports status %d; GetMasterMute then reads %d", kMutes[i].set,
          kMutes[i].status, kMutes[i].read);
  }

  /* The master volume goes through channels: E_NOTIMPL here. */
  static const struct AccessorCase kChannels[] = {
      {ORD_GetMasterVolume, 2, 0},
      {ORD_SetMasterVolume, 2, 50},
  };
  check_accessors("card open (no channel calls)", kChannels, COUNT(kChannels));
  check_stopped("card open (no topology)", in_topology, TAVIN_STATUS_NO_CONTROL);

  /* The recording volumes write and read the endpoint's master level (-100..0 dB): the
   * percent scale round trip. About half the percentages read back one lower, and which ones
   * depends on every step being rounded to single precision: 3, 4, 9 and 45 read back lower
   * only then, 6 and 98 only then do not (x87 excess precision turns each of these around). */
  static const struct {
    int set;
    int status;
    int mic_read;  /* after SetMicRecordVolume */
    int line_read; /* after SetLineRecordVolume */
  } kLevels[] = {
      {100, 0, 100, 100}, {99, 0, 99, 99}, {98, 0, 98, 98}, {51, 0, 50, 50},
      {50, 0, 50, 50},    {45, 0, 44, 44}, {10, 0, 10, 10}, {9, 0, 8, 8},
      {6, 0, 6, 6},       {4, 0, 3, 3},    {3, 0, 2, 2},    {2, 0, 1, 1},
      {1, 0, 1, 1},
      /* 0 is the range minimum for the microphone, 1 (maximum - 40 dB) for the line. */
      {0, 0, 0, 1},
      /* 150 asks for +3.52 dB: refused by the endpoint; the level stays where it was. */
      {150, 2, 0, 1},
  };
  for (size_t i = 0; i < COUNT(kLevels); ++i) {
    for (int line = 0; line < 2; ++line) {
      int set_status = UNSET_STATUS, get_status = UNSET_STATUS;
      int result = line ? CALL(SetLineRecordVolume, kLevels[i].set, &set_status)
                    : CALL(SetMicRecordVolume, kLevels[i].set, &set_status);
      int read = line ? CALL(GetLineRecordVolume, &get_status)
                      : CALL(GetMicRecordVolume, &get_status);
      int expected_read = line ? kLevels[i].line_read : kLevels[i].mic_read;
      check_got(result == kLevels[i].set && set_status == kLevels[i].status && get_status == 0 &&
                read == expected_read,
            got("result %d status %d, then %d status %d", result, set_status, read, get_status),
            "Set%sRecordVolume(%d) reports status %d; Get%sRecordVolume then reads %d",
            line ? "Line" : "Mic", kLevels[i].set, kLevels[i].status, line ? "Line" : "Mic",
            expected_read);
    }
  }
}

static void check_defaults(const struct Endpoint *play) {
  CALL(CloseSoundCard, 0);
  /* The default capture endpoint's name lacks "MIC": it is opened as the line input. */
  int result = CALL(OpenDefaultDevices);
  int master = UNSET_STATUS, mic = UNSET_STATUS, line = UNSET_STATUS;
  CALL(GetMasterMute, &master);
  CALL(GetMicRecordVolume, &mic);
  CALL(GetLineRecordVolume, &line);
  check_got(result == 0 && master == 0 && mic == 1 && line == 0,
        got("result %d; statuses %d %d %d", result, master, mic, line),
        "OpenDefaultDevices returns 0 with the master and line endpoint volumes held, no "
        "microphone");

  /* The playback name is stored whatever its scan did; the failed line scan stores none. */
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  int playback_named =
      memchr(names[0], '\0', sizeof names[0]) != NULL && strcmp(names[0], play->name) == 0;
  int others_clean =
      untouched(names[1], sizeof names[1]) && untouched(names[2], sizeof names[2]);
  check_got(playback_named && others_clean,
        got("playback \"%.*s\", line and microphone %s", playback_named ? 254 : 0, names[0],
            others_clean ? "untouched" : "written"),
        "after OpenDefaultDevices, GetDeviceNames gives the playback name \"%s\" only",
        play->name);
}

static void check_close(void) {
  /* The virtual device holds a mute state set now; it must survive the card's close. */
  int status = UNSET_STATUS;
  CALL(SetVirtualMute, 1, &status);

  int result = CALL(CloseSoundCard, 1);
  check_got(result == 0, got("%d", result), "CloseSoundCard(1) restores and returns 0");
  static const struct AccessorCase kClosed[] = {
      {ORD_GetMasterMute, 3, 0},
      {ORD_GetLineRecordVolume, 3, 0},
      {ORD_SetMicRecordVolume, 3, 0},
      /* The virtual device outlives the sound card, its state intact. */
      {ORD_GetVirtualMute, 0, 1},
  };
  check_accessors("after CloseSoundCard", kClosed, COUNT(kClosed));

  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  check_got(untouched(names[0], sizeof names), "",
        "after CloseSoundCard, GetDeviceNames writes nothing");
  result = CALL(CloseSoundCard, 256);
  check_got(result == 0, got("%d", result), "a second CloseSoundCard returns 0");

  result = CALL(CloseVirtual_1);
  check_got(result == 0, got("%d", result), "CloseVirtual_1 returns 0");
  static const struct AccessorCase kVirtualClosed[] = {
      {ORD_GetVirtualMute, 1, 0},
      {ORD_SetVirtualVolume, 1, 0},
  };
  check_accessors("after CloseVirtual_1", kVirtualClosed, COUNT(kVirtualClosed));
  result = CALL(CloseVirtual_1);
  check_got(result == 0, got("%d", result), "CloseVirtual_1 with nothing open returns 0");
}

static void check_conventions(void) {
  int uncalled = 0, faulty = 0;
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    if (exports[ordinal].calls == 0) {
      printf("       %s was never called\n", exports[ordinal].name);
      ++uncalled;
    }
    if (exports[ordinal].faults != 0) ++faulty;
  }
  check_got(uncalled == 0, got("%d not called", uncalled),
        "every export was called through its pointer type from the header");
#if TAVIN_STDCALL_PROBE
  check_got(faulty == 0, got("%d exports at fault", faulty),
        "all %u calls removed exactly their arguments and kept EBX, ESI, EDI, EBP, the x87 "
        "state and MXCSR's controls, at stack alignments 16n+0/4/8/12",
        call_count);
#endif
}

int main(int argc, char **argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
  const char *path = argc > 1 ? argv[1] : "TavinSound.dll";
  HMODULE dll = LoadLibraryA(path);
  check_got(dll != NULL, got("error %lu", dll ? 0ul : GetLastError()), "LoadLibrary(\"%s\")", path);
  if (dll == NULL) {
    return finish();
  }
  if (check_exports(dll)) {
    struct Endpoint play, rec;
    check_before_open();
    int plays = check_listing(1, &play);
    int recs = check_listing(0, &rec);
    int status = UNSET_STATUS;
    CALL(GetMasterMute, &status);
    check_got(status == 3, got("%d", status), "listing opened nothing: GetMasterMute still reports 3");
    if (plays > 0 && recs > 0) {
      check_virtual(&play, &rec);
      check_open_codes(&play, &rec);
      check_open_card();
      check_defaults(&play);
      check_close();
      check_conventions();
    }
  }
  check_got(FreeLibrary(dll) != 0, "", "FreeLibrary");
  return finish();
}
