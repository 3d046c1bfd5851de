// The Windows audio platform as the mingw-w64 headers declare it, with their slips mended: the
// COM library, the audio endpoint services and device topology, the property system and the
// automation string routines. The core (src/platform/windows_sdk.h), the simulator's COM
// server (sim/src/windows/sdk.h) and tavinmix's capture read the system through this one
// header on Windows, so a correction is made once for all three.
//
// mingw-w64 10's devicetopology.h declares four interfaces differently from the system; they
// are corrected here from the system's documentation:
// - IPart's tenth method is GetTopologyObject (the header says GetTopologyObjects; the vtable
//   slot is right);
// - IAudioAutoGainControl is IUnknown, then GetEnabled(BOOL*) and SetEnabled(BOOL, LPCGUID)
//   (the header declares GetEnabled(BOOL, LPCGUID) and GetMute(BOOL*)); the header's is read
//   under another name and the right one declared below;
// - IAudioMidrange and ISubunit are spelled IAudioMidRange and ISubUnit (identifiers and
//   methods are right): the system's names are added.
// Where a later mingw-w64 has mended a slip, the correction changes nothing.
//
// The identifiers of the audio services (the nineteen interfaces, the device enumerator's class
// and the two friendly-name keys) are defined here, with the values of the Windows SDK, and none
// is taken from mingw-w64: its headers have had wrong values (mingw-w64 10 gives
// IID_IAudioLoudness as ...1EE2890BF938 where Windows has ...1EE2890BD938, so a DLL built with
// it never finds a loudness control), and its import libraries do not carry them. The audio
// headers are read without INITGUID, so their DEFINE_GUID and DEFINE_PROPERTYKEY lines only
// declare; the definitions below are constexpr, so that checks can read them at compile time,
// and selectany, so that every translation unit may carry a copy and the linker keeps one. A
// translation unit that defines INITGUID before this header gets two definitions and does not
// compile. The COM runtime's own identifiers (IID_IUnknown, IID_IClassFactory, IID_IMallocSpy)
// come from mingw-w64's libuuid, whose values are those of every Windows since COM began.
#ifndef TAVIN_WINDOWS_AUDIO_H
#define TAVIN_WINDOWS_AUDIO_H

#if !defined(_WIN32)
#error "tavin_windows_audio.h is for Windows builds only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

// clang-format off: the order matters.
// Dependencies of the audio headers, read as plain declarations.
#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <ole2.h>
#include <oleauto.h>
#include <oaidl.h>
#include <ocidl.h>
#include <propidl.h>
#include <propsys.h>
#include <propvarutil.h>
#include <ks.h>
#include <ksmedia.h>

#include <propkeydef.h>
#include <mmdeviceapi.h>
#define GetTopologyObjects GetTopologyObject
#define IAudioAutoGainControl TavinMingwAutoGainControlAsShipped
#include <devicetopology.h>
#include <endpointvolume.h>
#undef IAudioAutoGainControl
#undef GetTopologyObjects
#include <functiondiscoverykeys_devpkey.h>
// clang-format on

// The automatic gain control switch of a part, as the system declares it.
struct IAudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

#if defined(__IAudioMidRange_INTERFACE_DEFINED__) && !defined(__IAudioMidrange_INTERFACE_DEFINED__)
using IAudioMidrange = IAudioMidRange;
#endif
#if defined(__ISubUnit_INTERFACE_DEFINED__) && !defined(__ISubunit_INTERFACE_DEFINED__)
using ISubunit = ISubUnit;
#endif

// clang-format off: one identifier a line, as the SDK writes them.
#define TAVIN_WINDOWS_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  extern "C" DECLSPEC_SELECTANY constexpr GUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
TAVIN_WINDOWS_GUID(CLSID_MMDeviceEnumerator, 0xBCDE0395, 0xE52F, 0x467C, 0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E);
TAVIN_WINDOWS_GUID(IID_IMMDeviceEnumerator,  0xA95664D2, 0x9614, 0x4F35, 0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6);
TAVIN_WINDOWS_GUID(IID_IMMDeviceCollection,  0x0BD7A1BE, 0x7A1A, 0x44DB, 0x83, 0x97, 0xCC, 0x53, 0x92, 0x38, 0x7B, 0x5E);
TAVIN_WINDOWS_GUID(IID_IMMDevice,            0xD666063F, 0x1587, 0x4E43, 0x81, 0xF1, 0xB9, 0x48, 0xE8, 0x07, 0x36, 0x3F);
TAVIN_WINDOWS_GUID(IID_IPropertyStore,       0x886D8EEB, 0x8CF2, 0x4446, 0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99);
TAVIN_WINDOWS_GUID(IID_IDeviceTopology,      0x2A07407E, 0x6497, 0x4A18, 0x97, 0x87, 0x32, 0xF7, 0x9B, 0xD0, 0xD9, 0x8F);
TAVIN_WINDOWS_GUID(IID_IConnector,           0x9C2C4058, 0x23F5, 0x41DE, 0x87, 0x7A, 0xDF, 0x3A, 0xF2, 0x36, 0xA0, 0x9E);
TAVIN_WINDOWS_GUID(IID_ISubunit,             0x82149A85, 0xDBA6, 0x4487, 0x86, 0xBB, 0xEA, 0x8F, 0x7F, 0xEF, 0xCC, 0x71);
TAVIN_WINDOWS_GUID(IID_IPart,                0xAE2DE0E4, 0x5BCA, 0x4F2D, 0xAA, 0x46, 0x5D, 0x13, 0xF8, 0xFD, 0xB3, 0xA9);
TAVIN_WINDOWS_GUID(IID_IPartsList,           0x6DAA848C, 0x5EB0, 0x45CC, 0xAE, 0xA5, 0x99, 0x8A, 0x2C, 0xDA, 0x1F, 0xFB);
TAVIN_WINDOWS_GUID(IID_IControlInterface,    0x45D37C3F, 0x5140, 0x444A, 0xAE, 0x24, 0x40, 0x07, 0x89, 0xF3, 0xCB, 0xF3);
TAVIN_WINDOWS_GUID(IID_IAudioEndpointVolume, 0x5CDF2C82, 0x841E, 0x4546, 0x97, 0x22, 0x0C, 0xF7, 0x40, 0x78, 0x22, 0x9A);
TAVIN_WINDOWS_GUID(IID_IPerChannelDbLevel,   0xC2F8E001, 0xF205, 0x4BC9, 0x99, 0xBC, 0xC1, 0x3B, 0x1E, 0x04, 0x8C, 0xCB);
TAVIN_WINDOWS_GUID(IID_IAudioVolumeLevel,    0x7FB7B48F, 0x531D, 0x44A2, 0xBC, 0xB3, 0x5A, 0xD5, 0xA1, 0x34, 0xB3, 0xDC);
TAVIN_WINDOWS_GUID(IID_IAudioBass,           0xA2B1A1D9, 0x4DB3, 0x425D, 0xA2, 0xB2, 0xBD, 0x33, 0x5C, 0xB3, 0xE2, 0xE5);
TAVIN_WINDOWS_GUID(IID_IAudioMidrange,       0x5E54B6D7, 0xB44B, 0x40D9, 0x9A, 0x9E, 0xE6, 0x91, 0xD9, 0xCE, 0x6E, 0xDF);
TAVIN_WINDOWS_GUID(IID_IAudioTreble,         0x0A717812, 0x694E, 0x4907, 0xB7, 0x4B, 0xBA, 0xFA, 0x5C, 0xFD, 0xCA, 0x7B);
TAVIN_WINDOWS_GUID(IID_IAudioMute,           0xDF45AEEA, 0xB74A, 0x4B6B, 0xAF, 0xAD, 0x23, 0x66, 0xB6, 0xAA, 0x01, 0x2E);
TAVIN_WINDOWS_GUID(IID_IAudioAutoGainControl,0x85401FD4, 0x6DE4, 0x4B9D, 0x98, 0x69, 0x2D, 0x67, 0x53, 0xA8, 0x2F, 0x3C);
TAVIN_WINDOWS_GUID(IID_IAudioLoudness,       0x7D8B1437, 0xDD53, 0x4350, 0x9C, 0x1B, 0x1E, 0xE2, 0x89, 0x0B, 0xD9, 0x38);
#undef TAVIN_WINDOWS_GUID

// The endpoint's friendly name ("Speakers (Realtek Audio)"), and the friendly name of the
// device interface behind an adapter's connector (the adapter's name, which tavinmix capture
// records).
extern "C" DECLSPEC_SELECTANY constexpr PROPERTYKEY PKEY_Device_FriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
extern "C" DECLSPEC_SELECTANY constexpr PROPERTYKEY PKEY_DeviceInterface_FriendlyName = {
    {0x026E516E, 0xB814, 0x414B, {0x83, 0xCD, 0x85, 0x6D, 0x6F, 0xEF, 0x48, 0x22}}, 2};
// clang-format on

// mingw-w64 10 ships PropVariantToBSTR in libpropsys.a but does not declare it; this is the
// system's declaration. A later header that declares it too repeats the same signature.
extern "C" HRESULT WINAPI PropVariantToBSTR(REFPROPVARIANT value, BSTR* text);

// Platform codes that mingw-w64's headers leave out.
#ifndef E_NOTFOUND
#define E_NOTFOUND HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
#endif
#ifndef AUDCLNT_E_DEVICE_INVALIDATED
#define AUDCLNT_E_DEVICE_INVALIDATED ((HRESULT)0x88890004L)
#endif

#endif  // TAVIN_WINDOWS_AUDIO_H
