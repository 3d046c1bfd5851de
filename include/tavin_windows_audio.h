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
// The interface identifiers, the device enumerator's class identifier and the property keys
// are not in mingw-w64's import libraries. The audio headers are therefore read with INITGUID
// defined, which turns each of their DEFINE_GUID / DEFINE_PROPERTYKEY lines into a selectany
// definition: every translation unit may carry a copy and the linker keeps one. Everything
// those headers pull in is included first, without INITGUID, so that only the audio
// identifiers are defined here.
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

// From here on DEFINE_GUID and DEFINE_PROPERTYKEY define (selectany) what they name.
#include <initguid.h>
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

// The automatic gain control switch of a part, as the system declares it. Its identifier,
// IID_IAudioAutoGainControl, comes from devicetopology.h above and is right.
struct IAudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

#if defined(__IAudioMidRange_INTERFACE_DEFINED__) && !defined(__IAudioMidrange_INTERFACE_DEFINED__)
using IAudioMidrange = IAudioMidRange;
inline constexpr const IID& IID_IAudioMidrange = IID_IAudioMidRange;
#endif
#if defined(__ISubUnit_INTERFACE_DEFINED__) && !defined(__ISubunit_INTERFACE_DEFINED__)
using ISubunit = ISubUnit;
inline constexpr const IID& IID_ISubunit = IID_ISubUnit;
#endif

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
