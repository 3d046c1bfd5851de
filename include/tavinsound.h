/* TavinSound: one flat interface over the sound card's mixer.
 *
 * A host lists the active endpoints, opens one playback, one microphone and one line-input
 * device (each picked by a text found in the endpoint identifier, letter case ignored, or the
 * system defaults), then reads and sets volumes in percent, tone and boost levels in decibels,
 * and switches. Every accessor writes a status code (TAVIN_STATUS_*) through its status
 * pointer; the result alone does not tell success from failure. Calls are not thread-safe:
 * the host makes one call at a time. Close the sound card and the virtual device before
 * unloading the library: unloading releases nothing.
 *
 * On 32-bit Windows every function is __stdcall and exported undecorated, with the ordinal
 * given in front of its declaration. */
#ifndef TAVINSOUND_H
#define TAVINSOUND_H

#if defined(_WIN32) && !defined(_WIN64)
#define TAVINSOUND_CALL __stdcall
#else
#define TAVINSOUND_CALL
#endif

#if !defined(_WIN32) && defined(TAVINSOUND_BUILDING)
#define TAVINSOUND_EXPORT __attribute__((visibility("default")))
#else
#define TAVINSOUND_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Status codes written by the accessors (and returned by GetEQRange). */
#define TAVIN_STATUS_OK 0         /* the platform call on the control succeeded */
#define TAVIN_STATUS_NO_CONTROL 1 /* the control was not found when its device was opened */
#define TAVIN_STATUS_FAILED 2     /* the platform call on the control failed */
#define TAVIN_STATUS_NOT_OPEN 3   /* no device has been found since load or the last close */

/* Name and identifier buffers passed to the library hold at least this many bytes. */
#define TAVIN_NAME_BUFFER_SIZE 255

/*  1 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMasterVolume(int *status);
/*  2 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMasterVolume(int percent, int *status);
/*  3 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMasterMute(int *status);
/*  4 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMasterMute(int mute, int *status);
/*  5 Opens each device whose text is not empty. 0: all opened; else the exclusive-or of
 *    1 (playback failed), 3 (microphone failed), 6 (line input failed). */
/*  5 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL OpenSoundCard(const char *playbackText,
                                                            const char *micText,
                                                            const char *lineText);
/*  6 Closes the sound card; when the low byte of restore is non-zero, first writes back
 *    every setting saved at open. Always 0. */
/*  6 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL CloseSoundCard(int restore);
/*  7 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetLinePlayBack(int percent, int *status);
/*  8 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetLinePlayBackMute(int mute, int *status);
/*  9 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetLinePlayBackMute(int *status);
/* 10 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMicPlayBack(int percent, int *status);
/* 11 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMicPlayBackMute(int mute, int *status);
/* 12 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicPlayBackMute(int *status);
/* 13 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMicBoost(int on, int *status);
/* 14 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicBoost(int *status);
/* 15 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetNoMonitor(int *status);
/* 16 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetNoMonitor(int on, int *status);
/* 17 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetLinePlayBack(int *status);
/* 18 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicPlayBack(int *status);
/* 19 Range of the tone controls in dB. Returns a status code: 0, 1 or 3. */
/* 19 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetEQRange(double *minimum, double *maximum,
                                                         double *step);
/* 20 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetBass(double level, int *status);
/* 21 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetBass(double *level, int *status);
/* 22 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetTreble(double level, int *status);
/* 23 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetTreble(double *level, int *status);
/* 24 Returns 1 on every path; only the status tells success. */
/* 24 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMidRange(double level, int *status);
/* 25 Returns 1 on every path; only the status tells success. */
/* 25 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMidRange(double *level, int *status);
/* 26 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicRecordVolume(int *status);
/* 27 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMicRecordVolume(int percent, int *status);
/* 28 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetLineRecordVolume(int *status);
/* 29 Percentage 0 is written as 1 (the range maximum - 40 dB). */
/* 29 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetLineRecordVolume(int percent, int *status);
/* 30 Opens the default playback endpoint, and the default capture endpoint as microphone
 *    (when its name holds "MIC") or line input. 1: no capture endpoint found; else 0. */
/* 30 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL OpenDefaultDevices(void);
/* 31 Copies the opened devices' names; a buffer whose device has no name is not written. */
/* 31 */ TAVINSOUND_EXPORT void TAVINSOUND_CALL GetDeviceNames(char *playbackName, char *lineName,
                                                             char *micName);
/* 32 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetNumberPlayDevices(int *count);
/* 33 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetNumberRecordDevices(int *count);
/* 34 Writes the friendly name and the identifier, each at most 254 bytes and a terminator
 *    (255-byte buffers; a longer text is cut at a character boundary of the code page, and a
 *    cut identifier still finds its endpoint). 0, or -1 when the index is out of range. */
/* 34 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetPlayBackDevice(unsigned int index, char *name,
                                                               char *identifier);
/* 35 As GetPlayBackDevice; an index out of range returns the number of capture endpoints
 *    (or -1 when there are none). */
/* 35 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetRecordDevice(unsigned int index, char *name,
                                                             char *identifier);
/* 36 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL OpenVirtual_1(const char *text);
/* 37 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL CloseVirtual_1(void);
/* 38 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetVirtualVolume(int *status);
/* 39 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetVirtualVolume(int percent, int *status);
/* 40 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetVirtualMute(int mute, int *status);
/* 41 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetVirtualMute(int *status);
/* 42 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicSliderBoost(int *status);
/* 43 The status pointer comes first here. */
/* 43 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL GetMicSliderDetails(int *status, int *minimum,
                                                                 int *maximum, int *step);
/* 44 */ TAVINSOUND_EXPORT int TAVINSOUND_CALL SetMicSliderBoost(int level, int *status);

#ifdef __cplusplus
}
#endif

#endif /* TAVINSOUND_H */
