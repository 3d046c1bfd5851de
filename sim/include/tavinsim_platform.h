// The audio platform as the simulated sound system provides it: the COM library, the audio
// endpoint services and the few Win32 string routines that TavinSound calls, declared with the
// signatures of the Windows SDK so that the same core compiles against either. The interfaces
// are declared whole; of the functions and constants, only what the library, the simulator and
// tavinmix use. Everything here is implemented by libtavinsim.
//
// Differences from Windows that the core never sees: WCHAR is char16_t (a UTF-16 code unit on
// every platform), HRESULT is a 32-bit int, and the interfaces are plain C++ abstract classes
// whose calling convention, STDMETHODCALLTYPE, is the platform's default (no IDL).
#ifndef TAVINSIM_PLATFORM_H
#define TAVINSIM_PLATFORM_H

#include <cstdint>

#if defined(TAVINSIM_BUILDING)
// When TAVINSIM_BUILDING is defined, the exported declarations get default visibility, so they
// stay exported even where the rest of the build hides its symbols; otherwise the macro expands to
// nothing and includers see plain declarations.
#define TAVINSIM_API __attribute__((visibility("default")))
#else
#define TAVINSIM_API
#endif

// The calling convention of interface methods: __stdcall on 32-bit Windows, the default here.
#define STDMETHODCALLTYPE

// ---- Basic types ---------------------------------------------------------------------------

using HRESULT = std::int32_t;
using ULONG = std::uint32_t;
using UINT = unsigned int;
using DWORD = std::uint32_t;
using WORD = std::uint16_t;
using BOOL = int;
using LONG = std::int32_t;
using VARTYPE = std::uint16_t;
using WCHAR = char16_t;
using OLECHAR = WCHAR;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPCWCH = const WCHAR*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPCCH = const char*;
using LPBOOL = BOOL*;
using BSTR = OLECHAR*;
using LPVOID = void*;

// Sixteen bytes in the SDK's field order: one 32-bit field, two 16-bit fields and eight single
// bytes, with no padding between them. A GUID written as the usual brace initializer therefore
// fills the same bytes as it does with the SDK's declaration.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;
using LPCGUID = const GUID*;

// Compares field by field and stops at the first difference. Two GUIDs that differ only in the
// last byte of Data4 pass the first test, and the loop returns false at i == 7. Equality needs all
// sixteen bytes to match.
inline bool IsEqualGUID(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i) {
    if (a.Data4[i] != b.Data4[i]) return false;
  }
  return true;
}
// Lets code written against the SDK compare identifiers with == and != as it does there, for
// example an iid against IID_IPart inside QueryInterface.
inline bool operator==(const GUID& a, const GUID& b) { return IsEqualGUID(a, b); }
inline bool operator!=(const GUID& a, const GUID& b) { return !IsEqualGUID(a, b); }

// A property is named by a format identifier and a number within it; both fields together select
// it.
struct PROPERTYKEY {
  GUID fmtid;
  DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;

// A property value. The simulator hands out friendly names as VT_LPWSTR (or VT_EMPTY when the
// property is absent); the string belongs to the value and PropVariantClear frees it.
struct PROPVARIANT {
  // Says which union member holds the value: VT_LPWSTR means pwszVal, VT_BSTR means bstrVal, and
  // VT_EMPTY means none of them is meaningful.
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  // The union is anonymous, so its members are reached directly as value.pwszVal, as in the SDK.
  // uhVal is eight bytes, at least as wide as either pointer, so writing it covers the storage of
  // both pointer members.
  union {
    LPWSTR pwszVal;
    BSTR bstrVal;
    std::uint64_t uhVal;
  };
};
using REFPROPVARIANT = const PROPVARIANT&;

// Brings a value to VT_EMPTY (vt 0) with every other field zero; zeroing uhVal clears the pointer
// members' storage too. It frees nothing, so a value that holds a string must go through
// PropVariantClear before it is initialised again.
inline void PropVariantInit(PROPVARIANT* value) {
  value->vt = 0;
  value->wReserved1 = value->wReserved2 = value->wReserved3 = 0;
  value->uhVal = 0;
}

// ---- Constants -----------------------------------------------------------------------------

constexpr HRESULT S_OK = 0;
// S_FALSE counts as success. As in the SDK, an HRESULT succeeds when it is non-negative, so
// callers that test for success rather than for S_OK accept it.
constexpr HRESULT S_FALSE = 1;
// Failure codes have the top bit set. Converting the unsigned literal to the 32-bit signed type
// wraps them to negative values: 0x80004001u becomes -2147467263.
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT E_NOTFOUND = static_cast<HRESULT>(0x80070490u);  // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT AUDCLNT_E_DEVICE_INVALIDATED = static_cast<HRESULT>(0x88890004u);

constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_REMOTE_SERVER = 0x10;
// The four contexts together: 0x1 | 0x2 | 0x4 | 0x10 = 0x17. The bit 0x8 is not among them.
constexpr DWORD CLSCTX_ALL =
    CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER;

// Each device state is a single bit, so a state mask is an OR of states: DEVICE_STATE_ACTIVE |
// DEVICE_STATE_UNPLUGGED is 0x9, and DEVICE_STATEMASK_ALL, 0xF, covers all four.
constexpr DWORD DEVICE_STATE_ACTIVE = 0x1;
constexpr DWORD DEVICE_STATE_DISABLED = 0x2;
constexpr DWORD DEVICE_STATE_NOTPRESENT = 0x4;
constexpr DWORD DEVICE_STATE_UNPLUGGED = 0x8;
constexpr DWORD DEVICE_STATEMASK_ALL = 0xF;

// The access argument of IMMDevice::OpenPropertyStore; being zero, it sets no flag bits.
constexpr DWORD STGM_READ = 0;

// The tags PROPVARIANT::vt takes, with the SDK's numbers.
constexpr VARTYPE VT_EMPTY = 0;
constexpr VARTYPE VT_BSTR = 8;
constexpr VARTYPE VT_LPWSTR = 31;

// The code-page argument of the two conversion routines below; it selects the system's ANSI code
// page.
constexpr UINT CP_ACP = 0;

// eAll is for enumerating both flows at once; a default endpoint is asked for with eRender or
// eCapture.
enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2 };
// A connector's direction as a topology part reports it, kept separate from EDataFlow, which
// describes a whole endpoint.
enum DataFlow { In = 0, Out = 1 };
enum PartType { Connector = 0, Subunit = 1 };
enum ConnectorType {
  Unknown_Connector = 0,
  Physical_Internal = 1,
  Physical_External = 2,
  Software_IO = 3,
  Software_Fixed = 4,
  Network = 5
};

// ---- Interfaces ----------------------------------------------------------------------------
//
// Every interface is declared whole, its methods in the Windows SDK's vtable order, so that the
// simulator's classes are the same source here and in tavinsim.dll, where they implement the
// SDK's own declarations. The core calls only some of the methods.

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;

 protected:
  // The destructor is protected and non-virtual. An object cannot be deleted through an interface
  // pointer and must be given up with Release. No destructor slot is added to the vtable, which
  // therefore holds exactly the declared methods in the SDK's order. Each derived interface
  // repeats the pattern.
  ~IUnknown() = default;
};

// Callback interfaces appear in signatures only: the simulator does not call back.
struct IMMNotificationClient;
struct IAudioEndpointVolumeCallback;
struct IControlChangeNotify;

// GetAt indexes keys from 0 up to one less than the count GetCount reports.
struct IPropertyStore : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCount(DWORD* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetAt(DWORD index, PROPERTYKEY* key) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetValue(REFPROPERTYKEY key, PROPVARIANT* value) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetValue(REFPROPERTYKEY key, REFPROPVARIANT value) = 0;
  virtual HRESULT STDMETHODCALLTYPE Commit() = 0;

 protected:
  ~IPropertyStore() = default;
};

// Activate takes the interface identifier first and the class context second, the opposite order
// to IPart::Activate. In the SDK's contract, the caller frees the string GetId hands out with
// CoTaskMemFree.
struct IMMDevice : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD clsCtx,
                                             PROPVARIANT* activationParams, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD access, IPropertyStore** store) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetState(DWORD* state) = 0;

 protected:
  ~IMMDevice() = default;
};

struct IMMDeviceCollection : IUnknown {
  // Item takes an index below the count GetCount reports.
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) = 0;

 protected:
  ~IMMDeviceCollection() = default;
};

// Obtained from CoCreateInstance with CLSID_MMDeviceEnumerator and IID_IMMDeviceEnumerator.
// EnumAudioEndpoints filters devices by flow and by a mask of the DEVICE_STATE_ bits.
struct IMMDeviceEnumerator : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow flow, DWORD stateMask,
                                                       IMMDeviceCollection** devices) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow flow, ERole role,
                                                            IMMDevice** endpoint) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR id, IMMDevice** device) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(
      IMMNotificationClient* client) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterEndpointNotificationCallback(
      IMMNotificationClient* client) = 0;

 protected:
  ~IMMDeviceEnumerator() = default;
};

// Forward declarations, because IDeviceTopology's methods name these types before they are defined
// below.
struct IConnector;
struct IPart;
struct IPartsList;

// A part that is not a connector, as a topology lists it; QueryInterface gives its IPart.
struct ISubunit : IUnknown {
 protected:
  // It declares no methods, so it is an IUnknown told apart only by IID_ISubunit.
  ~ISubunit() = default;
};

// One entry of a part's list of control interfaces: the interface's identifier, which
// IPart::Activate takes, and a name for it.
struct IControlInterface : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetIID(GUID* iid) = 0;

 protected:
  ~IControlInterface() = default;
};

// Connectors and subunits are each numbered from zero to one less than their count. GetPartById
// takes instead a part's local id, the value IPart::GetLocalId reports.
struct IDeviceTopology : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetConnectorCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnector(UINT index, IConnector** connector) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSubunitCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSubunit(UINT index, ISubunit** subunit) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPartById(UINT id, IPart** part) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceId(LPWSTR* deviceId) = 0;
  // Returns the parts between two parts as an IPartsList; rejectMixedPaths is a BOOL, read as zero
  // or non-zero.
  virtual HRESULT STDMETHODCALLTYPE GetSignalPath(IPart* from, IPart* to, BOOL rejectMixedPaths,
                                                  IPartsList** parts) = 0;

 protected:
  ~IDeviceTopology() = default;
};

// ConnectTo and GetConnectedTo link one connector to another, which may belong to another device's
// topology; GetDeviceIdConnectedTo names that device.
struct IConnector : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetType(ConnectorType* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDataFlow(DataFlow* flow) = 0;
  virtual HRESULT STDMETHODCALLTYPE ConnectTo(IConnector* connectTo) = 0;
  virtual HRESULT STDMETHODCALLTYPE Disconnect() = 0;
  virtual HRESULT STDMETHODCALLTYPE IsConnected(BOOL* connected) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectedTo(IConnector** connectedTo) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetConnectorIdConnectedTo(LPWSTR* connectorId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetDeviceIdConnectedTo(LPWSTR* deviceId) = 0;

 protected:
  ~IConnector() = default;
};

struct IPart : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetName(LPWSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLocalId(UINT* id) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetGlobalId(LPWSTR* globalId) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPartType(PartType* type) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetSubType(GUID* subType) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetControlInterfaceCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetControlInterface(UINT index,
                                                        IControlInterface** control) = 0;
  // Give a part's upstream and downstream neighbours as lists; a walk through a topology proceeds
  // step by step with these.
  virtual HRESULT STDMETHODCALLTYPE EnumPartsIncoming(IPartsList** parts) = 0;
  virtual HRESULT STDMETHODCALLTYPE EnumPartsOutgoing(IPartsList** parts) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetTopologyObject(IDeviceTopology** topology) = 0;
  // Takes the class context first and the interface identifier second, unlike IMMDevice::Activate.
  // The identifier chooses among control interfaces such as IID_IAudioVolumeLevel or
  // IID_IAudioMute.
  virtual HRESULT STDMETHODCALLTYPE Activate(DWORD clsContext, REFIID iid, void** object) = 0;
  virtual HRESULT STDMETHODCALLTYPE RegisterControlChangeCallback(
      REFGUID iid, IControlChangeNotify* notify) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterControlChangeCallback(
      IControlChangeNotify* notify) = 0;

 protected:
  ~IPart() = default;
};

struct IPartsList : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetPart(UINT index, IPart** part) = 0;

 protected:
  ~IPartsList() = default;
};

// The Level methods work in decibels and the Scalar methods on the normalised range 0.0 to 1.0.
// Channel numbers run below the count GetChannelCount reports.
struct IAudioEndpointVolume : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE RegisterControlChangeNotify(
      IAudioEndpointVolumeCallback* notify) = 0;
  virtual HRESULT STDMETHODCALLTYPE UnregisterControlChangeNotify(
      IAudioEndpointVolumeCallback* notify) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* count) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMasterVolumeLevel(float levelDB,
                                                         LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMasterVolumeLevelScalar(float level,
                                                               LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMasterVolumeLevel(float* levelDB) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMasterVolumeLevelScalar(float* level) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetChannelVolumeLevel(UINT channel, float levelDB,
                                                          LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetChannelVolumeLevelScalar(UINT channel, float level,
                                                                LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelVolumeLevel(UINT channel, float* levelDB) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetChannelVolumeLevelScalar(UINT channel, float* level) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) = 0;
  // step is the current step and stepCount the number of steps, so step runs from 0 to stepCount -
  // 1.
  virtual HRESULT STDMETHODCALLTYPE GetVolumeStepInfo(UINT* step, UINT* stepCount) = 0;
  virtual HRESULT STDMETHODCALLTYPE VolumeStepUp(LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE VolumeStepDown(LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE QueryHardwareSupport(DWORD* hardwareSupportMask) = 0;
  // Reports the decibel range that SetMasterVolumeLevel accepts and the size of one volume step.
  virtual HRESULT STDMETHODCALLTYPE GetVolumeRange(float* minDB, float* maxDB,
                                                   float* incrementDB) = 0;

 protected:
  ~IAudioEndpointVolume() = default;
};

// Four interfaces derive from this without adding methods. One implementation of these six methods
// can therefore serve each of them, told apart only by the IID it was activated with.
struct IPerChannelDbLevel : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetChannelCount(UINT* channels) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLevelRange(UINT channel, float* minLevelDB,
                                                  float* maxLevelDB, float* stepping) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetLevel(UINT channel, float* levelDB) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLevel(UINT channel, float levelDB,
                                             LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetLevelUniform(float levelDB, LPCGUID eventContext) = 0;
  // levelsDB points to channels values, one per channel, in channel order.
  virtual HRESULT STDMETHODCALLTYPE SetLevelAllChannels(float* levelsDB, ULONG channels,
                                                        LPCGUID eventContext) = 0;

 protected:
  ~IPerChannelDbLevel() = default;
};

// No methods of its own; only IID_IAudioVolumeLevel distinguishes it from the other three level
// interfaces.
struct IAudioVolumeLevel : IPerChannelDbLevel {
 protected:
  ~IAudioVolumeLevel() = default;
};
struct IAudioBass : IPerChannelDbLevel {
 protected:
  ~IAudioBass() = default;
};
struct IAudioTreble : IPerChannelDbLevel {
 protected:
  ~IAudioTreble() = default;
};
struct IAudioMidrange : IPerChannelDbLevel {
 protected:
  ~IAudioMidrange() = default;
};

struct IAudioMute : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE SetMute(BOOL mute, LPCGUID eventContext) = 0;
  virtual HRESULT STDMETHODCALLTYPE GetMute(BOOL* mute) = 0;

 protected:
  ~IAudioMute() = default;
};

struct IAudioAutoGainControl : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;

 protected:
  ~IAudioAutoGainControl() = default;
};

// Has the same two methods as IAudioAutoGainControl but is a separate interface with its own IID.
struct IAudioLoudness : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;

 protected:
  ~IAudioLoudness() = default;
};

// ---- Identifiers ---------------------------------------------------------------------------

extern "C" {
// C linkage keeps these exported names unmangled, as the SDK's C identifiers are.
TAVINSIM_API extern const CLSID CLSID_MMDeviceEnumerator;
TAVINSIM_API extern const IID IID_IUnknown;
TAVINSIM_API extern const IID IID_IMMDeviceEnumerator;
TAVINSIM_API extern const IID IID_IMMDeviceCollection;
TAVINSIM_API extern const IID IID_IMMDevice;
TAVINSIM_API extern const IID IID_IPropertyStore;
TAVINSIM_API extern const IID IID_IDeviceTopology;
TAVINSIM_API extern const IID IID_IConnector;
TAVINSIM_API extern const IID IID_IPart;
TAVINSIM_API extern const IID IID_IPartsList;
TAVINSIM_API extern const IID IID_ISubunit;
TAVINSIM_API extern const IID IID_IControlInterface;
TAVINSIM_API extern const IID IID_IAudioEndpointVolume;
TAVINSIM_API extern const IID IID_IPerChannelDbLevel;
TAVINSIM_API extern const IID IID_IAudioVolumeLevel;
TAVINSIM_API extern const IID IID_IAudioBass;
TAVINSIM_API extern const IID IID_IAudioTreble;
TAVINSIM_API extern const IID IID_IAudioMidrange;
TAVINSIM_API extern const IID IID_IAudioMute;
TAVINSIM_API extern const IID IID_IAudioAutoGainControl;
TAVINSIM_API extern const IID IID_IAudioLoudness;
TAVINSIM_API extern const PROPERTYKEY PKEY_Device_FriendlyName;
TAVINSIM_API extern const PROPERTYKEY PKEY_DeviceInterface_FriendlyName;

// ---- COM library and system routines -------------------------------------------------------

TAVINSIM_API HRESULT CoInitialize(LPVOID reserved);
// Pairs with each successful CoInitialize.
TAVINSIM_API void CoUninitialize();
TAVINSIM_API HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsContext,
                                      REFIID iid, void** object);
// Frees the strings handed out through LPWSTR out-parameters, such as IMMDevice::GetId's.
TAVINSIM_API void CoTaskMemFree(LPVOID memory);

// Converts the value to a new BSTR in *text, which the caller frees with SysFreeString.
TAVINSIM_API HRESULT PropVariantToBSTR(REFPROPVARIANT value, BSTR* text);
TAVINSIM_API HRESULT PropVariantClear(PROPVARIANT* value);

// length counts WCHAR units, not bytes; SysStringLen reports the same count back, without the
// terminator.
TAVINSIM_API BSTR SysAllocStringLen(const OLECHAR* text, UINT length);
TAVINSIM_API void SysFreeString(BSTR text);
TAVINSIM_API UINT SysStringLen(BSTR text);

// Counts bytes up to the terminating NUL, without including it.
TAVINSIM_API int lstrlenA(LPCSTR text);
// As in the SDK, a wideLength of 0 asks only for the number of WCHARs needed. A multiByteLength of
// -1 treats the input as NUL-terminated and counts the terminator in the result.
TAVINSIM_API int MultiByteToWideChar(UINT codePage, DWORD flags, LPCCH multiByte,
                                     int multiByteLength, LPWSTR wide, int wideLength);
// The same conventions apply in the other direction. defaultChar and usedDefaultChar concern
// characters the code page cannot represent.
TAVINSIM_API int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWCH wide, int wideLength,
                                     LPSTR multiByte, int multiByteLength, LPCCH defaultChar,
                                     LPBOOL usedDefaultChar);
}

#endif  // TAVINSIM_PLATFORM_H
