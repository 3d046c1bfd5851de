/* A host's whole session with TavinSound on the simulated sound system, the same program on
 * Linux (libtavinsound.so and libtavinsim.so, loaded with dlopen) and on Windows (the shipped
 * TavinSound.dll, and tavinsim.dll behind the real COM runtime, where it is registered as the
 * device enumerator's server), so that the two builds can be held against each other.
 *
 *   sim_session [--card FILE] [--transcript OUT | --expect TRANSCRIPT | --sweep [HRESULT]]
 *               [SOUND_LIBRARY [SIM_LIBRARY]]
 *
 * The session: list the endpoints; open the sound card on the listed identifiers (once per
 * microphone), then on parts of them in upper case, then on the default devices; the virtual
 * device; read every accessor, set each one, read them again; close with restore; and read the
 * simulated card back. It prints a transcript: one line per call with its result, status and
 * outputs, then the card as it stands at the end (without the accounting, which differs
 * between the builds in what each can observe): to standard output, or with --transcript into a
 * file. With --expect it is compared, line by line, with one the other build wrote.
 *
 * Every result is also checked against what the interface allows, and after the final closes
 * the accounting must be balanced: no reference or string outstanding, nothing released twice,
 * no call through a released object, COM initialisation undone (where it is observed).
 *
 * --sweep runs the session once to count its platform calls, then again for every call k,
 * with call k failing (E_FAIL, 0x80070001 and S_FALSE in turn, or only the HRESULT given, in
 * hexadecimal): nothing may crash or hang, every result must be allowed, and the accounting
 * must balance after the closes. On Windows the sweep's host keeps COM initialised throughout.
 *
 * --card loads FILE through TavinSim_LoadFile; without it the session runs on the card the
 * system holds (the reference card, or on Windows the file TAVINSIM_CARD names). The libraries
 * default to TavinSound.dll and the registered server on Windows. Output ends with "N passed,
 * N failed"; the exit code is 1 on any failure. */
#include <ctype.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <tavinsound.h>

#include "accessors.h"
#include "harness.h"
#include "host_exports.h"
#include "sim_host.h"

#if defined(_WIN32)
#include <windows.h>
#include <objbase.h>
#endif

#define COUNT(array) (sizeof(array) / sizeof((array)[0]))
#define MAX_ENDPOINTS 16
#define NAME_SIZE 1024
#define UNSET_STATUS (-555)

/* ---- Results ------------------------------------------------------------------------------ */

static int quiet; /* in a sweep: no transcript, failures still shown */
/* ---- The transcript ----------------------------------------------------------------------- */

static char *transcript;
static size_t transcript_length;
static size_t transcript_size;

static void say(const char *format, ...) {
  if (quiet) return;
  char line[4096];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0) return;
  size_t length = strlen(line);
  if (transcript_length + length + 2 > transcript_size) {
    size_t size = (transcript_size + length + 2) * 2;
    char *grown = realloc(transcript, size);
    if (grown == NULL) return;
    transcript = grown;
    transcript_size = size;
  }
  memcpy(transcript + transcript_length, line, length);
  transcript_length += length;
  transcript[transcript_length++] = '\n';
  transcript[transcript_length] = '\0';
}

static void check_balanced(void) {
  const char *why = sim_unbalanced();
  check_in_step(why == NULL, "after the closes, %s", why ? why : "");
}

/* ---- The accessors ------------------------------------------------------------------------ */

static void accessor(const struct Accessor *a, int argument) {
  struct AccessorOutputs o;
  int status = UNSET_STATUS;
  int result = accessor_call(a, argument, argument, &status, &o);
  const char *name = exports[a->ordinal].name;
  const char *wrong = accessor_disallowed(a, argument, result, status, &o);
  check_in_step(wrong == NULL, "%s(%d) gave %d, status %d: %s", name, argument, result, status,
                wrong ? wrong : "");
  char call[64];
  if (a->setter) {
    snprintf(call, sizeof call, "%s(%d)", name, argument);
  } else {
    snprintf(call, sizeof call, "%s", name);
  }
  switch (a->setter ? VOLUME_SET : a->kind) {
    case TONE_GET:
    case MIDRANGE_GET:
      say("  %s -> %d, status %d, level %.9g", call, result, status, o.level);
      break;
    case EQ_RANGE:
      say("  %s -> %d, range %.9g %.9g %.9g", call, result, o.range[0], o.range[1], o.range[2]);
      break;
    case BOOST_DETAILS:
      say("  %s -> %d, status %d, range %d %d %d", call, result, status, o.details[0],
          o.details[1], o.details[2]);
      break;
    default:
      say("  %s -> %d, status %d", call, result, status);
      break;
  }
}

/* Every getter; or every setter with its own argument (setting 0 where `zero`). */
static void getters(const char *when) {
  set_step(when);
  say("%s: every getter", when);
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    if (!accessors[i].setter) accessor(&accessors[i], 0);
  }
}

static void setters(const char *when, int zero) {
  set_step(when);
  say("%s: every setter", when);
  for (int i = 0; i < ACCESSOR_COUNT; ++i) {
    if (accessors[i].setter) accessor(&accessors[i], zero ? 0 : accessors[i].argument);
  }
}

/* ---- Listing, opening and closing ---------------------------------------------------------- */

struct Endpoint {
  char name[NAME_SIZE];
  char id[TAVIN_NAME_BUFFER_SIZE];
};

struct Listing {
  struct Endpoint play[MAX_ENDPOINTS];
  struct Endpoint rec[MAX_ENDPOINTS];
  int play_count;
  int rec_count;
};

static int name_has(const char *name, const char *word) {
  char lower[NAME_SIZE];
  size_t i = 0;
  for (; name[i] != '\0' && i + 1 < sizeof lower; ++i) lower[i] = (char)tolower((unsigned char)name[i]);
  lower[i] = '\0';
  return strstr(lower, word) != NULL;
}

/* The endpoint counts of a session without injected failures; under one, a count query may
 * fail and read as 0 while the listing still answers. */
static int injecting;
static int known_counts[2] = {-1, -1};

static void list(struct Listing *l) {
  set_step("listing");
  int counts[2] = {UNTOUCHED_INT, UNTOUCHED_INT};
  int results[2];
  results[0] = CALL(GetNumberPlayDevices, &counts[0]);
  results[1] = CALL(GetNumberRecordDevices, &counts[1]);
  say("GetNumberPlayDevices -> %d, count %d", results[0], counts[0]);
  say("GetNumberRecordDevices -> %d, count %d", results[1], counts[1]);
  for (int side = 0; side < 2; ++side) {
    const int render = side == 0;
    int r = results[side];
    int count = counts[side];
    check_in_step(r == 0 || r == 1, "a count query returned %d", r);
    if (r != 0 || count < 0) count = 0;
    if (count > MAX_ENDPOINTS) count = MAX_ENDPOINTS;
    if (!injecting) known_counts[side] = count;
    struct Endpoint *list = render ? l->play : l->rec;
    int listed = 0;
    for (int i = 0; i <= count; ++i) {
      struct Endpoint e;
      memset(&e, 0, sizeof e);
      r = render ? CALL(GetPlayBackDevice, (unsigned)i, e.name, e.id)
                 : CALL(GetRecordDevice, (unsigned)i, e.name, e.id);
      say("%s(%d) -> %d, \"%s\", \"%s\"", render ? "GetPlayBackDevice" : "GetRecordDevice", i,
          r, e.name, e.id);
      /* Past the end, playback answers -1 and recording the number of endpoints. */
      check_in_step(r == 0 || r == -1 || (!render && r == known_counts[side]), "index %d gave %d",
                    i, r);
      if (i == count && !injecting) {
        check_in_step(render ? r == -1 : r == count, "past the end gave %d", r);
      }
      if (i < count && r == 0) list[listed++] = e;
    }
    if (render) {
      l->play_count = listed;
    } else {
      l->rec_count = listed;
    }
  }
}

static void device_names(void) {
  char names[3][TAVIN_NAME_BUFFER_SIZE];
  memset(names, 0, sizeof names);
  CALL_VOID(GetDeviceNames, names[0], names[1], names[2]);
  say("GetDeviceNames -> \"%s\", \"%s\", \"%s\"", names[0], names[1], names[2]);
}

static void open_sound_card(const char *playback, const char *mic, const char *line) {
  set_step("opening");
  int code = CALL(OpenSoundCard, playback, mic, line);
  check_in_step(code >= 0 && code <= 7, "OpenSoundCard gave %d", code);
  say("OpenSoundCard(\"%s\", \"%s\", \"%s\") -> %d", playback, mic, line, code);
  device_names();
}

/* The last 13 characters of an identifier, in upper case: a part of it, found in any case. */
static void upper_tail(char *out, const char *id) {
  size_t length = strlen(id);
  const char *tail = length > 13 ? id + length - 13 : id;
  size_t i = 0;
  for (; tail[i] != '\0'; ++i) out[i] = (char)toupper((unsigned char)tail[i]);
  out[i] = '\0';
}

static void session(void) {
  struct Listing l;
  memset(&l, 0, sizeof l);
  list(&l);
  /* The picks a host would make from the listing: the first playback endpoint, the last as the
   * virtual device, each recording endpoint named for a microphone in turn, and the line input
   * (named so, else the last recording endpoint). */
  const char *playback = l.play_count > 0 ? l.play[0].id : "";
  const char *virtual_device = l.play_count > 0 ? l.play[l.play_count - 1].id : "";
  const char *line = l.rec_count > 0 ? l.rec[l.rec_count - 1].id : "";
  for (int i = 0; i < l.rec_count; ++i) {
    if (name_has(l.rec[i].name, "line")) {
      line = l.rec[i].id;
      break;
    }
  }

  int opened = 0;
  for (int i = 0; i < l.rec_count; ++i) {
    if (!name_has(l.rec[i].name, "mic")) continue;
    open_sound_card(playback, l.rec[i].id, line);
    if (!opened++) {
      int code = CALL(OpenVirtual_1, virtual_device);
      check_in_step(code == 0 || code == 1, "OpenVirtual_1 gave %d", code);
      say("OpenVirtual_1(\"%s\") -> %d", virtual_device, code);
    }
    getters("opened");
    setters("opened", 0);
    getters("after the setters");
  }
  if (opened == 0) open_sound_card(playback, "", line);

  char texts[3][16];
  upper_tail(texts[0], playback);
  upper_tail(texts[1], l.rec_count > 0 ? l.rec[0].id : "");
  upper_tail(texts[2], line);
  open_sound_card(texts[0], texts[1], texts[2]);
  getters("opened by parts of identifiers");

  set_step("default devices");
  int code = CALL(OpenDefaultDevices);
  check_in_step(code == 0 || code == 1, "OpenDefaultDevices gave %d", code);
  say("OpenDefaultDevices -> %d", code);
  device_names();
  getters("default devices");
  setters("default devices", 1);
  getters("after setting 0");

  set_step("closing");
  code = CALL(CloseSoundCard, 1);
  check_in_step(code == 0, "CloseSoundCard(1) gave %d", code);
  say("CloseSoundCard(1) -> %d", code);
  getters("closed");
  code = CALL(CloseVirtual_1);
  check_in_step(code == 0, "CloseVirtual_1 gave %d", code);
  say("CloseVirtual_1 -> %d", code);
}

/* The card as it stands, without the accounting that ends the snapshot. */
static void say_card(void) {
  const char *snapshot = sim.Snapshot();
  const char *accounting = strstr(snapshot, ",\n  \"accounting\"");
  int length = accounting != NULL ? (int)(accounting - snapshot) : (int)strlen(snapshot);
  say("the card afterwards:");
  /* One say per line, so that the transcripts compare line by line. */
  const char *line = snapshot;
  while (line < snapshot + length) {
    const char *end = memchr(line, '\n', (size_t)(snapshot + length - line));
    if (end == NULL) end = snapshot + length;
    say("%.*s", (int)(end - line), line);
    line = end + 1;
  }
}

/* ---- Loading the card --------------------------------------------------------------------- */

static const char *card_file;

static int write_file(const char *path, const char *text) {
  FILE *file = fopen(path, "wb");
  int ok = file != NULL && fputs(text, file) >= 0;
  if (file != NULL && fclose(file) != 0) ok = 0;
  if (!ok) fail("cannot write %s", path);
  return ok;
}

static int load_card(void) {
  if (card_file == NULL) return 1;
  if (sim.LoadFile(card_file) == 0) return 1;
  fail("the card %s is refused: %s", card_file, sim.LastError());
  return 0;
}

/* ---- The failure sweep -------------------------------------------------------------------- */

static long long calls_now(void) {
  long long calls = -1;
  sim_accounting("calls", &calls);
  return calls;
}

static void sweep(const char *only) {
#if defined(_WIN32)
  /* The host keeps COM initialised on its thread for the whole sweep, as a host with a window
   * does: the runtime then keeps its apartment between the library's calls instead of making
   * and ending one in each, which under Wine costs most of a session's time. The sessions
   * compared with the Linux transcripts run without. */
  const HRESULT com = CoInitialize(NULL);
#endif
  /* Each sweep starts from a freshly loaded card: the reference card unless one was named. */
  if (card_file == NULL) sim.LoadDefault();
  load_card();
  quiet = 1;
  session();
  long long calls = calls_now();
  check_balanced();
  static const int kResults[] = {(int)0x80004005, (int)0x80070001, 1};
  static const char *const kNames[] = {"E_FAIL", "0x80070001", "S_FALSE"};
  const int given = only != NULL ? (int)strtoul(only, NULL, 16) : 0;
  int injected = 0;
  for (size_t r = 0; r < COUNT(kResults); ++r) {
    if (only != NULL && kResults[r] != given) continue;
    for (long long k = 1; k <= calls; ++k) {
      if (card_file == NULL) sim.LoadDefault();
      load_card();
      sim.FailNthCall((unsigned)k, kResults[r]);
      injecting = 1;
      char when[96];
      snprintf(when, sizeof when, "call %lld of %lld failing with %s", k, calls, kNames[r]);
      set_step(when);
      int before = failures();
      session();
      injecting = 0;
      check_balanced();
      ++injected;
      if (failures() != before && showing_failures()) {
        printf("       (the session with %s)\n", when);
      }
    }
  }
  quiet = 0;
#if defined(_WIN32)
  if (SUCCEEDED(com)) CoUninitialize();
#endif
  check_in_step(injected > 0, "the sweep injected no failure (an unknown HRESULT %s?)",
                only ? only : "");
  printf(
      "sweep: a session of %lld counted calls, each failed in turn with %s: %d sessions, %d "
      "failed checks\n",
      calls, only != NULL ? only : "E_FAIL, 0x80070001 and S_FALSE", injected, failures());
}

/* ---- Comparison with the other build's transcript ----------------------------------------- */

static char *read_file(const char *path) {
  FILE *file = fopen(path, "rb");
  if (file == NULL) return NULL;
  size_t size = 0, capacity = 1 << 16;
  char *text = malloc(capacity);
  size_t n;
  while (text != NULL && (n = fread(text + size, 1, capacity - size - 1, file)) > 0) {
    size += n;
    if (size + 1 == capacity) {
      char *grown = realloc(text, capacity *= 2);
      if (grown == NULL) free(text);
      text = grown;
    }
  }
  fclose(file);
  if (text != NULL) text[size] = '\0';
  return text;
}

/* The next line of `*text` (without its end, a carriage return included), or NULL at the end. */
static const char *next_line(const char **text, int *length) {
  if (**text == '\0') return NULL;
  const char *line = *text;
  const char *end = strchr(line, '\n');
  if (end == NULL) end = line + strlen(line);
  *text = *end == '\n' ? end + 1 : end;
  *length = (int)(end - line);
  if (*length > 0 && line[*length - 1] == '\r') --*length;
  return line;
}

static void compare(const char *expected_path) {
  char *expected = read_file(expected_path);
  if (expected == NULL) {
    fail("cannot read the transcript %s", expected_path);
    return;
  }
  const char *a = expected;
  const char *b = transcript != NULL ? transcript : "";
  int line = 0, differences = 0, la = 0, lb = 0;
  for (;;) {
    const char *x = next_line(&a, &la);
    const char *y = next_line(&b, &lb);
    if (x == NULL && y == NULL) break;
    ++line;
    if (x != NULL && y != NULL && la == lb && memcmp(x, y, (size_t)la) == 0) continue;
    if (++differences <= 20) {
      printf("line %d differs:\n  other build: %.*s\n  this build:  %.*s\n", line, x ? la : 5,
             x ? x : "(end)", y ? lb : 5, y ? y : "(end)");
    }
  }
  ++line;
  check(differences == 0, "%d of the transcript's %d lines differ from %s", differences, line - 1,
        expected_path);
  free(expected);
}

/* ---- Loading the libraries ---------------------------------------------------------------- */

static int load_libraries(const char *sound_path, const char *sim_path) {
  void *sound = module_open(sound_path);
  if (sound == NULL) {
    printf("FAIL - cannot load %s\n", sound_path);
    return 0;
  }
  for (int ordinal = 1; ordinal <= EXPORT_COUNT; ++ordinal) {
    exports[ordinal].address = module_symbol(sound, exports[ordinal].name);
    if (exports[ordinal].address == NULL) {
      printf("FAIL - %s has no export %s\n", sound_path, exports[ordinal].name);
      return 0;
    }
  }
  return sim_load(sim_path);
}

int main(int argc, char **argv) {
  setvbuf(stdout, NULL, _IONBF, 0);
  const char *expect = NULL;
  const char *write = NULL;
  const char *libraries[2] = {NULL, NULL};
  int libraries_given = 0;
  int sweeping = 0;
  const char *sweep_code = NULL;
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--card") == 0 && i + 1 < argc) {
      card_file = argv[++i];
    } else if (strcmp(argv[i], "--expect") == 0 && i + 1 < argc) {
      expect = argv[++i];
    } else if (strcmp(argv[i], "--transcript") == 0 && i + 1 < argc) {
      write = argv[++i];
    } else if (strcmp(argv[i], "--sweep") == 0) {
      sweeping = 1;
      if (i + 1 < argc && strncmp(argv[i + 1], "0x", 2) == 0) sweep_code = argv[++i];
    } else if (libraries_given < 2) {
      libraries[libraries_given++] = argv[i];
    } else {
      printf("usage: sim_session [--card FILE] [--transcript OUT | --expect TRANSCRIPT | "
             "--sweep [HRESULT]] [SOUND_LIBRARY [SIM_LIBRARY]]\n");
      return 2;
    }
  }
#if defined(_WIN32)
  if (libraries[0] == NULL) libraries[0] = "TavinSound.dll";
#endif
  if (libraries[0] == NULL || !load_libraries(libraries[0], libraries[1])) {
    fail("the libraries are not loaded");
    return finish();
  }

  if (sweeping) {
    sweep(sweep_code);
  } else if (load_card()) {
    session();
    set_step("after the closes");
    check_balanced();
    say_card();
    const char *text = transcript != NULL ? transcript : "";
    if (expect != NULL) {
      compare(expect);
    } else if (write != NULL) {
      write_file(write, text);
    } else {
      fputs(text, stdout);
    }
  }
  return finish();
}
