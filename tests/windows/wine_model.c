/* The model of wine_model.h. */
#include "wine_model.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include "harness.h"

#define UNKNOWN INT_MIN /* a mute state or percentage the model does not know */

static const struct Endpoint *play;
static const struct Endpoint *rec;
static int play_count;
static int rec_count;

static struct {
  int open;                      /* deviceOpen */
  int master, mic, line, virt;   /* endpoint-volume slots held */
  int playback_named;            /* playbackDeviceName holds the first playback name */
  int master_mute, virtual_mute; /* last state set through the slot, or UNKNOWN */
  int mic_percent, line_percent; /* last percentage set through the slot, or UNKNOWN */
} model;

/* Master and virtual device are the same endpoint, microphone and line the same capture
 * endpoint: whether a state set through one slot shows through the other is the platform's
 * business, so a write through one forgets what is known of the other. */

void model_start(const struct Endpoint *play_list, int plays, const struct Endpoint *rec_list,
                 int recs) {
  play = play_list;
  play_count = plays;
  rec = rec_list;
  rec_count = recs;
  memset(&model, 0, sizeof model);
  model.master_mute = model.virtual_mute = model.mic_percent = model.line_percent = UNKNOWN;
}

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

/* The status every sound-card accessor reports before it reaches the platform, or -1 when it
 * reaches it. */
static int card_gate(int slot) {
  if (!model.open) return TAVIN_STATUS_NOT_OPEN;
  if (!slot) return TAVIN_STATUS_NO_CONTROL;
  return -1;
}

/* A status and result against the exact expectation: `expected_status` -1 allows 0 or 1 (a
 * mute whose state the model does not know may be unchanged, S_FALSE). */
static const char *compare(int status, int result, int expected_status, int expected_result) {
  if (expected_status == -1 ? status > 1 : status != expected_status) {
    return problem("status %d, expected %d", status, expected_status);
  }
  if (result != expected_result) return problem("result %d, expected %d", result, expected_result);
  return NULL;
}

/* ---- The accessors ------------------------------------------------------------------------ */

/* A control found in the device topology: the scans never fill its slot here. */
static const char *topology_accessor(const struct Accessor *a, int result, int status,
                                     const struct AccessorOutputs *out) {
  int expected = model.open ? TAVIN_STATUS_NO_CONTROL : TAVIN_STATUS_NOT_OPEN;
  switch (a->kind) {
    case BOOST_DETAILS:
      if (out->details[0] != UNTOUCHED_INT || out->details[1] != UNTOUCHED_INT ||
          out->details[2] != UNTOUCHED_INT) {
        return problem("wrote its range (%d, %d, %d) with status %d", out->details[0],
                       out->details[1], out->details[2], status);
      }
      break;
    case TONE_GET:
    case MIDRANGE_GET:
      if (out->level != 0.0) return problem("level %g left, expected 0.0", out->level);
      break;
    case EQ_RANGE:
      if (out->range[0] != 0.0 || out->range[1] != 0.0 || out->range[2] != 0.0) {
        return problem("range (%g, %g, %g), expected zeros", out->range[0], out->range[1],
                       out->range[2]);
      }
      break;
    default:
      break;
  }
  return compare(status, result, expected, accessor_result_without_control(a, expected));
}

/* The master volume: its level goes through channels (E_NOTIMPL), its mute works; the setter
 * hands over the low byte of the state. */
static const char *master(const struct Accessor *a, int argument, int result, int status) {
  int gate = card_gate(model.master);
  if (gate != -1) return compare(status, result, gate, 0);
  switch (a->kind) {
    case VOLUME_GET: return compare(status, result, TAVIN_STATUS_FAILED, 0);
    case VOLUME_SET: return compare(status, result, TAVIN_STATUS_FAILED, argument);
    case SWITCH_GET:
      if (model.master_mute == UNKNOWN) return compare(status, 0, TAVIN_STATUS_OK, 0);
      return compare(status, result, TAVIN_STATUS_OK, model.master_mute);
    default: { /* an unchanged state is reported as status 1 */
      int expected = model.master_mute == UNKNOWN ? -1 : (argument & 0xFF) == model.master_mute;
      const char *wrong = compare(status, result, expected, 0);
      model.master_mute = argument & 0xFF;
      model.virtual_mute = UNKNOWN;
      return wrong;
    }
  }
}

/* The virtual device: the same, without the closed card's status; the whole state is handed
 * over. */
static const char *virtual_device(const struct Accessor *a, int argument, int result,
                                  int status) {
  if (!model.virt) return compare(status, result, TAVIN_STATUS_NO_CONTROL, 0);
  switch (a->kind) {
    case VOLUME_GET: return compare(status, result, TAVIN_STATUS_FAILED, 0);
    case VOLUME_SET: return compare(status, result, TAVIN_STATUS_FAILED, argument);
    case SWITCH_GET:
      if (model.virtual_mute == UNKNOWN) return compare(status, 0, TAVIN_STATUS_OK, 0);
      return compare(status, result, TAVIN_STATUS_OK, model.virtual_mute);
    default: {
      int expected = model.virtual_mute == UNKNOWN ? -1 : argument == model.virtual_mute;
      const char *wrong = compare(status, result, expected, 0);
      model.virtual_mute = argument;
      model.master_mute = UNKNOWN;
      return wrong;
    }
  }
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

/* The microphone and line recording volumes: the endpoint's master level (-100..0 dB). */
static const char *recording(const struct Accessor *a, int argument, int result, int status) {
  int line = a->slot == SLOT_lineEndpointVolume;
  int gate = card_gate(line ? model.line : model.mic);
  if (gate != -1) return compare(status, result, gate, 0);
  if (a->kind == VOLUME_GET) {
    const char *wrong = compare(status, 0, TAVIN_STATUS_OK, 0);
    return wrong ? wrong
                 : recording_read(result, line ? model.line_percent : model.mic_percent, line);
  }
  /* Above 100 percent the level is refused. Either way the percentage comes back. */
  int refused = argument > 100;
  const char *wrong =
      compare(status, result, refused ? TAVIN_STATUS_FAILED : TAVIN_STATUS_OK, argument);
  if (!refused) {
    model.line_percent = line ? argument : UNKNOWN;
    model.mic_percent = line ? UNKNOWN : argument;
  }
  return wrong;
}

const char *model_accessor(const struct Accessor *a, int argument, int result, int status,
                           const struct AccessorOutputs *out) {
  if (!a->endpoint_volume) return topology_accessor(a, result, status, out);
  switch (a->slot) {
    case SLOT_masterEndpointVolume: return master(a, argument, result, status);
    case SLOT_virtualEndpointVolume: return virtual_device(a, argument, result, status);
    case SLOT_micEndpointVolume:
    case SLOT_lineEndpointVolume: return recording(a, argument, result, status);
    default: return problem("an endpoint volume this model does not know");
  }
}

/* ---- Opening and closing ------------------------------------------------------------------ */

const char *model_open_sound_card(const char *const texts[3], int code) {
  /* Every attempted scan fails (no topology): the code is the exclusive-or of 1, 3 and 6 over
   * the texts that are not empty. Each found endpoint's volume is activated into its slot;
   * every other slot was emptied first. */
  int expected = (texts[0][0] ? 1 : 0) ^ (texts[1][0] ? 3 : 0) ^ (texts[2][0] ? 6 : 0);
  model.master = texts[0][0] && found(texts[0], 1);
  model.mic = texts[1][0] && found(texts[1], 0);
  model.line = texts[2][0] && found(texts[2], 0);
  model.open |= model.master || model.mic || model.line;
  model.master_mute = model.mic_percent = model.line_percent = UNKNOWN;
  return code == expected ? NULL : problem("code %d, expected %d", code, expected);
}

const char *model_open_default_devices(int result) {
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
  int expected = rec_count > 0 ? 0 : 1;
  return result == expected ? NULL : problem("result %d, expected %d", result, expected);
}

const char *model_open_virtual(const char *text, int result) {
  /* Found or not, no topology comes with it: 1. The slot holds the endpoint volume when the
   * lookup found a playback endpoint, which also marks the card open. */
  model.virt = found(text, 1);
  model.open |= model.virt;
  model.virtual_mute = UNKNOWN;
  return result == 1 ? NULL : problem("result %d, expected 1", result);
}

void model_close_virtual(void) { model.virt = 0; }

void model_close_sound_card(int restore) {
  /* A restore writes the saved mute back through the master slot. */
  if (model.open && (restore & 0xFF) != 0 && model.master) model.virtual_mute = UNKNOWN;
  model.open = model.master = model.mic = model.line = model.playback_named = 0;
}

const char *model_device_names(const char *const names[3], const int written[3]) {
  /* Only OpenDefaultDevices names a device here (the playback one, whatever its scan did). */
  if (model.playback_named) {
    if (!written[0] || strcmp(names[0], play[0].name) != 0) {
      return problem("playback name is not \"%s\"", play[0].name);
    }
  } else if (written[0]) {
    return problem("wrote a playback name with none stored");
  }
  if (written[1] || written[2]) {
    return problem("wrote a line or microphone name, although no scan succeeded");
  }
  return NULL;
}
