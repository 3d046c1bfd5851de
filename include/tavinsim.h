/* The simulated sound system's C interface: load a card, read it back, inject failures, make
 * devices come and go. Every function, and every platform call, may come from any thread: the
 * simulator runs each one under one lock.
 * Exported by libtavinsim on Linux, where it is the audio platform of TavinSound, and by
 * tavinsim.dll on Windows (C calling convention, undecorated names), where a host that loads
 * the same tavinsim.dll as the COM runtime drives the same simulated system. */
#ifndef TAVINSIM_H
#define TAVINSIM_H

#if defined(TAVINSIM_BUILDING) && !defined(_WIN32)
#define TAVINSIM_C_API __attribute__((visibility("default")))
#else
#define TAVINSIM_C_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Replaces the whole sound system with the card described by a JSON document.
 * 0: loaded. 1: rejected; nothing changed and TavinSim_LastError says why in one line. */
TAVINSIM_C_API int TavinSim_Load(const char *cardJson);

/* As TavinSim_Load, reading the document from a file. */
TAVINSIM_C_API int TavinSim_LoadFile(const char *path);

/* Loads the built-in reference card (the card the system holds before any load). */
TAVINSIM_C_API void TavinSim_LoadDefault(void);

/* The card as it stands now, in the card format, plus a top-level "accounting" object.
 * Valid until the next call of TavinSim_Snapshot or TavinSim_LastError. */
TAVINSIM_C_API const char *TavinSim_Snapshot(void);

/* Why the last load or event was rejected (one line of at most 300 bytes), or "" when it was
 * not. Valid as TavinSim_Snapshot's result. */
TAVINSIM_C_API const char *TavinSim_LastError(void);

/* The n-th counted platform call from now fails once with hresult; n = 0 turns it off. */
TAVINSIM_C_API void TavinSim_FailNthCall(unsigned n, int hresult);

/* Starts (on != 0: from an empty record) or stops (keeping the record) recording the counted
 * calls made on the card's objects. An accepted load empties the record. */
TAVINSIM_C_API void TavinSim_RecordCalls(int on);

/* The calls recorded, in order, as a JSON document: {"calls": [{"object", "id", "detail",
 * "call", "arg"}, ...], "unrecorded": N} (see the card format's notes on the call record).
 * Valid as TavinSim_Snapshot's result. */
TAVINSIM_C_API const char *TavinSim_CallRecord(void);
/* Changes an endpoint's state as plugging or unplugging a jack, or disabling a device, does.
 * state: "active", "disabled", "notpresent" or "unplugged". Objects obtained through the
 * endpoint before answer 0x88890004 (AUDCLNT_E_DEVICE_INVALIDATED) from then on; a host
 * opens it again. 0: done. 1: unknown endpoint or state; nothing changed and
 * TavinSim_LastError says why. Not a counted call. */
TAVINSIM_C_API int TavinSim_SetEndpointState(const char *endpointId, const char *state);

/* Removes an adapter as unplugging a USB sound device does: its connectors, parts and controls
 * answer 0x88890004, the endpoints connected to it become "notpresent". 0: done. 1: no such
 * adapter; nothing changed and TavinSim_LastError says why. Not a counted call. */
TAVINSIM_C_API int TavinSim_RemoveAdapter(const char *adapterName);

#ifdef __cplusplus
}
#endif

#endif /* TAVINSIM_H */
