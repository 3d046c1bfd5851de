/* A model of TavinSound's state on the audio system of a Wine prefix, and the results it
 * predicts for the calls of the soak (wine_soak.c) there.
 *
 * The platform (the one wine_host.exe describes): a null sound device, so endpoint volumes whose
 * master level and mute work (range -100..0 dB, S_FALSE for a mute that does not change) but
 * whose channel calls answer E_NOTIMPL, and no device topology, so every scan fails after its
 * endpoint volume has been activated into its slot; the default endpoints are the first
 * listed. The model follows deviceOpen, the four endpoint-volume slots and the playback name,
 * and the last mute state and recording percentage set through a slot. It predicts every
 * status exactly but one: a mute setter whose slot's state it does not know may report 0 or 1
 * (unchanged).
 *
 * Each model_ function takes one call the soak made, with what it was given and what it gave,
 * brings the model up to date, and returns NULL when the call gave what the model predicts,
 * else what is wrong (harness.h's problem()). What the interface allows on any platform is the
 * soak's to check (accessors.h). */
#ifndef TAVIN_WINE_MODEL_H
#define TAVIN_WINE_MODEL_H

#include <tavinsound.h>

#include "accessors.h"

struct Endpoint {
  char name[1024];
  char id[TAVIN_NAME_BUFFER_SIZE];
};

/* The endpoints as listed before the run; the model starts with nothing open. */
void model_start(const struct Endpoint *play, int play_count, const struct Endpoint *rec,
                 int rec_count);

const char *model_accessor(const struct Accessor *a, int argument, int result, int status,
                           const struct AccessorOutputs *out);
const char *model_open_sound_card(const char *const texts[3], int code);
const char *model_open_default_devices(int result);
const char *model_open_virtual(const char *text, int result);
void model_close_virtual(void);
void model_close_sound_card(int restore);
/* GetDeviceNames: which of the three buffers were written, each then a terminated text. */
const char *model_device_names(const char *const names[3], const int written[3]);

#endif
