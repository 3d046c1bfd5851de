/* tavinsim.dll as a COM server, under Wine, in a prefix where it is registered:
 *
 *   sim_server.exe registration     DllRegisterServer and DllUnregisterServer: a second
 *                                   registration, unregistering when not registered, a class
 *                                   key without a server and without a default value; each
 *                                   restores exactly what was there, and nothing else changes
 *   sim_server.exe class-objects    class-object requests for the enumerator and for another
 *                                   class, aggregation, other interfaces, through the DLL and
 *                                   through CoCreateInstance; methods beyond those the library
 *                                   calls, at their slots of the system's vtables
 *   sim_server.exe refused-card     run with TAVINSIM_CARD naming a card that is refused or
 *                                   missing: every class-object request fails with E_FAIL and
 *                                   TavinSim_LastError gives one line, until a card is loaded
 *
 * The DLL is the one registered for the device enumerator's class. The registration test
 * leaves the registration as it found it. One line per check; the last line is "N passed, N
 * failed"; the exit code is 1 on any failure. */
#include <stdio.h>
#include <string.h>
#include <windows.h>
#include <objbase.h>

#include <initguid.h>
#include <mmdeviceapi.h>
#include <devicetopology.h>

#include "harness.h"

/* Both keys are under HKEY_LOCAL_MACHINE, where this program reads and writes the registration;
   kServerKey is the InprocServer32 subkey of kClassKey and must name the same class. */
static const char kClassKey[] = "Software\\Classes\\CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}";
static const char kServerKey[] =
    "Software\\Classes\\CLSID\\{BCDE0395-E52F-467C-8E3D-C4579291692E}\\InprocServer32";

/* The signatures of DllRegisterServer, DllUnregisterServer and DllCanUnloadNow, which take no
   arguments, and of DllGetClassObject; the tests call them directly through the loaded module. */
typedef HRESULT(STDAPICALLTYPE *ServerCall)(void);
typedef HRESULT(STDAPICALLTYPE *GetClassObjectCall)(REFCLSID, REFIID, void **);

/* The loaded DLL and its exports, filled once by load_registered_server; every test calls through
   these pointers, and the registration test compares the registry against path. */
static struct {
  char path[MAX_PATH * 2];
  HMODULE module;
  ServerCall Register, Unregister, CanUnloadNow;
  GetClassObjectCall GetClassObject;
  const char *(*Snapshot)(void);
  const char *(*LastError)(void);
  void (*LoadDefault)(void);
} dll;

static void *symbol(const char *name) { return (void *)GetProcAddress(dll.module, name); }

static int load_registered_server(void) {
  /* In/out size for RegGetValueA: the buffer's capacity in bytes on entry; a longer value makes
     the read fail instead of being truncated. */
  DWORD size = sizeof dll.path;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kServerKey, NULL, RRF_RT_REG_SZ, NULL, dll.path, &size) !=
      ERROR_SUCCESS) {
    /* check(0, ...) records a failure line, so the run still ends with finish's pass and fail
       counts. */
    check(0, "a server is registered for the device enumerator's class");
    return 0;
  }
  dll.module = LoadLibraryA(dll.path);
  check(dll.module != NULL, "LoadLibrary(\"%s\")", dll.path);
  if (dll.module == NULL) return 0;
  dll.Register = (ServerCall)symbol("DllRegisterServer");
  dll.Unregister = (ServerCall)symbol("DllUnregisterServer");
  dll.CanUnloadNow = (ServerCall)symbol("DllCanUnloadNow");
  dll.GetClassObject = (GetClassObjectCall)symbol("DllGetClassObject");
  dll.Snapshot = (const char *(*)(void))symbol("TavinSim_Snapshot");
  dll.LastError = (const char *(*)(void))symbol("TavinSim_LastError");
  dll.LoadDefault = (void (*)(void))symbol("TavinSim_LoadDefault");
  /* All seven must resolve; on a 0 result main skips every mode. */
  int all = dll.Register && dll.Unregister && dll.CanUnloadNow && dll.GetClassObject &&
            dll.Snapshot && dll.LastError && dll.LoadDefault;
  check(all, "the DLL exports the four server entry points and the simulator's interface");
  return all;
}

/* ---- Registration ------------------------------------------------------------------------- */

/* Everything under the class's key, as text: each key's values (name, type, bytes in hex) and
 * its subkeys, depth first. Two equal texts mean nothing changed. */
static void describe_key(HKEY root, const char *path, char *out, size_t size) {
  /* Appends to out instead of overwriting it, so the recursive calls build one text. used is taken
     from strlen before each append. An absent key yields "[path] absent", so a deleted key
     compares differently from an empty one. */
  HKEY key;
  size_t used = strlen(out);
  if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) {
    snprintf(out + used, size - used, "[%s] absent\n", path);
    return;
  }
  snprintf(out + used, size - used, "[%s]\n", path);
  /* Values are read by index until RegEnumValueA fails, which happens at the end of the list and
     also at a name over 255 characters or data over 1024 bytes. */
  for (DWORD i = 0;; ++i) {
    char name[256];
    BYTE data[1024];
    DWORD name_size = sizeof name, data_size = sizeof data, type = 0;
    if (RegEnumValueA(key, i, name, &name_size, NULL, &type, data, &data_size) != ERROR_SUCCESS) {
      break;
    }
    used = strlen(out);
    /* Each value is written as its name, "type N:", and its bytes as two-digit hex; for example, a
       REG_SZ "Both" gives type 1:426f746800. */
    snprintf(out + used, size - used, "  \"%s\" type %lu:", name, (unsigned long)type);
    for (DWORD b = 0; b < data_size; ++b) {
      used = strlen(out);
      snprintf(out + used, size - used, "%02x", data[b]);
    }
    used = strlen(out);
    snprintf(out + used, size - used, "\n");
  }
  /* Subkeys are visited after the key's own values, each by its full path from root, so the text
     lists keys depth first in enumeration order. */
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD name_size = sizeof name;
    if (RegEnumKeyExA(key, i, name, &name_size, NULL, NULL, NULL, NULL) != ERROR_SUCCESS) break;
    char child[512];
    snprintf(child, sizeof child, "%s\\%s", path, name);
    describe_key(root, child, out, size);
  }
  RegCloseKey(key);
}

static char *state_of_class(char *out, size_t size) {
  /* Cleared first because describe_key only appends. */
  out[0] = '\0';
  describe_key(HKEY_LOCAL_MACHINE, kClassKey, out, size);
  return out;
}

static char *default_server(char *out, DWORD size) {
  if (RegGetValueA(HKEY_LOCAL_MACHINE, kServerKey, NULL, RRF_RT_REG_SZ, NULL, out, &size) !=
      ERROR_SUCCESS) {
    /* "(none)" when the default value is absent or not a string, so a comparison with dll.path
       fails instead of reading stale text. */
    strcpy(out, "(none)");
  }
  return out;
}

/* The server key's values as they are (no subkeys), to put back after a test changed them. */
struct SavedValue {
  /* The sizes match describe_key's limits: names up to 255 characters and data up to 1024 bytes. */
  char name[256];
  DWORD type;
  BYTE data[1024];
  DWORD size;
};
/* At most 16 values are kept; any further values are not saved. */
static struct SavedValue saved[16];
static int saved_count;

static void save_server_values(void) {
  HKEY key;
  saved_count = 0;
  /* An absent server key leaves saved_count at 0, so restoring writes nothing but still creates
     the key. */
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServerKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  for (DWORD i = 0; saved_count < 16; ++i) {
    struct SavedValue *v = &saved[saved_count];
    DWORD name_size = sizeof v->name;
    /* Reset before each call because RegEnumValueA writes back the size it actually used. */
    v->size = sizeof v->data;
    if (RegEnumValueA(key, i, v->name, &name_size, NULL, &v->type, v->data, &v->size) !=
        ERROR_SUCCESS) {
      break;
    }
    ++saved_count;
  }
  RegCloseKey(key);
}

static int restore_server_values(void) {
  HKEY key;
  /* RegCreateKeyExA opens the key or creates it, since the test may have deleted it. */
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kServerKey, 0, NULL, 0, KEY_WRITE, NULL, &key, NULL) !=
      ERROR_SUCCESS) {
    return 0;
  }
  int ok = 1;
  for (int i = 0; i < saved_count; ++i) {
    /* The unnamed default value enumerates with an empty name and must be written back with a NULL
       name. */
    const char *name = saved[i].name[0] ? saved[i].name : NULL;
    /* Every value is attempted even after one fails; ok stays 1 only if all the writes succeeded. */
    ok &= RegSetValueExA(key, name, 0, saved[i].type, saved[i].data, saved[i].size) ==
          ERROR_SUCCESS;
  }
  RegCloseKey(key);
  return ok;
}

#define STATE_SIZE 16384

static void registration(void) {
  /* Static because four buffers of 16384 bytes are large for the stack. */
  static char found[STATE_SIZE], unregistered[STATE_SIZE], registered[STATE_SIZE],
      now[STATE_SIZE];
  char server[MAX_PATH * 2];
  /* The key's state before any change, compared at the end to show that the test left it as found. */
  state_of_class(found, STATE_SIZE);

  HRESULT hr = dll.Unregister();
  check(hr == S_OK, "DllUnregisterServer answers S_OK (0x%08lx)", (unsigned long)hr);
  state_of_class(unregistered, STATE_SIZE);
  /* After unregistering, no part of the class key's text may contain "TavinSim", and the default
     server must no longer be this DLL's path. */
  check(strstr(unregistered, "TavinSim") == NULL && strcmp(default_server(server, sizeof server),
                                                           dll.path) != 0,
        "it puts the previous server back (%s) and removes its record", server);
  hr = dll.Unregister();
  /* Compared with the text taken after the first unregistration, to show that a second one writes
     nothing. */
  check(hr == S_FALSE && strcmp(state_of_class(now, STATE_SIZE), unregistered) == 0,
        "unregistering when not registered answers S_FALSE (0x%08lx) and changes nothing",
        (unsigned long)hr);

  hr = dll.Register();
  state_of_class(registered, STATE_SIZE);
  /* The default value must now hold this DLL's path exactly as it was loaded. */
  check(hr == S_OK && strcmp(default_server(server, sizeof server), dll.path) == 0,
        "DllRegisterServer answers S_OK (0x%08lx) and names this DLL (%s)", (unsigned long)hr,
        server);
  hr = dll.Register();
  check(hr == S_OK && strcmp(state_of_class(now, STATE_SIZE), registered) == 0,
        "a second registration answers S_OK (0x%08lx) and changes nothing", (unsigned long)hr);
  hr = dll.Unregister();
  /* A single unregistration returns the key to its earlier state, so the second registration must
     not have added anything to undo. */
  check(hr == S_OK && strcmp(state_of_class(now, STATE_SIZE), unregistered) == 0,
        "unregistering after two registrations restores exactly what was there");

  /* A server key without a default value, then no server key at all. */
  save_server_values();
  HKEY key;
  /* Deletes only the default value (NULL name). status feeds into the check, so a failed setup
     fails the check instead of letting it pass. */
  LSTATUS status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, kServerKey, 0, KEY_WRITE, &key);
  if (status == ERROR_SUCCESS) {
    status = RegDeleteValueA(key, NULL);
    RegCloseKey(key);
  }
  /* The baseline with the default value gone, which register followed by unregister must reproduce
     exactly. */
  state_of_class(unregistered, STATE_SIZE);
  hr = dll.Register();
  HRESULT undone = dll.Unregister();
  check(status == ERROR_SUCCESS && hr == S_OK && undone == S_OK &&
            strcmp(state_of_class(now, STATE_SIZE), unregistered) == 0,
        "with no default value before, unregistering leaves none");
  /* RegDeleteKeyA removes a key that has no subkeys; the next baseline is taken with the server
     key absent. */
  status = RegDeleteKeyA(HKEY_LOCAL_MACHINE, kServerKey);
  state_of_class(unregistered, STATE_SIZE);
  hr = dll.Register();
  /* Registration's state is kept separately to confirm that registering created the key with a
     ThreadingModel value. */
  char with_key[STATE_SIZE];
  state_of_class(with_key, STATE_SIZE);
  undone = dll.Unregister();
  check(status == ERROR_SUCCESS && hr == S_OK && strstr(with_key, "ThreadingModel") != NULL &&
            undone == S_OK && strcmp(state_of_class(now, STATE_SIZE), unregistered) == 0,
        "with no server key before, registering makes it (ThreadingModel Both) and "
        "unregistering removes it");
  /* Writes back the values saved before the default value and the key were removed, recreating the
     key if needed. */
  check(restore_server_values(), "the server key's values put back");

  /* Leave it as found. */
  hr = dll.Register();
  /* A final registration; the whole class key must equal the text taken at the start. */
  check(hr == S_OK && strcmp(state_of_class(now, STATE_SIZE), found) == 0,
        "registered again, the class's key is as this test found it");
}

/* ---- Class objects ------------------------------------------------------------------------ */

/* The accounting figure `name` of the simulator's snapshot, or -1 (null or missing). */
static long long accounting(const char *name) {
  const char *snapshot = dll.Snapshot();
  const char *at = strstr(snapshot, "\"accounting\"");
  char key[64];
  /* The key includes one space after the colon, so it matches only figures written as "name":
     value. For example, "outstandingRefs": 3 returns 3. Null and missing both give -1, so callers
     cannot tell them apart. */
  snprintf(key, sizeof key, "\"%s\": ", name);
  at = at ? strstr(at, key) : NULL;
  if (at == NULL || strncmp(at + strlen(key), "null", 4) == 0) return -1;
  /* _strtoi64 is the Microsoft C runtime's 64-bit parse, long long here. */
  return _strtoi64(at + strlen(key), NULL, 10);
}

static void class_objects(void) {
  IClassFactory *factory = NULL;
  /* The output is preset to a non-NULL value so each check can see that a failing call cleared it. */
  void *object = (void *)1;
  /* A NULL output must be rejected with E_POINTER before anything is written. */
  HRESULT hr = dll.GetClassObject(&CLSID_MMDeviceEnumerator, &IID_IClassFactory, NULL);
  check(hr == E_POINTER, "DllGetClassObject with no output answers E_POINTER (0x%08lx)",
        (unsigned long)hr);
  /* An interface ID is passed as the class ID; any GUID other than the enumerator's class must
     give CLASS_E_CLASSNOTAVAILABLE. */
  hr = dll.GetClassObject(&IID_IMMDevice, &IID_IClassFactory, &object);
  check(hr == CLASS_E_CLASSNOTAVAILABLE && object == NULL,
        "a class object of another class: CLASS_E_CLASSNOTAVAILABLE (0x%08lx), output cleared",
        (unsigned long)hr);
  object = (void *)1;
  /* The class object answers for IClassFactory; asking it for the enumerator interface must fail
     and clear the output. */
  hr = dll.GetClassObject(&CLSID_MMDeviceEnumerator, &IID_IMMDeviceEnumerator, &object);
  check(hr == E_NOINTERFACE && object == NULL,
        "the class object asked for as an enumerator: E_NOINTERFACE (0x%08lx)", (unsigned long)hr);
  hr = dll.GetClassObject(&CLSID_MMDeviceEnumerator, &IID_IClassFactory, (void **)&factory);
  check(hr == S_OK && factory != NULL, "the enumerator's class object (0x%08lx)",
        (unsigned long)hr);
  /* Without a factory the remaining calls would go through NULL, so this mode ends with its
     failures recorded. */
  if (factory == NULL) return;

  /* A zeroed IUnknown serves only as a non-NULL outer pointer; its vtable is NULL, so the server
     must refuse aggregation without calling it. */
  IUnknown outer = {0};
  object = (void *)1;
  hr = factory->lpVtbl->CreateInstance(factory, &outer, &IID_IUnknown, &object);
  check(hr == CLASS_E_NOAGGREGATION && object == NULL,
        "aggregation: CLASS_E_NOAGGREGATION (0x%08lx), output cleared", (unsigned long)hr);
  object = (void *)1;
  hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IPart, &object);
  check(hr == E_NOINTERFACE && object == NULL, "an enumerator asked for as a part: E_NOINTERFACE");
  /* outstandingRefs before and after CreateInstance must differ by exactly one, the reference
     handed to this test. */
  long long before = accounting("outstandingRefs");
  IMMDeviceEnumerator *enumerator = NULL;
  hr = factory->lpVtbl->CreateInstance(factory, NULL, &IID_IMMDeviceEnumerator,
                                       (void **)&enumerator);
  check(hr == S_OK && enumerator != NULL && accounting("outstandingRefs") == before + 1,
        "the class object makes an enumerator, one reference handed out");
  /* Releasing both returns the count, so the check after CoUninitialize can require 0. */
  if (enumerator) enumerator->lpVtbl->Release(enumerator);
  factory->lpVtbl->Release(factory);

  /* Through the COM runtime, as a program does. */
  CoInitialize(NULL);
  /* The runtime finds the server through the registry, so this exercises the registered DLL the
     way a program would; the server's aggregation refusal must reach the caller unchanged. */
  hr = CoCreateInstance(&CLSID_MMDeviceEnumerator, &outer, CLSCTX_INPROC_SERVER, &IID_IUnknown,
                        &object);
  check(hr == CLASS_E_NOAGGREGATION, "CoCreateInstance with aggregation: CLASS_E_NOAGGREGATION");
  enumerator = NULL;
  hr = CoCreateInstance(&CLSID_MMDeviceEnumerator, NULL, CLSCTX_INPROC_SERVER,
                        &IID_IMMDeviceEnumerator, (void **)&enumerator);
  check(hr == S_OK && enumerator != NULL, "CoCreateInstance makes the simulator's enumerator");
  if (enumerator != NULL) {
    /* Methods the library does not call, at their slots: the answers show which slot ran. */
    IMMDevice *device = NULL;
    /* The default render endpoint for the console role; GetState and the later calls are placed at
       specific vtable slots, so a wrong slot would answer differently. */
    hr = enumerator->lpVtbl->GetDefaultAudioEndpoint(enumerator, eRender, eConsole, &device);
    DWORD state = 0;
    /* A missing device makes state_hr E_FAIL, so the check fails instead of calling through NULL;
       each later step is guarded the same way. */
    HRESULT state_hr = device ? device->lpVtbl->GetState(device, &state) : E_FAIL;
    check(hr == S_OK && state_hr == S_OK && state == DEVICE_STATE_ACTIVE,
          "IMMDevice::GetState, the fourth method, answers the active state");
    HRESULT notify = enumerator->lpVtbl->RegisterEndpointNotificationCallback(enumerator, NULL);
    check(notify == E_NOTIMPL, "IMMDeviceEnumerator::RegisterEndpointNotificationCallback is "
                               "not modelled: E_NOTIMPL (0x%08lx)", (unsigned long)notify);
    IDeviceTopology *topology = NULL;
    IConnector *connector = NULL;
    IPart *part = NULL;
    if (device) {
      /* Activate's result is not checked; a NULL topology only makes the following checks fail. */
      device->lpVtbl->Activate(device, &IID_IDeviceTopology, CLSCTX_ALL, NULL,
                               (void **)&topology);
    }
    if (topology) topology->lpVtbl->GetConnector(topology, 0, &connector);
    BOOL connected = FALSE;
    /* Connector 0 of the default render endpoint is expected to be connected. */
    HRESULT connected_hr = connector ? connector->lpVtbl->IsConnected(connector, &connected) : E_FAIL;
    check(connected_hr == S_OK && connected,
          "IConnector::IsConnected, the fifth method, answers TRUE for the speakers' connector");
    /* The part is reached from the connector by QueryInterface, so one object must expose both
       interfaces. */
    if (connector) connector->lpVtbl->QueryInterface(connector, &IID_IPart, (void **)&part);
    PartType type = Subunit;
    HRESULT type_hr = part ? part->lpVtbl->GetPartType(part, &type) : E_FAIL;
    check(type_hr == S_OK && type == Connector, "IPart::GetPartType, the fourth method, answers Connector");
    IDeviceTopology *same = NULL;
    HRESULT topology_hr = part ? part->lpVtbl->GetTopologyObjects(part, &same) : E_FAIL;
    /* The topology that the part reports must be the same pointer that Activate returned. */
    check(topology_hr == S_OK && same == topology,
          "IPart's tenth method (GetTopologyObject) answers the endpoint's topology");
    /* Every interface obtained above is released, the enumerator last, so the counts below can
       reach 0. */
    if (same) same->lpVtbl->Release(same);
    if (part) part->lpVtbl->Release(part);
    if (connector) connector->lpVtbl->Release(connector);
    if (topology) topology->lpVtbl->Release(topology);
    if (device) device->lpVtbl->Release(device);
    enumerator->lpVtbl->Release(enumerator);
  }
  CoUninitialize();
  /* A null or missing figure gives -1, which fails this check as surely as a nonzero count. */
  check(accounting("outstandingRefs") == 0 && accounting("overReleases") == 0 &&
            accounting("callsOnReleased") == 0,
        "every reference released, none twice, no call after release");
  /* Unlike the other figures, comInitDepth must be null here. */
  check(accounting("comInitDepth") == -1,
        "the snapshot gives the depth of COM initialisation, which only the system sees, as null");
  hr = dll.CanUnloadNow();
  /* S_FALSE means the DLL asks to stay loaded. */
  check(hr == S_FALSE, "DllCanUnloadNow: S_FALSE (the simulated system keeps its state)");
}

/* ---- A card refused at start ---------------------------------------------------------------- */

static void refused_card(void) {
  char card[MAX_PATH * 2];
  /* Returns the length without the terminator on success, 0 when the variable is unset, or the
     needed size when the buffer is too small; hence both bounds. */
  DWORD length = GetEnvironmentVariableA("TAVINSIM_CARD", card, sizeof card);
  check(length > 0 && length < sizeof card, "TAVINSIM_CARD names a card (%s)", length ? card : "");
  void *object = (void *)1;
  /* While no card is loaded, the class object itself is refused and the output must be cleared. */
  HRESULT hr = dll.GetClassObject(&CLSID_MMDeviceEnumerator, &IID_IClassFactory, &object);
  check(hr == E_FAIL && object == NULL, "the class object: E_FAIL (0x%08lx)", (unsigned long)hr);
  CoInitialize(NULL);
  IMMDeviceEnumerator *enumerator = NULL;
  hr = CoCreateInstance(&CLSID_MMDeviceEnumerator, NULL, CLSCTX_INPROC_SERVER,
                        &IID_IMMDeviceEnumerator, (void **)&enumerator);
  check(FAILED(hr) && enumerator == NULL, "CoCreateInstance fails (0x%08lx)", (unsigned long)hr);
  const char *why = dll.LastError();
  /* The reason must be non-empty, fit on one line, and contain a colon. */
  check(why[0] != '\0' && strchr(why, '\n') == NULL && strchr(why, ':') != NULL,
        "TavinSim_LastError gives one line: %s", why);
  /* Loading the default card must end the refusal, so the same CoCreateInstance now succeeds and
     LastError is empty. */
  dll.LoadDefault();
  hr = CoCreateInstance(&CLSID_MMDeviceEnumerator, NULL, CLSCTX_INPROC_SERVER,
                        &IID_IMMDeviceEnumerator, (void **)&enumerator);
  check(hr == S_OK && enumerator != NULL && dll.LastError()[0] == '\0',
        "after TavinSim_LoadDefault the enumerator is made, and the reason is gone");
  if (enumerator) enumerator->lpVtbl->Release(enumerator);
  CoUninitialize();
}

int main(int argc, char **argv) {
  /* Unbuffered, so each check's line reaches the output even if the process dies later in a mode. */
  setvbuf(stdout, NULL, _IONBF, 0);
  const char *mode = argc > 1 ? argv[1] : "";
  /* A failed load records its failures and skips every mode, but the run still ends through finish
     so the counts and exit code appear. */
  if (load_registered_server()) {
    if (strcmp(mode, "registration") == 0) {
      registration();
    } else if (strcmp(mode, "class-objects") == 0) {
      class_objects();
    } else if (strcmp(mode, "refused-card") == 0) {
      refused_card();
    } else {
      /* A missing or unknown mode prints the usage and exits with 2, distinct from the 1 that
         marks failed checks. */
      printf("usage: sim_server.exe registration | class-objects | refused-card\n");
      return 2;
    }
  }
  return finish();
}
