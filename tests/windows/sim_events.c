/* Devices that come and go, and threads, on tavinsim.dll under Wine, in a prefix where it is
 * registered as the device enumerator's server, on the built-in reference card:
 *
 *   sim_events.exe
 *
 * A host reaches the simulated endpoints through the real COM runtime and makes the events
 * with TavinSim_SetEndpointState and TavinSim_RemoveAdapter of the registered DLL: enumeration
 * and the default endpoint follow the states; what was obtained through an endpoint before it
 * left "active" answers 0x88890004 but for AddRef, Release, QueryInterface, GetId and GetState
 * (the new state), its references still counted; plugged back, new objects work with the
 * levels kept and the old stay gone; a removed adapter takes its parts, controls and endpoints
 * with it and leaves the snapshot; calls on gone objects are counted; refused events change
 * nothing and say why; a thread listing endpoints beside one making events leaves the
 * accounting balanced; load reasons stay within 300 bytes. One line per check; the last line
 * is "N passed, N failed"; the exit code is 1 on any failure. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <windows.h>
#include <objbase.h>

#include <initguid.h>
#include <mmdeviceapi.h>
#include <devicetopology.h>
#include <endpointvolume.h>
#include <functiondiscoverykeys_devpkey.h>

#include "harness.h"
#include "sim_host.h"

/* Compared exactly with what calls on objects of a gone endpoint or adapter answer. */
#define GONE ((HRESULT)0x88890004L)
/* What GetDefaultAudioEndpoint must answer when default_is is given a null id. */
#define NOT_FOUND ((HRESULT)0x80070490L)

/* Endpoints of the built-in reference card: the narrow forms go to the simulator's C interface,
   the wide ones to the COM enumerator. */
static const char kSpeakers[] = "{0.0.0.00000000}.{72b63504-7dba-4276-8d2e-17b435c58f90}";
static const char kHeadphones[] = "{0.0.0.00000000}.{9114aa4a-02f1-4704-8f79-55af089a6e9d}";
static const WCHAR kHeadphonesWide[] = L"{0.0.0.00000000}.{9114aa4a-02f1-4704-8f79-55af089a6e9d}";
static const WCHAR kUsbMicWide[] = L"{0.0.1.00000000}.{2c5032ef-2f20-4f14-8f65-a29e85506d51}";

/* The accounting figure `name` of the snapshot, or -1 (null or missing). */
static long long accounting(const char *name) {
  /* The value counts only when sim_accounting answers 1. Otherwise the result is -1, so a check
     against 0 fails on a missing figure. */
  long long value = -1;
  return sim_accounting(name, &value) == 1 ? value : -1;
}

/* Releases only a non-null pointer and always nulls it, so a second RELEASE of the same variable
   does nothing. */
#define RELEASE(p)                         \
  do {                                     \
    if (p) (p)->lpVtbl->Release(p);        \
    (p) = NULL;                            \
  } while (0)

static IMMDeviceEnumerator *make_enumerator(void) {
  IMMDeviceEnumerator *enumerator = NULL;
  HRESULT hr = CoCreateInstance(&CLSID_MMDeviceEnumerator, NULL, CLSCTX_INPROC_SERVER,
                                &IID_IMMDeviceEnumerator, (void **)&enumerator);
  /* Any answer other than S_OK, even another success code, gives NULL. */
  return hr == S_OK ? enumerator : NULL;
}

static UINT active_count(IMMDeviceEnumerator *enumerator, EDataFlow flow) {
  IMMDeviceCollection *collection = NULL;
  /* A failed enumeration answers 999, so a count comparison sees a mismatch rather than a
     plausible 0. */
  UINT count = 999;
  if (enumerator->lpVtbl->EnumAudioEndpoints(enumerator, flow, DEVICE_STATE_ACTIVE,
                                             &collection) != S_OK) {
    return 999;
  }
  collection->lpVtbl->GetCount(collection, &count);
  RELEASE(collection);
  return count;
}

/* The default endpoint's identifier starts with `prefix` ("" for none: E_NOTFOUND). */
static int default_is(IMMDeviceEnumerator *enumerator, EDataFlow flow, const WCHAR *id) {
  IMMDevice *device = NULL;
  HRESULT hr = enumerator->lpVtbl->GetDefaultAudioEndpoint(enumerator, flow, eConsole, &device);
  /* A null id asks that there be no default: the call must answer NOT_FOUND and write no device. */
  if (id == NULL) return hr == NOT_FOUND && device == NULL;
  LPWSTR got = NULL;
  /* The match is equality of the whole identifier. The short-circuit keeps GetId from being called
     on a failed lookup. */
  int same = hr == S_OK && device->lpVtbl->GetId(device, &got) == S_OK && lstrcmpW(got, id) == 0;
  CoTaskMemFree(got);
  RELEASE(device);
  return same;
}

static void endpoint_events(IMMDeviceEnumerator *enumerator) {
  IMMDevice *device = NULL;
  IPropertyStore *store = NULL;
  IAudioEndpointVolume *volume = NULL;
  IDeviceTopology *topology = NULL;
  IConnector *connector = NULL;
  IConnector *adapter_side = NULL;
  /* Every object is obtained while the endpoint is active, so that each can be tried after it
     leaves that state. */
  enumerator->lpVtbl->GetDevice(enumerator, kHeadphonesWide, &device);
  if (device == NULL) {
    check(0, "the headphones are found");
    return;
  }
  device->lpVtbl->OpenPropertyStore(device, STGM_READ, &store);
  device->lpVtbl->Activate(device, &IID_IAudioEndpointVolume, CLSCTX_ALL, NULL, (void **)&volume);
  device->lpVtbl->Activate(device, &IID_IDeviceTopology, CLSCTX_ALL, NULL, (void **)&topology);
  if (topology) topology->lpVtbl->GetConnector(topology, 0, &connector);
  if (connector) connector->lpVtbl->GetConnectedTo(connector, &adapter_side);
  check(store && volume && topology && connector && adapter_side,
        "the headphones' device, property store, volume, topology and connectors");
  if (!(store && volume && topology && connector && adapter_side)) return;
  /* The level is set to -7 dB before unplugging, so that the plug-back can show it was kept. */
  volume->lpVtbl->SetMasterVolumeLevel(volume, -7.0f, NULL);
  const UINT render_before = active_count(enumerator, eRender);
  /* Taken once all objects are held, so the later comparison shows that leaving active neither
     released nor added references. */
  const long long refs = accounting("outstandingRefs");

  check(sim.SetEndpointState(kHeadphones, "unplugged") == 0 && sim.LastError()[0] == '\0',
        "TavinSim_SetEndpointState(headphones, \"unplugged\") answers 0");
  check(active_count(enumerator, eRender) == render_before - 1,
        "enumeration sees one active playback endpoint less");
  /* Each of the five calls on gone objects below must add one to this figure. */
  const long long calls = accounting("calls");
  /* The sentinels 1.5, 77, VT_EMPTY and NULL show that a call answering GONE wrote nothing to its
     out-argument. */
  float level = 1.5f;
  UINT count = 77;
  PROPVARIANT value;
  PropVariantInit(&value);
  IAudioEndpointVolume *again = NULL;
  IConnector *next = NULL;
  check(device->lpVtbl->Activate(device, &IID_IAudioEndpointVolume, CLSCTX_ALL, NULL,
                                 (void **)&again) == GONE && again == NULL,
        "the device answers 0x88890004 to Activate");
  check(store->lpVtbl->GetValue(store, &PKEY_Device_FriendlyName, &value) == GONE &&
            value.vt == VT_EMPTY,
        "its property store answers 0x88890004");
  check(volume->lpVtbl->GetMasterVolumeLevel(volume, &level) == GONE && level == 1.5f,
        "its endpoint volume answers 0x88890004 and writes nothing");
  check(topology->lpVtbl->GetConnectorCount(topology, &count) == GONE && count == 77,
        "its device topology answers 0x88890004");
  check(connector->lpVtbl->GetConnectedTo(connector, &next) == GONE && next == NULL,
        "its connector answers 0x88890004");
  /* Exactly the five calls above count: Activate, GetValue, GetMasterVolumeLevel,
     GetConnectorCount and GetConnectedTo. */
  check(accounting("calls") == calls + 5, "the calls on gone objects are counted calls");
  DWORD state = 0;
  LPWSTR id = NULL;
  IUnknown *unknown = NULL;
  check(device->lpVtbl->GetState(device, &state) == S_OK && state == DEVICE_STATE_UNPLUGGED,
        "GetState answers the new state");
  check(device->lpVtbl->GetId(device, &id) == S_OK && lstrcmpW(id, kHeadphonesWide) == 0,
        "GetId still answers");
  CoTaskMemFree(id);
  check(volume->lpVtbl->QueryInterface(volume, &IID_IUnknown, (void **)&unknown) == S_OK,
        "QueryInterface still answers");
  RELEASE(unknown);
  check(accounting("outstandingRefs") == refs, "references are counted as before");
  IPart *part = NULL;
  /* adapter_side belongs to the adapter's topology, not to the unplugged endpoint's, so it must
     keep answering. */
  adapter_side->lpVtbl->QueryInterface(adapter_side, &IID_IPart, (void **)&part);
  LPWSTR name = NULL;
  check(part && part->lpVtbl->GetName(part, &name) == S_OK,
        "the adapter's own connector stays valid");
  CoTaskMemFree(name);
  RELEASE(part);

  check(sim.SetEndpointState(kHeadphones, "active") == 0, "plugged back");
  IMMDevice *now = NULL;
  IAudioEndpointVolume *now_volume = NULL;
  enumerator->lpVtbl->GetDevice(enumerator, kHeadphonesWide, &now);
  if (now) {
    now->lpVtbl->Activate(now, &IID_IAudioEndpointVolume, CLSCTX_ALL, NULL,
                          (void **)&now_volume);
  }
  /* level is reset to 0, so a reading of -7 can only come from the new volume object. */
  level = 0;
  const HRESULT now_hr =
      now_volume ? now_volume->lpVtbl->GetMasterVolumeLevel(now_volume, &level) : E_FAIL;
  check(now_hr == S_OK && level == -7.0f, "a volume obtained after works, its level kept (%g dB)",
        (double)level);
  /* Plugging back revives no old object; only objects obtained afterwards work. */
  check(volume->lpVtbl->GetMasterVolumeLevel(volume, &level) == GONE,
        "the volume obtained before stays gone");
  check(device->lpVtbl->GetState(device, &state) == S_OK && state == DEVICE_STATE_ACTIVE,
        "the old device's GetState answers active again");
  RELEASE(now_volume);
  RELEASE(now);

  /* Defaults follow the active endpoints. */
  check(sim.SetEndpointState(kSpeakers, "disabled") == 0 &&
            default_is(enumerator, eRender, kHeadphonesWide),
        "with the speakers disabled the headphones are the default playback endpoint");
  /* The check expects that, with the speakers disabled and the headphones not present, no playback
     endpoint is active. */
  check(sim.SetEndpointState(kHeadphones, "notpresent") == 0 &&
            default_is(enumerator, eRender, NULL),
        "with no active playback endpoint, GetDefaultAudioEndpoint answers E_NOTFOUND");
  /* Both endpoints are made active again before the refused events and the later steps. */
  sim.SetEndpointState(kSpeakers, "active");
  sim.SetEndpointState(kHeadphones, "active");

  /* Refused events. */
  /* A reason stays valid until the next TavinSim_LastError or TavinSim_Snapshot: each is read
   * once, after its event. */
  const long long calls_now = accounting("calls");
  int result = sim.SetEndpointState("no such endpoint", "active");
  const char *why = sim.LastError();
  check(result == 1 && why[0] != '\0', "an unknown endpoint: 1, and why (%s)", why);
  /* The reason must quote the rejected state name. */
  result = sim.SetEndpointState(kHeadphones, "away");
  why = sim.LastError();
  check(result == 1 && strstr(why, "\"away\"") != NULL, "an unknown state: 1, and why (%s)", why);
  result = sim.RemoveAdapter("no such adapter");
  why = sim.LastError();
  check(result == 1 && why[0] != '\0', "an unknown adapter: 1, and why (%s)", why);
  /* Refused events must leave the calls figure where it was. */
  check(accounting("calls") == calls_now, "the events are not counted calls");

  /* Released in reverse order of acquisition; main's accounting check then expects no outstanding
     reference. */
  RELEASE(adapter_side);
  RELEASE(connector);
  RELEASE(topology);
  RELEASE(volume);
  RELEASE(store);
  RELEASE(device);
}

static void adapter_removed(IMMDeviceEnumerator *enumerator) {
  IMMDevice *mic = NULL;
  IDeviceTopology *topology = NULL;
  IConnector *connector = NULL;
  IConnector *jack = NULL;
  IPart *jack_part = NULL;
  IPartsList *list = NULL;
  IPart *boost = NULL;
  IAudioVolumeLevel *level = NULL;
  /* Walks from the microphone endpoint across its connector into the adapter's topology, down to
     the first part feeding the jack. Each step runs only if the previous one produced an object. */
  enumerator->lpVtbl->GetDevice(enumerator, kUsbMicWide, &mic);
  if (mic) mic->lpVtbl->Activate(mic, &IID_IDeviceTopology, CLSCTX_ALL, NULL, (void **)&topology);
  if (topology) topology->lpVtbl->GetConnector(topology, 0, &connector);
  if (connector) connector->lpVtbl->GetConnectedTo(connector, &jack);
  if (jack) jack->lpVtbl->QueryInterface(jack, &IID_IPart, (void **)&jack_part);
  if (jack_part) jack_part->lpVtbl->EnumPartsIncoming(jack_part, &list);
  if (list) list->lpVtbl->GetPart(list, 0, &boost);
  if (boost) {
    boost->lpVtbl->Activate(boost, CLSCTX_ALL, &IID_IAudioVolumeLevel, (void **)&level);
  }
  check(level != NULL, "the USB adapter's capture volume, reached from the microphone's endpoint");
  if (level != NULL) {
    check(sim.RemoveAdapter("USB Reference Mic") == 0, "TavinSim_RemoveAdapter answers 0");
    float dB = 1.5f;
    UINT count = 0;
    DWORD state = 0;
    check(level->lpVtbl->GetLevel(level, 0, &dB) == GONE && dB == 1.5f,
          "a control activated on its part answers 0x88890004");
    check(boost->lpVtbl->GetControlInterfaceCount(boost, &count) == GONE,
          "its part answers 0x88890004");
    /* state serves only as scratch space for the out-argument here; only the GONE answer is
       checked. */
    check(jack_part->lpVtbl->GetPartType(jack_part, (PartType *)&state) == GONE,
          "its connector answers 0x88890004");
    check(mic->lpVtbl->GetState(mic, &state) == S_OK && state == DEVICE_STATE_NOTPRESENT,
          "the endpoint connected to it is not present");
    check(strstr(sim.Snapshot(), "\"name\": \"USB Reference Mic\"") == NULL,
          "the snapshot leaves the adapter out");
    check(sim.RemoveAdapter("USB Reference Mic") == 1, "a second removal finds no such adapter");
  }
  RELEASE(level);
  RELEASE(boost);
  RELEASE(list);
  RELEASE(jack_part);
  RELEASE(jack);
  RELEASE(connector);
  RELEASE(topology);
  RELEASE(mic);
  /* Reloading the default card brings the removed adapter back for the threads and reasons steps. */
  sim.LoadDefault();
  check(strstr(sim.Snapshot(), "\"name\": \"USB Reference Mic\"") != NULL,
        "a load brings the adapter back");
}

/* ---- Threads -------------------------------------------------------------------------------- */

static volatile LONG stop_listing;
/* Shared with the lister thread. listed and listing_faults change only through Interlocked calls,
   and main sets stop_listing once. */
static volatile LONG listed;
static volatile LONG listing_faults;

static DWORD WINAPI list_endpoints(void *unused) {
  (void)unused;
  /* COM initialization is per thread, so the lister joins the multithreaded apartment itself. */
  CoInitializeEx(NULL, COINIT_MULTITHREADED);
  while (!stop_listing) {
    IMMDeviceEnumerator *enumerator = make_enumerator();
    IMMDeviceCollection *collection = NULL;
    if (enumerator == NULL || enumerator->lpVtbl->EnumAudioEndpoints(
                                  enumerator, eAll, DEVICE_STATE_ACTIVE, &collection) != S_OK) {
      InterlockedIncrement(&listing_faults);
      RELEASE(enumerator);
      /* A failed pass counts a fault and loops again without raising listed. */
      continue;
    }
    UINT count = 0;
    collection->lpVtbl->GetCount(collection, &count);
    /* Each pass takes every active device and its identifier, acquiring and releasing references
       while the other thread changes states. */
    for (UINT i = 0; i < count; ++i) {
      IMMDevice *device = NULL;
      LPWSTR id = NULL;
      if (collection->lpVtbl->Item(collection, i, &device) == S_OK &&
          device->lpVtbl->GetId(device, &id) == S_OK) {
        CoTaskMemFree(id);
      }
      RELEASE(device);
    }
    RELEASE(collection);
    RELEASE(enumerator);
    InterlockedIncrement(&listed);
  }
  CoUninitialize();
  return 0;
}

static void threads(void) {
  HANDLE lister = CreateThread(NULL, 0, list_endpoints, NULL, 0, NULL);
  /* The 400 events alternate, and the last one (i = 399, odd) leaves the headphones active. */
  for (int i = 0; i < 400; ++i) {
    sim.SetEndpointState(kHeadphones, i % 2 == 0 ? "unplugged" : "active");
    (void)sim.Snapshot();
    /* i = 0, 50, …, 350: eight brief yields that give the lister time to run. */
    if (i % 50 == 0) Sleep(1);
  }
  while (listed < 20) Sleep(1);
  /* Set only once 20 passes are done, so the count check below cannot fail for lack of passes. The
     wait before it has no time limit. */
  InterlockedExchange(&stop_listing, 1);
  WaitForSingleObject(lister, INFINITE);
  CloseHandle(lister);
  check(listing_faults == 0 && listed >= 20,
        "a thread listed endpoints %ld times while another made 400 events", (long)listed);
  /* Every figure must be exactly 0; a missing figure gives -1 and fails. */
  check(accounting("outstandingRefs") == 0 && accounting("overReleases") == 0 &&
            accounting("callsOnReleased") == 0,
        "the accounting balances after both threads");
}

/* ---- Reasons -------------------------------------------------------------------------------- */

static void reasons(void) {
  char folder[MAX_PATH];
  GetTempPathA(sizeof folder, folder);
  /* A folder path is given where a card file is expected. */
  int result = sim.LoadFile(folder);
  const char *why = sim.LastError();
  check(result == 1 && strstr(why, "cannot read the file: ") != NULL && strlen(why) <= 300,
        "a folder given as a card: %s", why);
  /* A one-key object whose key is 1 MiB of 'k': 2 bytes of opening text, 1048576 key bytes, then 5
     closing bytes and a terminator. The 6 trailing bytes fit within the 16 spare. */
  const size_t size = 1 << 20;
  char *document = malloc(size + 16);
  if (document == NULL) return;
  strcpy(document, "{\"");
  memset(document + 2, 'k', size);
  strcpy(document + 2 + size, "\": 1}");
  result = sim.Load(document);
  why = sim.LastError();
  check(result == 1 && strlen(why) <= 300, "an unknown key of 1 MB: a reason of %u bytes",
        (unsigned)strlen(why));
  free(document);
  /* 1e999 overflows a double. */
  result = sim.Load("{\"codepage\": 1e999}");
  why = sim.LastError();
  check(result == 1 && strstr(why, "number too large") != NULL,
        "a number too large for a double: %s", why);
  /* The default card is loaded again after the refused loads. */
  sim.LoadDefault();
}

int main(void) {
  setvbuf(stdout, NULL, _IONBF, 0);
  /* Every other step runs only when the DLL and its whole C interface load. */
  const int loaded = sim_load(NULL);
  check(loaded, "tavinsim.dll, the registered server, loads with its whole C interface");
  if (loaded) {
    sim.LoadDefault();
    /* CoInitialize puts the main thread in a single-threaded apartment before any
       CoCreateInstance. */
    CoInitialize(NULL);
    IMMDeviceEnumerator *enumerator = make_enumerator();
    check(enumerator != NULL, "CoCreateInstance makes the simulator's enumerator");
    if (enumerator != NULL) {
      endpoint_events(enumerator);
      adapter_removed(enumerator);
      RELEASE(enumerator);
    }
    /* Checked once both COM steps have released their objects, and before the threads step adds
       its own. */
    check(accounting("outstandingRefs") == 0 && accounting("overReleases") == 0 &&
              accounting("callsOnReleased") == 0,
          "every reference released, none twice, no call after release");
    /* The threads and reasons steps run even when no enumerator was made. */
    threads();
    reasons();
    CoUninitialize();
  }
  return finish();
}
