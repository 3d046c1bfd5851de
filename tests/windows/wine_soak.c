/* A soak of TavinSound.dll under Wine: a seeded, reproducible random sequence of export calls.
 *
 *   wine_soak.exe [--sim] [SEED [COUNT [path\to\TavinSound.dll]]]      (defaults: 1, 10000)
 *
 * After listing the endpoints once, the host makes COUNT calls picked at random: opens by
 * whole and partial endpoint identifiers (random sub-strings, random letter case, friendly
 * names, texts that match nothing, long texts), OpenDefaultDevices, the virtual device's open
 * and close, closes with and without restore, the listing calls with indexes in and out of
 * range, and every accessor with values in and out of range (percentages from INT_MIN to
 * INT_MAX, mute states beyond 0 and 1, NaN and infinite levels). On x86 every call goes
 * through the stack probe (host_exports.h), so a call that breaks the calling convention is
 * reported too.
 *
 * Each result and status is checked twice: against what the interface allows at all (statuses
 * 0..3, GetEQRange 0, 1 or 3, OpenSoundCard 0..7, the setters of switches 0, the mid-range
 * calls 1, ...), and against a model of the library's state on the platform Wine gives here
 * (the one wine_host.exe describes: endpoint volumes whose master level and mute work but
 * whose channel calls answer E_NOTIMPL, no device topology, so every scan fails after its
 * endpoint volume is activated; the default endpoints are the first listed). The model
 * follows deviceOpen, the four endpoint-volume slots and the playback name, and the last mute
 * state and recording percentage set through a slot. It predicts every status exactly but
 * one: a mute setter whose slot's state it does not know may report 0 or 1 (unchanged).
 *
 * With --sim the DLL runs on the simulated sound system instead (tavinsim.dll registered as the
 * device enumerator's server, on the card it starts with), where every control is there: the
 * model, which describes Wine's own endpoints, does not apply, and every result and status is
 * checked against what the interface allows for that export and argument (accessors.h), the
 * opening codes against their ranges. After the final closes the simulator's accounting must
 * show every reference released, none twice and no call through a released object.
 *
 * The process's private memory and handle count are taken after the first tenth of the calls
 * and again after the last; they may grow by at most 256 KB and 16 handles. (An identifier
 * string left unfreed by each lookup adds about 500 KB over a run; a leaked reference to one
 * of Wine's endpoint volumes costs only a few dozen bytes and stays within the bound: the
 * references are counted on the simulator's side.) Everything is closed at the end and the
 * library unloaded.
 *
 * Output: the seed, one line per failed call (the first 40), the memory and handle figures,
 * the calls per export, and "N passed, N failed" (one per call, plus the final checks). The
 * exit code is 1 on any failure. */
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <tavinsound.h>

#include "accessors.h"
#include "host_exports.h"
#include "sim_host.h"

#define MEMORY_BOUND_KB 256
#define HANDLE_BOUND 16
#define MAX_ENDPOINTS 16
#define MAX_FAILURES_SHOWN 40
#define TEXT_SIZE 600
#define SENTINEL 0x5A
#define UNSET_STATUS (-77)
#define UNKNOWN INT_MIN /* a mute state or percentage the model does not know */

/* ---- Random numbers: SplitMix64, so a seed gives the same sequence everywhere ------------- */

static uint64_t rng_state;

static uint32_t rnd(void) {
  uint64_t z = (rng_state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return (uint32_t)((z ^ (z >> 31)) >> 32);
}

static uint32_t below(uint32_t n) { return n == 0 ? 0 : rnd() % n; }

/* ---- Results ------------------------------------------------------------------------------ */

static int passed;
static int failed;
static uint32_t step; /* the call being made, from 1 */

static char what[2 * TEXT_SIZE]; /* the call, as printed on failure */

static void describe(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
}

/* One verdict per call: `problem` is NULL when the call behaved, else what was wrong. */
static char problem_text[512];
static const char *problem(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(problem_text, sizeof problem_text, format, args);
  va_end(args);
  return problem_text;
}

static void verdict(const char *wrong) {
  if (wrong == NULL) {
    ++passed;
    return;
  }
  ++failed;
  if (failed <= MAX_FAILURES_SHOWN) {
    printf("FAIL - call %u: %s: %s\n", step, what, wrong);
  } else if (failed == MAX_FAILURES_SHOWN + 1) {
    printf("       (further failed calls are counted, not shown)\n");
  }
}

static void check(int ok, const char *format, ...) {
  va_list args;
  va_start(args, format);
  printf("%s - ", ok ? "ok  " : "FAIL");
  vprintf(format, args);
  printf("\n");
  va_end(args);
  if (ok) {
    ++passed;
  } else {
    ++failed;
  }
}

/* ---- The endpoints, as listed before the run ---------------------------------------------- */

struct Endpoint {
  char name[1024];
  char id[TAVIN_NAME_BUFFER_SIZE];
};

static struct Endpoint play[MAX_ENDPOINTS];
static struct Endpoint rec[MAX_ENDPOINTS];
static int play_count;
static int rec_count;

static char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

/* The lookup's rule: the first endpoint of the direction whose identifier contains the text,
 * letters A to Z compared without case; the empty text finds the first endpoint. */
static int found(const char *text, int render) {
  const struct Endpoint *list = render ? play : rec;
  int count = render ? play_count : rec_count;
  size_t length = strlen(text);
  for (int i = 0; i < count; ++i) {
    const char *id = list[i].id;
    size_t id_length = strlen(id);
    for (size_t start = 0; start + length <= id_length; ++start) {
      size_t k = 0;
      while (k < length && lower(id[start + k]) == lower(text[k])) ++k;
      if (k == length) return 1;
    }
  }
  return 0;
}

/* ---- The model of the library's state ----------------------------------------------------- */

static struct {
  int open;                     /* deviceOpen */
  int master, mic, line, virt;  /* endpoint-volume slots held */
  int playback_named;           /* playbackDeviceName holds the first playback name */
  int master_mute, virtual_mute;   /* last state set through the slot, or UNKNOWN */
  int mic_percent, line_percent;   /* last percentage set through the slot, or UNKNOWN */
} model;

/* On the simulated sound system (--sim): results are checked against what the interface
 * allows, not against the model; the accessors' statuses are counted, to show how many calls
 * reached a control. */
static int sim_mode;
static int sim_statuses[4];

/* Master and virtual device are the same endpoint, microphone and line the same capture
 * endpoint: whether a state set through one slot shows through the other is the platform's
 * business, so a write through one forgets what is known of the other. */

/* The status every sound-card accessor reports before it reaches the platform, or -1 when it
 * reaches it. */
static int card_gate(int slot) {
  if (!model.open) return TAVIN_STATUS_NOT_OPEN;
  if (!slot) return TAVIN_STATUS_NO_CONTROL;
  return -1;
}

/* ---- Random arguments --------------------------------------------------------------------- */

static int random_percent(void) {
  static const int kEdges[] = {0, 1, 2, 50, 51, 99, 100, 101, 150, 1000, -1, -100,
                               INT_MIN, INT_MAX};
  if (below(2) == 0) return (int)below(101);
  if (below(4) == 0) return (int)rnd();
  return kEdges[below(sizeof kEdges / sizeof kEdges[0])];
}

static int random_state(void) {
  static const int kStates[] = {0, 1, 0, 1, 2, 255, 256, 257, 0x101, -1, INT_MIN, INT_MAX};
  if (below(8) == 0) return (int)rnd();
  return kStates[below(sizeof kStates / sizeof kStates[0])];
}

static double random_level(void) {
  static const double kLevels[] = {-3.0, 0.0, 6.0, -96.0, 12.5, -1e9, 1e300, -1e300};
  switch (below(8)) {
    case 0: return NAN;
    case 1: return below(2) ? INFINITY : -INFINITY;
    case 2:
    case 3: return (double)(int)below(4001) / 100.0 - 20.0;
    default: return kLevels[below(sizeof kLevels / sizeof kLevels[0])];
  }
}

static int random_boost(void) {
  static const int kBoosts[] = {0, 6, 10, 20, 30, -10, INT_MIN, INT_MAX};
  if (below(4) == 0) return (int)rnd();
  return kBoosts[below(sizeof kBoosts / sizeof kBoosts[0])];
}

static unsigned random_index(int count) {
  switch (below(8)) {
    case 0: return (unsigned)count;
    case 1: return (unsigned)count + 1;
    case 2: return 0xFFFFFFFFu;
    case 3: return rnd();
    default: return below((uint32_t)count);
  }
}

static void change_case(char *text) {
  int mode = (int)below(4); /* 0 as it is, 1 upper, 2 lower, 3 letter by letter */
  for (char *c = text; *c != '\0'; ++c) {
    int up = mode == 1 || (mode == 3 && below(2));
    int down = mode == 2 || (mode == 3 && !up);
    if (up && *c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    if (down && *c >= 'A' && *c <= 'Z') *c = (char)(*c - 'A' + 'a');
  }
}

/* A text to pick a device: mostly whole or partial identifiers of either direction. */
static void random_text(char *out) {
  int any_count = play_count + rec_count;
  int pick = (int)below((uint32_t)any_count);
  const struct Endpoint *e = pick < play_count ? &play[pick] : &rec[pick - play_count];
  size_t length = strlen(e->id);
  switch (below(12)) {
    case 0:
    case 1:
      out[0] = '\0';
      break;
    case 2:
    case 3:
      strcpy(out, e->id);
      break;
    case 4:
    case 5:
    case 6: { /* a random sub-string in a random case */
      size_t start = below((uint32_t)length);
      size_t count = 1 + below((uint32_t)(length - start));
      memcpy(out, e->id + start, count);
      out[count] = '\0';
      change_case(out);
      break;
    }
    case 7: /* the last 8 characters */
      strcpy(out, e->id + (length > 8 ? length - 8 : 0));
      change_case(out);
      break;
    case 8: /* the friendly name: matches only where an identifier holds it */
      snprintf(out, TEXT_SIZE, "%s", e->name);
      break;
    case 9: { /* random bytes, the upper half included */
      size_t count = 1 + below(24);
      for (size_t i = 0; i < count; ++i) out[i] = (char)(1 + below(255));
      out[count] = '\0';
      break;
    }
    case 10: /* longer than any identifier */
      snprintf(out, TEXT_SIZE, "%s%s", e->id, e->id);
      break;
    default: /* an identifier with one character changed */
      strcpy(out, e->id);
      out[below((uint32_t)length)] = '#';
      break;
  }
}

/* A text as printed: quoted, bytes outside printable ASCII as \xNN, cut at 48 characters. */
static const char *shown(const char *text, char *buffer, size_t size) {
  size_t n = 0;
  buffer[n++] = '"';
  for (const unsigned char *c = (const unsigned char *)text; *c != '\0' && n + 8 < size; ++c) {
    if (c - (const unsigned char *)text == 48) {
      n += (size_t)snprintf(buffer + n, size - n, "...");
      break;
    }
    if (*c >= 32 && *c < 127 && *c != '"' && *c != '\\') {
      buffer[n++] = (char)*c;
    } else {
      n += (size_t)snprintf(buffer + n, size - n, "\\x%02X", *c);
    }
  }
  buffer[n++] = '"';
  buffer[n] = '\0';
  return buffer;
}

static int untouched(const void *buffer, size_t size) {
  const unsigned char *bytes = buffer;
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] != SENTINEL) return 0;
  }
  return 1;
}

/* ---- The accessors ------------------------------------------------------------------------ */

static int is_status(int status) { return status >= 0 && status <= 3; }

/* A status and result against the exact expectation: `expected_status` -1 allows 0 or 1 (a
 * mute whose state the model does not know may be unchanged, S_FALSE). */
static const char *compare(int status, int result, int expected_status, int expected_result) {
  if (!is_status(status)) return problem("status %d is no status code", status);
  if (expected_status == -1 ? status > 1 : status != expected_status) {
    return problem("status %d, expected %d", status, expected_status);
  }
  if (result != expected_result) return problem("result %d, expected %d", result, expected_result);
  return NULL;
}

/* Accessors of controls found in the device topology: the scans never fill their slots here.
 * Tone calls answer 1 on every failed path; the others 0. */
static const char *topology_accessor(int ordinal) {
  int status = UNSET_STATUS;
  int result = 0;
  int expected_result = 0;
  int value;
  double level = 7.0;
  switch (ordinal) {
    case ORD_SetLinePlayBack:
      value = random_percent();
      describe("SetLinePlayBack(%d)", value);
      result = CALL(SetLinePlayBack, value, &status);
      break;
    case ORD_GetLinePlayBack:
      describe("GetLinePlayBack");
      result = CALL(GetLinePlayBack, &status);
      break;
    case ORD_SetMicPlayBack:
      value = random_percent();
      describe("SetMicPlayBack(%d)", value);
      result = CALL(SetMicPlayBack, value, &status);
      break;
    case ORD_GetMicPlayBack:
      describe("GetMicPlayBack");
      result = CALL(GetMicPlayBack, &status);
      break;
    case ORD_SetLinePlayBackMute:
      value = random_state();
      describe("SetLinePlayBackMute(%d)", value);
      result = CALL(SetLinePlayBackMute, value, &status);
      break;
    case ORD_GetLinePlayBackMute:
      describe("GetLinePlayBackMute");
      result = CALL(GetLinePlayBackMute, &status);
      break;
    case ORD_SetMicPlayBackMute:
      value = random_state();
      describe("SetMicPlayBackMute(%d)", value);
      result = CALL(SetMicPlayBackMute, value, &status);
      break;
    case ORD_GetMicPlayBackMute:
      describe("GetMicPlayBackMute");
      result = CALL(GetMicPlayBackMute, &status);
      break;
    case ORD_SetMicBoost:
      value = random_state();
      describe("SetMicBoost(%d)", value);
      result = CALL(SetMicBoost, value, &status);
      break;
    case ORD_GetMicBoost:
      describe("GetMicBoost");
      result = CALL(GetMicBoost, &status);
      break;
    case ORD_SetNoMonitor:
      value = random_state();
      describe("SetNoMonitor(%d)", value);
      result = CALL(SetNoMonitor, value, &status);
      break;
    case ORD_GetNoMonitor:
      describe("GetNoMonitor");
      result = CALL(GetNoMonitor, &status);
      break;
    case ORD_GetMicSliderBoost:
      describe("GetMicSliderBoost");
      result = CALL(GetMicSliderBoost, &status);
      break;
    case ORD_SetMicSliderBoost:
      value = random_boost();
      describe("SetMicSliderBoost(%d)", value);
      result = CALL(SetMicSliderBoost, value, &status);
      expected_result = 1;
      break;
    case ORD_GetMicSliderDetails: {
      int range[3] = {77, 77, 77};
      describe("GetMicSliderDetails");
      result = CALL(GetMicSliderDetails, &status, &range[0], &range[1], &range[2]);
      expected_result = 1;
      if (range[0] != 77 || range[1] != 77 || range[2] != 77) {
        return problem("wrote its range (%d, %d, %d) with status %d", range[0], range[1],
                       range[2], status);
      }
      break;
    }
    default: { /* the six tone calls */
      int set = ordinal == ORD_SetBass || ordinal == ORD_SetTreble || ordinal == ORD_SetMidRange;
      double wanted = random_level();
      const char *name = exports[ordinal].name;
      if (set) {
        describe("%s(%g)", name, wanted);
      } else {
        describe("%s", name);
      }
      switch (ordinal) {
        case ORD_SetBass: result = CALL(SetBass, wanted, &status); break;
        case ORD_SetTreble: result = CALL(SetTreble, wanted, &status); break;
        case ORD_SetMidRange: result = CALL(SetMidRange, wanted, &status); break;
        case ORD_GetBass: result = CALL(GetBass, &level, &status); break;
        case ORD_GetTreble: result = CALL(GetTreble, &level, &status); break;
        default: result = CALL(GetMidRange, &level, &status); break;
      }
      expected_result = 1;
      if (!set && level != 0.0) return problem("level %g left, expected 0.0", level);
      break;
    }
  }
  return compare(status, result, model.open ? TAVIN_STATUS_NO_CONTROL : TAVIN_STATUS_NOT_OPEN,
                 expected_result);
}

/* A recording volume read back: p reads as p or p - 1 (the percent scale truncates); 0 is the
 * range minimum for the microphone and 1 for the line. */
static const char *recording_read(int result, int known, int line) {
  if (result < 0 || result > 100) return problem("percentage %d outside 0..100", result);
  if (known == UNKNOWN) return NULL;
  int set = known;
  if (set <= 0) set = line ? 1 : 0;
  if (set > 0 && (result == set || result == set - 1)) return NULL;
  if (set == 0 && result == 0) return NULL;
  return problem("reads %d after %d was set", result, known);
}

static const char *endpoint_accessor(int ordinal) {
  int status = UNSET_STATUS;
  int result;
  int value;
  int gate;
  const char *wrong;
  switch (ordinal) {
    case ORD_GetMasterVolume:
      describe("GetMasterVolume");
      result = CALL(GetMasterVolume, &status);
      gate = card_gate(model.master);
      /* Channel 0's level: E_NOTIMPL. */
      return compare(status, result, gate == -1 ? TAVIN_STATUS_FAILED : gate, 0);
    case ORD_SetMasterVolume:
      value = random_percent();
      describe("SetMasterVolume(%d)", value);
      result = CALL(SetMasterVolume, value, &status);
      gate = card_gate(model.master);
      /* No channels to write: a failed write, which returns the percentage. */
      return compare(status, result, gate == -1 ? TAVIN_STATUS_FAILED : gate,
                     gate == -1 ? value : 0);
    case ORD_GetMasterMute:
      describe("GetMasterMute");
      result = CALL(GetMasterMute, &status);
      gate = card_gate(model.master);
      if (gate != -1) return compare(status, result, gate, 0);
      if (model.master_mute == UNKNOWN) return compare(status, 0, TAVIN_STATUS_OK, 0);
      return compare(status, result, TAVIN_STATUS_OK, model.master_mute);
    case ORD_SetMasterMute: {
      value = random_state();
      describe("SetMasterMute(%d)", value);
      result = CALL(SetMasterMute, value, &status);
      gate = card_gate(model.master);
      if (gate != -1) return compare(status, result, gate, 0);
      /* The low byte is handed over; an unchanged state is reported as status 1. */
      int expected = model.master_mute == UNKNOWN ? -1 : (value & 0xFF) == model.master_mute;
      wrong = compare(status, result, expected, 0);
      model.master_mute = value & 0xFF;
      model.virtual_mute = UNKNOWN;
      return wrong;
    }
    case ORD_GetVirtualVolume:
      describe("GetVirtualVolume");
      result = CALL(GetVirtualVolume, &status);
      return compare(status, result, model.virt ? TAVIN_STATUS_FAILED : TAVIN_STATUS_NO_CONTROL,
                     0);
    case ORD_SetVirtualVolume:
      value = random_percent();
      describe("SetVirtualVolume(%d)", value);
      result = CALL(SetVirtualVolume, value, &status);
      return compare(status, result, model.virt ? TAVIN_STATUS_FAILED : TAVIN_STATUS_NO_CONTROL,
                     model.virt ? value : 0);
    case ORD_GetVirtualMute:
      describe("GetVirtualMute");
      result = CALL(GetVirtualMute, &status);
      if (!model.virt) return compare(status, result, TAVIN_STATUS_NO_CONTROL, 0);
      if (model.virtual_mute == UNKNOWN) return compare(status, 0, TAVIN_STATUS_OK, 0);
      return compare(status, result, TAVIN_STATUS_OK, model.virtual_mute);
    case ORD_SetVirtualMute: {
      value = random_state();
      describe("SetVirtualMute(%d)", value);
      result = CALL(SetVirtualMute, value, &status);
      if (!model.virt) return compare(status, result, TAVIN_STATUS_NO_CONTROL, 0);
      /* The whole state is handed over. */
      int expected = model.virtual_mute == UNKNOWN ? -1 : value == model.virtual_mute;
      wrong = compare(status, result, expected, 0);
      model.virtual_mute = value;
      model.master_mute = UNKNOWN;
      return wrong;
    }
    case ORD_GetMicRecordVolume:
    case ORD_GetLineRecordVolume: {
      int line = ordinal == ORD_GetLineRecordVolume;
      describe("Get%sRecordVolume", line ? "Line" : "Mic");
      result = line ? CALL(GetLineRecordVolume, &status) : CALL(GetMicRecordVolume, &status);
      gate = card_gate(line ? model.line : model.mic);
      if (gate != -1) return compare(status, result, gate, 0);
      wrong = compare(status, 0, TAVIN_STATUS_OK, 0);
      return wrong ? wrong
                   : recording_read(result, line ? model.line_percent : model.mic_percent, line);
    }
    default: { /* SetMicRecordVolume, SetLineRecordVolume */
      int line = ordinal == ORD_SetLineRecordVolume;
      value = random_percent();
      describe("Set%sRecordVolume(%d)", line ? "Line" : "Mic", value);
      result = line ? CALL(SetLineRecordVolume, value, &status)
                    : CALL(SetMicRecordVolume, value, &status);
      gate = card_gate(line ? model.line : model.mic);
      if (gate != -1) return compare(status, result, gate, 0);
      /* The range is -100..0 dB: above 100 percent the level is refused. Either way the
       * percentage comes back. */
      int refused = value > 100;
      wrong = compare(status, result, refused ? TAVIN_STATUS_FAILED : TAVIN_STATUS_OK, value);
      if (!refused) {
        model.line_percent = line ? value : UNKNOWN;
        model.mic_percent = line ? UNKNOWN : value;
      }
      return wrong;
    }
  }
}

static const char *eq_range(void) {
  double range[3] = {7.0, 7.0, 7.0};
  describe("GetEQRange");
  int result = CALL(GetEQRange, &range[0], &range[1], &range[2]);
  if (result != 0 && result != 1 && result != 3) return problem("result %d is not 0, 1 or 3", result);
  int expected = model.open ? TAVIN_STATUS_NO_CONTROL : TAVIN_STATUS_NOT_OPEN;
  if (result != expected) return problem("result %d, expected %d", result, expected);
  if (range[0] != 0.0 || range[1] != 0.0 || range[2] != 0.0) {
    return problem("range (%g, %g, %g), expected zeros", range[0], range[1], range[2]);
  }
  return NULL;
}

static const char *device_names(void) {
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  describe("GetDeviceNames");
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  if (sim_mode) {
    /* Each buffer is left as it was or holds a name. */
    for (int i = 0; i < 3; ++i) {
      if (!untouched(names[i], sizeof names[i]) && memchr(names[i], '\0', sizeof names[i]) == NULL) {
        return problem("name %d written without its terminator", i);
      }
    }
    return NULL;
  }
  /* Only OpenDefaultDevices names a device here (the playback one, whatever its scan did). */
  if (model.playback_named) {
    if (memchr(names[0], '\0', sizeof names[0]) == NULL || strcmp(names[0], play[0].name) != 0) {
      return problem("playback name is not \"%s\"", play[0].name);
    }
  } else if (!untouched(names[0], sizeof names[0])) {
    return problem("wrote a playback name with none stored");
  }
  if (!untouched(names[1], sizeof names[1]) || !untouched(names[2], sizeof names[2])) {
    return problem("wrote a line or microphone name, although no scan succeeded");
  }
  return NULL;
}

/* ---- Listing ------------------------------------------------------------------------------ */

static const char *listing(int ordinal) {
  int render = ordinal == ORD_GetNumberPlayDevices || ordinal == ORD_GetPlayBackDevice;
  int count = render ? play_count : rec_count;
  if (ordinal == ORD_GetNumberPlayDevices || ordinal == ORD_GetNumberRecordDevices) {
    int counted = -1;
    describe("%s", exports[ordinal].name);
    int result = render ? CALL(GetNumberPlayDevices, &counted)
                        : CALL(GetNumberRecordDevices, &counted);
    if (result != 0 || counted != count) {
      return problem("result %d, count %d; expected 0 and %d", result, counted, count);
    }
    return NULL;
  }
  unsigned index = random_index(count);
  struct Endpoint e;
  memset(&e, SENTINEL, sizeof e);
  describe("%s(%u)", exports[ordinal].name, index);
  int result = render ? CALL(GetPlayBackDevice, index, e.name, e.id)
                      : CALL(GetRecordDevice, index, e.name, e.id);
  if (index < (unsigned)count) {
    const struct Endpoint *listed = render ? &play[index] : &rec[index];
    if (result != 0) return problem("result %d, expected 0", result);
    if (memchr(e.name, '\0', sizeof e.name) == NULL || strcmp(e.name, listed->name) != 0 ||
        memchr(e.id, '\0', sizeof e.id) == NULL || strcmp(e.id, listed->id) != 0) {
      return problem("name or identifier differs from the first listing");
    }
    return NULL;
  }
  /* Past the end: playback -1, recording the number of endpoints; nothing written. */
  int expected = render ? -1 : count;
  if (result != expected) return problem("result %d, expected %d", result, expected);
  if (!untouched(&e, sizeof e)) return problem("wrote a buffer");
  return NULL;
}

/* ---- Opening and closing ------------------------------------------------------------------ */

static const char *open_sound_card(void) {
  char texts[3][TEXT_SIZE];
  char shown_texts[3][80];
  for (int i = 0; i < 3; ++i) random_text(texts[i]);
  describe("OpenSoundCard(%s, %s, %s)", shown(texts[0], shown_texts[0], 80),
           shown(texts[1], shown_texts[1], 80), shown(texts[2], shown_texts[2], 80));
  int code = CALL(OpenSoundCard, texts[0], texts[1], texts[2]);
  if (sim_mode) return code >= 0 && code <= 7 ? NULL : problem("code %d outside 0..7", code);

  /* Every attempted scan fails (no topology): the code is the exclusive-or of 1, 3 and 6 over
   * the texts that are not empty. Each found endpoint's volume is activated into its slot;
   * every other slot was emptied first. */
  int expected = (texts[0][0] ? 1 : 0) ^ (texts[1][0] ? 3 : 0) ^ (texts[2][0] ? 6 : 0);
  model.master = texts[0][0] && found(texts[0], 1);
  model.mic = texts[1][0] && found(texts[1], 0);
  model.line = texts[2][0] && found(texts[2], 0);
  model.open |= model.master || model.mic || model.line;
  model.master_mute = model.mic_percent = model.line_percent = UNKNOWN;

  if (code < 0 || code > 7) return problem("code %d outside 0..7", code);
  if (code != expected) return problem("code %d, expected %d", code, expected);
  return NULL;
}

static const char *open_default_devices(void) {
  describe("OpenDefaultDevices");
  int result = CALL(OpenDefaultDevices);
  if (sim_mode) return result == 0 || result == 1 ? NULL : problem("result %d", result);
  /* The playback scan activates the master volume and names the device. The capture endpoint
   * goes to the microphone scan when its name holds "MIC", and (that scan failing) then to
   * the line scan; the slots it does not reach keep what they held. */
  model.master = 1;
  model.playback_named = 1;
  model.open = 1;
  model.master_mute = UNKNOWN;
  if (rec_count > 0) {
    char upper[sizeof rec[0].name];
    snprintf(upper, sizeof upper, "%s", rec[0].name);
    for (char *c = upper; *c != '\0'; ++c) {
      if (*c >= 'a' && *c <= 'z') *c = (char)(*c - 'a' + 'A');
    }
    if (strstr(upper, "MIC") != NULL) {
      model.mic = 1;
      model.mic_percent = UNKNOWN;
    }
    model.line = 1;
    model.line_percent = UNKNOWN;
  }
  if (result != 0 && result != 1) return problem("result %d is not 0 or 1", result);
  int expected = rec_count > 0 ? 0 : 1;
  if (result != expected) return problem("result %d, expected %d", result, expected);
  return NULL;
}

static const char *open_virtual(void) {
  char text[TEXT_SIZE];
  char shown_text[80];
  random_text(text);
  describe("OpenVirtual_1(%s)", shown(text, shown_text, sizeof shown_text));
  int result = CALL(OpenVirtual_1, text);
  if (sim_mode) return result == 0 || result == 1 ? NULL : problem("result %d", result);
  /* Found or not, no topology comes with it: 1. The slot holds the endpoint volume when the
   * lookup found a playback endpoint, which also marks the card open. */
  model.virt = found(text, 1);
  model.open |= model.virt;
  model.virtual_mute = UNKNOWN;
  if (result != 0 && result != 1) return problem("result %d is not 0 or 1", result);
  if (result != 1) return problem("result %d, expected 1", result);
  return NULL;
}

static const char *close_virtual(void) {
  describe("CloseVirtual_1");
  int result = CALL(CloseVirtual_1);
  model.virt = 0;
  return result == 0 ? NULL : problem("result %d, expected 0", result);
}

static const char *close_sound_card(void) {
  static const int kRestore[] = {0, 1, 256, 0x101, 2, -1};
  int restore = below(4) == 0 ? (int)rnd() : kRestore[below(sizeof kRestore / sizeof kRestore[0])];
  describe("CloseSoundCard(%d)", restore);
  int result = CALL(CloseSoundCard, restore);
  /* A restore writes the saved mute back through the master slot. */
  if (model.open && (restore & 0xFF) != 0 && model.master) model.virtual_mute = UNKNOWN;
  model.open = model.master = model.mic = model.line = model.playback_named = 0;
  return result == 0 ? NULL : problem("result %d, expected 0", result);
}

/* ---- One random call ---------------------------------------------------------------------- */

static const int kTopologyAccessors[] = {
    ORD_SetLinePlayBack,  ORD_GetLinePlayBack,    ORD_SetMicPlayBack,   ORD_GetMicPlayBack,
    ORD_SetLinePlayBackMute, ORD_GetLinePlayBackMute, ORD_SetMicPlayBackMute,
    ORD_GetMicPlayBackMute, ORD_SetMicBoost,      ORD_GetMicBoost,      ORD_SetNoMonitor,
    ORD_GetNoMonitor,     ORD_GetMicSliderBoost,  ORD_SetMicSliderBoost, ORD_GetMicSliderDetails,
    ORD_SetBass,          ORD_GetBass,            ORD_SetTreble,        ORD_GetTreble,
    ORD_SetMidRange,      ORD_GetMidRange,
};
static const int kEndpointAccessors[] = {
    ORD_GetMasterVolume,    ORD_SetMasterVolume,    ORD_GetMasterMute,   ORD_SetMasterMute,
    ORD_GetVirtualVolume,   ORD_SetVirtualVolume,   ORD_GetVirtualMute,  ORD_SetVirtualMute,
    ORD_GetMicRecordVolume, ORD_SetMicRecordVolume, ORD_GetLineRecordVolume,
    ORD_SetLineRecordVolume,
};
static const int kListing[] = {ORD_GetNumberPlayDevices, ORD_GetNumberRecordDevices,
                               ORD_GetPlayBackDevice, ORD_GetRecordDevice};

#define PICK(array) (array)[below(sizeof(array) / sizeof((array)[0]))]

/* An accessor on the simulated sound system, with a random argument of its kind. */
static const char *any_accessor(int ordinal) {
  const struct Accessor *a = accessor_of(ordinal);
  int argument = 0;
  double level = 0.0;
  const char *name = exports[ordinal].name;
  switch (a->setter ? a->kind : VOLUME_GET) {
    case VOLUME_SET: argument = random_percent(); break;
    case SWITCH_SET: argument = random_state(); break;
    case BOOST_SET: argument = random_boost(); break;
    case TONE_SET:
    case MIDRANGE_SET: level = random_level(); break;
    default: break;
  }
  if (!a->setter) {
    describe("%s", name);
  } else if (a->takes_level) {
    describe("%s(%g)", name, level);
  } else {
    describe("%s(%d)", name, argument);
  }
  struct AccessorOutputs out;
  int status = UNSET_STATUS;
  int result = accessor_call(a, argument, level, &status, &out);
  if (status >= 0 && status <= 3) ++sim_statuses[status];
  const char *wrong = accessor_disallowed(a, argument, result, status, &out);
  return wrong ? problem("result %d, status %d: %s", result, status, wrong) : NULL;
}

static const char *random_call(void) {
  uint32_t roll = below(100);
  if (sim_mode && roll < 63) {
    if (roll < 30) return any_accessor(PICK(kTopologyAccessors));
    if (roll < 60) return any_accessor(PICK(kEndpointAccessors));
    return any_accessor(ORD_GetEQRange);
  }
  if (roll < 30) return topology_accessor(PICK(kTopologyAccessors));
  if (roll < 60) return endpoint_accessor(PICK(kEndpointAccessors));
  if (roll < 63) return eq_range();
  if (roll < 66) return device_names();
  if (roll < 74) return listing(PICK(kListing));
  if (roll < 84) return open_sound_card();
  if (roll < 87) return open_default_devices();
  if (roll < 93) return open_virtual();
  if (roll < 96) return close_virtual();
  return close_sound_card();
}

/* ---- Process figures ---------------------------------------------------------------------- */

/* Private memory is PrivateUsage where the platform fills PROCESS_MEMORY_COUNTERS_EX, else
 * PagefileUsage, the same commit charge in the basic structure (Wine 8 fills only that one).
 * Handles are GetProcessHandleCount's, or where that answers 0 (a stub in Wine 8) this
 * process's entries in the system handle table. */
struct Figures {
  SIZE_T private_bytes;
  DWORD handles;
  const char *memory_source;
  const char *handle_source;
};

/* An entry of NtQuerySystemInformation's SystemHandleInformation (class 16). */
struct HandleEntry {
  ULONG process_id;
  UCHAR object_type;
  UCHAR flags;
  USHORT handle;
  PVOID object;
  ACCESS_MASK access;
};
struct HandleTable {
  ULONG count;
  struct HandleEntry entries[1];
};

static DWORD handles_in_system_table(void) {
  ULONG size = 1 << 16;
  for (int tries = 0; tries < 8; ++tries, size *= 2) {
    struct HandleTable *table = malloc(size);
    if (table == NULL) return 0;
    ULONG needed = 0;
    NTSTATUS status = NtQuerySystemInformation((SYSTEM_INFORMATION_CLASS)16, table, size, &needed);
    if (status == (NTSTATUS)0xC0000004L) { /* STATUS_INFO_LENGTH_MISMATCH */
      free(table);
      continue;
    }
    DWORD mine = 0;
    if (status == 0) {
      for (ULONG i = 0; i < table->count; ++i) {
        if (table->entries[i].process_id == GetCurrentProcessId()) ++mine;
      }
    }
    free(table);
    return mine;
  }
  return 0;
}

static struct Figures take_figures(void) {
  struct Figures f = {0, 0, "PrivateUsage", "GetProcessHandleCount"};
  PROCESS_MEMORY_COUNTERS_EX counters;
  memset(&counters, 0, sizeof counters);
  counters.cb = sizeof counters;
  if (GetProcessMemoryInfo(GetCurrentProcess(), (PROCESS_MEMORY_COUNTERS *)&counters,
                           sizeof counters)) {
    f.private_bytes = counters.PrivateUsage;
    if (counters.cb < sizeof counters || f.private_bytes == 0) {
      f.private_bytes = counters.PagefileUsage;
      f.memory_source = "PagefileUsage";
    }
  }
  if (!GetProcessHandleCount(GetCurrentProcess(), &f.handles) || f.handles == 0) {
    f.handles = handles_in_system_table();
    f.handle_source = "the system handle table";
  }
  return f;
}

/* ---- The run ------------------------------------------------------------------------------ */

static int resolve(HMODULE dll) {
  int resolved = 1;
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    exports[ordinal].address = (void *)GetProcAddress(dll, exports[ordinal].name);
    if (exports[ordinal].address == NULL) {
      printf("       %s is not exported\n", exports[ordinal].name);
      resolved = 0;
    }
  }
  return resolved;
}

/* The endpoints of one direction, as the texts are made from them. */
static int list_endpoints(int render) {
  struct Endpoint *list = render ? play : rec;
  int count = -1;
  int result = render ? CALL(GetNumberPlayDevices, &count) : CALL(GetNumberRecordDevices, &count);
  if (result != 0 || count < 0) return -1;
  if (count > MAX_ENDPOINTS) count = MAX_ENDPOINTS;
  for (int i = 0; i < count; ++i) {
    memset(&list[i], 0, sizeof list[i]);
    result = render ? CALL(GetPlayBackDevice, (unsigned)i, list[i].name, list[i].id)
                    : CALL(GetRecordDevice, (unsigned)i, list[i].name, list[i].id);
    if (result != 0 || list[i].id[0] == '\0') return -1;
  }
  return count;
}

static void run(uint32_t count) {
  uint32_t baseline_at = count / 10;
  struct Figures baseline = {0, 0, "", ""};
  DWORD started = GetTickCount();
  for (step = 1; step <= count; ++step) {
    verdict(random_call());
    if (step == baseline_at) baseline = take_figures();
  }
  struct Figures end = take_figures();
  DWORD elapsed = GetTickCount() - started;
  printf("%u calls in %lu ms, %d of them failed\n", count, (unsigned long)elapsed, failed);

  long long grown = (long long)end.private_bytes - (long long)baseline.private_bytes;
  check(baseline.private_bytes != 0 && grown <= MEMORY_BOUND_KB * 1024LL,
        "private memory (%s) %lu KB after %u calls, %lu KB after %u (%+lld KB, at most +%d)",
        end.memory_source, (unsigned long)(baseline.private_bytes / 1024), baseline_at,
        (unsigned long)(end.private_bytes / 1024), count, grown / 1024, MEMORY_BOUND_KB);
  long handles_grown = (long)end.handles - (long)baseline.handles;
  check(baseline.handles != 0 && handles_grown <= HANDLE_BOUND,
        "handles (%s) %lu after %u calls, %lu after %u (%+ld, at most +%d)",
        end.handle_source, (unsigned long)baseline.handles, baseline_at, (unsigned long)end.handles, count,
        handles_grown, HANDLE_BOUND);
}

/* Closes the sound card and the virtual device; afterwards both report themselves closed. */
static void close_everything(void) {
  int card = CALL(CloseSoundCard, 1);
  int virt = CALL(CloseVirtual_1);
  int master = UNSET_STATUS, mute = UNSET_STATUS;
  CALL(GetMasterMute, &master);
  CALL(GetVirtualMute, &mute);
  check(card == 0 && virt == 0 && master == TAVIN_STATUS_NOT_OPEN &&
            mute == TAVIN_STATUS_NO_CONTROL,
        "closed at the end: CloseSoundCard(1) %d, CloseVirtual_1 %d, then statuses %d and %d",
        card, virt, master, mute);
}

static void report_calls(void) {
  int uncalled = 0, faulty = 0;
  printf("calls per export:\n");
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    printf("  %2d %-22s %6d%s\n", ordinal, exports[ordinal].name, exports[ordinal].calls,
           exports[ordinal].faults ? "  (broke the calling convention)" : "");
    if (exports[ordinal].calls == 0) ++uncalled;
    if (exports[ordinal].faults != 0) ++faulty;
  }
  check(uncalled == 0, "every export was called (%d not)", uncalled);
#if TAVIN_STDCALL_PROBE
  check(faulty == 0,
        "all %u calls removed exactly their arguments and kept EBX, ESI, EDI, EBP, the x87 "
        "state and MXCSR's controls (%d exports at fault)",
        call_count, faulty);
#else
  (void)faulty; /* x64: one calling convention, nothing to probe */
#endif
}

int main(int argc, char **argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
  sim_mode = argc > 1 && strcmp(argv[1], "--sim") == 0;
  if (sim_mode) {
    --argc;
    ++argv;
  }
  uint32_t seed = argc > 1 ? (uint32_t)strtoul(argv[1], NULL, 0) : 1;
  uint32_t count = argc > 2 ? (uint32_t)strtoul(argv[2], NULL, 0) : 10000;
  const char *path = argc > 3 ? argv[3] : "TavinSound.dll";
  rng_state = seed;
  printf("seed %u, %u calls%s (wine_soak.exe %s%u %u %s reproduces this run)\n", seed, count,
         sim_mode ? " on the simulated sound system" : "", sim_mode ? "--sim " : "", seed, count,
         path);
  if (sim_mode && !sim_load(NULL)) {
    printf("0 passed, 1 failed\n");
    return 1;
  }

  HMODULE dll = LoadLibraryA(path);
  check(dll != NULL, "LoadLibrary(\"%s\")", path);
  if (dll == NULL || !resolve(dll)) {
    printf("%d passed, %d failed\n", passed, failed ? failed : 1);
    return 1;
  }
  play_count = list_endpoints(1);
  rec_count = list_endpoints(0);
  check(play_count >= 1 && rec_count >= 1, "endpoints listed: %d playback, %d recording",
        play_count, rec_count);
  if (play_count >= 1 && rec_count >= 1) {
    for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) exports[ordinal].calls = 0;
    run(count);
    close_everything();
    report_calls();
    if (sim_mode) {
      printf("accessor statuses: %d ok, %d no control, %d failed, %d not open\n",
             sim_statuses[0], sim_statuses[1], sim_statuses[2], sim_statuses[3]);
      const char *why = sim_unbalanced();
      check(why == NULL, "the simulator's accounting after the closes: %s",
            why ? why : "every reference released, none twice, no call after release");
    }
  }
  check(FreeLibrary(dll) != 0, "FreeLibrary");
  printf("seed %u\n", seed);
  printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
