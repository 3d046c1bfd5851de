/* A soak of TavinSound.dll under Wine: a seeded, reproducible random sequence of export calls.
 *
 *   wine_soak.exe [--sim] [SEED [COUNT [path\to\TavinSound.dll]]]      (defaults: 1, 10000)
 *
 * After listing the endpoints once, the host makes COUNT calls picked at random: opens by
 * whole and partial endpoint identifiers (random sub-strings, random letter case, friendly
 * names, texts that match nothing, long texts), OpenDefaultDevices, the virtual device's open
 * and close, closes with and without restore, the listing calls with indexes in and out of
 * range, and every accessor of the table of the exports with values in and out of range
 * (percentages from INT_MIN to INT_MAX, mute states beyond 0 and 1, NaN and infinite levels).
 * On x86 every call goes through the stack probe (host_exports.h), so a call that breaks the
 * calling convention is reported too.
 *
 * Each result and status is checked against what the interface allows at all (accessors.h for
 * the accessors; OpenSoundCard 0..7, the closes 0, ...), and, on Wine's own audio system,
 * against the model of the library's state there (wine_model.h), which predicts each result.
 * With --sim the DLL runs on the simulated sound system instead (tavinsim.dll registered as the
 * device enumerator's server, on the card it starts with), where every control is there and
 * the model, which describes Wine's own endpoints, does not apply. After the final closes the
 * simulator's accounting must then show every reference released, none twice and no call
 * through a released object.
 *
 * The process's private memory and handle count (process_figures.h) are taken after the first
 * tenth of the calls and again after the last; they may grow by at most 256 KB and 16 handles.
 * (An identifier string left unfreed by each lookup adds about 500 KB over a run; a leaked
 * reference to one of Wine's endpoint volumes costs only a few dozen bytes and stays within
 * the bound: the references are counted on the simulator's side.) Everything is closed at the
 * end and the library unloaded.
 *
 * Output: the seed, one line per failed call (the first 40), the memory and handle figures,
 * the calls per export, and "N passed, N failed" (one per call, plus the final checks). The
 * exit code is 1 on any failure. */
#include <limits.h>
#include <math.h>
#include <stdarg.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>

#include <tavinsound.h>

#include "accessors.h"
#include "harness.h"
#include "host_exports.h"
#include "process_figures.h"
#include "sim_host.h"
#include "wine_model.h"

#define MEMORY_BOUND_KB 256
#define HANDLE_BOUND 16
#define MAX_ENDPOINTS 16
#define TEXT_SIZE 600
#define SENTINEL 0x5A
#define UNSET_STATUS (-77)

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

static uint32_t step; /* the call being made, from 1 */
static char what[2 * TEXT_SIZE]; /* the call, as printed on failure */

static void describe(const char *format, ...) {
  va_list args;
  va_start(args, format);
  vsnprintf(what, sizeof what, format, args);
  va_end(args);
}

/* One verdict per call: `wrong` is NULL when the call behaved, else what was wrong. */
static void verdict(const char *wrong) {
  check_quietly(wrong == NULL, "call %u: %s: %s", step, what, wrong ? wrong : "");
}

/* On the simulated sound system (--sim): the model does not apply; the accessors' statuses are
 * counted, to show how many calls reached a control. */
static int sim_mode;
static int sim_statuses[4];

/* ---- The endpoints, as listed before the run ---------------------------------------------- */

static struct Endpoint play[MAX_ENDPOINTS];
static struct Endpoint rec[MAX_ENDPOINTS];
static int play_count;
static int rec_count;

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

/* An accessor with a random argument of its kind: what the interface allows, then the model. */
static const char *accessor_step(const struct Accessor *a) {
  int argument = 0;
  double level = 0.0;
  const char *name = exports[a->ordinal].name;
  switch (a->kind) {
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
  const char *wrong = accessor_disallowed(a, argument, result, status, &out);
  if (wrong != NULL) return problem("result %d, status %d: %s", result, status, wrong);
  if (sim_mode) {
    if (status >= 0 && status <= 3) ++sim_statuses[status];
    return NULL;
  }
  return model_accessor(a, argument, result, status, &out);
}

static const char *device_names(void) {
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, SENTINEL, sizeof names);
  describe("GetDeviceNames");
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  /* Each buffer is left as it was or holds a name. */
  int written[3];
  for (int i = 0; i < 3; ++i) {
    written[i] = !untouched(names[i], sizeof names[i]);
    if (written[i] && memchr(names[i], '\0', sizeof names[i]) == NULL) {
      return problem("name %d written without its terminator", i);
    }
  }
  if (sim_mode) return NULL;
  const char *const texts[3] = {names[0], names[1], names[2]};
  return model_device_names(texts, written);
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
  const char *const given[3] = {texts[0], texts[1], texts[2]};
  const char *wrong = sim_mode ? NULL : model_open_sound_card(given, code);
  return code >= 0 && code <= 7 ? wrong : problem("code %d outside 0..7", code);
}

static const char *open_default_devices(void) {
  describe("OpenDefaultDevices");
  int result = CALL(OpenDefaultDevices);
  const char *wrong = sim_mode ? NULL : model_open_default_devices(result);
  return result == 0 || result == 1 ? wrong : problem("result %d is not 0 or 1", result);
}

static const char *open_virtual(void) {
  char text[TEXT_SIZE];
  char shown_text[80];
  random_text(text);
  describe("OpenVirtual_1(%s)", shown(text, shown_text, sizeof shown_text));
  int result = CALL(OpenVirtual_1, text);
  const char *wrong = sim_mode ? NULL : model_open_virtual(text, result);
  return result == 0 || result == 1 ? wrong : problem("result %d is not 0 or 1", result);
}

static const char *close_virtual(void) {
  describe("CloseVirtual_1");
  int result = CALL(CloseVirtual_1);
  model_close_virtual();
  return result == 0 ? NULL : problem("result %d, expected 0", result);
}

static const char *close_sound_card(void) {
  static const int kRestore[] = {0, 1, 256, 0x101, 2, -1};
  int restore = below(4) == 0 ? (int)rnd() : kRestore[below(sizeof kRestore / sizeof kRestore[0])];
  describe("CloseSoundCard(%d)", restore);
  int result = CALL(CloseSoundCard, restore);
  model_close_sound_card(restore);
  return result == 0 ? NULL : problem("result %d, expected 0", result);
}

/* ---- One random call ---------------------------------------------------------------------- */

/* The accessors of the table in two groups, picked alike: those of controls found in the
 * device topology (never found on Wine's own audio system) and those of endpoint volumes;
 * GetEQRange has a share of its own. */
static const struct Accessor *topology_accessors[ACCESSOR_COUNT];
static const struct Accessor *endpoint_accessors[ACCESSOR_COUNT];
static uint32_t topology_count;
static uint32_t endpoint_count;
static const struct Accessor *eq_range;

static void group_accessors(void) {
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    const struct Accessor *a = &accessors[i];
    if (a->kind == EQ_RANGE) {
      eq_range = a;
    } else if (a->endpoint_volume) {
      endpoint_accessors[endpoint_count++] = a;
    } else {
      topology_accessors[topology_count++] = a;
    }
  }
}

static const int kListing[] = {ORD_GetNumberPlayDevices, ORD_GetNumberRecordDevices,
                               ORD_GetPlayBackDevice, ORD_GetRecordDevice};

static const char *random_call(void) {
  uint32_t roll = below(100);
  if (roll < 30) return accessor_step(topology_accessors[below(topology_count)]);
  if (roll < 60) return accessor_step(endpoint_accessors[below(endpoint_count)]);
  if (roll < 63) return accessor_step(eq_range);
  if (roll < 66) return device_names();
  if (roll < 74) return listing(kListing[below(sizeof kListing / sizeof kListing[0])]);
  if (roll < 84) return open_sound_card();
  if (roll < 87) return open_default_devices();
  if (roll < 93) return open_virtual();
  if (roll < 96) return close_virtual();
  return close_sound_card();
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
  printf("%u calls in %lu ms, %d of them failed\n", count, (unsigned long)elapsed, failures());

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
    fail("the simulator is not loaded");
    return finish();
  }

  HMODULE dll = LoadLibraryA(path);
  check(dll != NULL, "LoadLibrary(\"%s\")", path);
  if (dll == NULL) return finish();
  check(resolve(dll), "every export is found by name");
  if (failures() != 0) return finish();
  group_accessors();
  play_count = list_endpoints(1);
  rec_count = list_endpoints(0);
  check(play_count >= 1 && rec_count >= 1, "endpoints listed: %d playback, %d recording",
        play_count, rec_count);
  if (play_count >= 1 && rec_count >= 1) {
    model_start(play, play_count, rec, rec_count);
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
  return finish();
}
