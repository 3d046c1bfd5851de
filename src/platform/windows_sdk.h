// The Windows SDK as the core sees it (mingw-w64 headers): the COM library, the audio endpoint
// services and device topology, the property system and the automation string routines.
// Included only through platform/platform.h.
//
// The interface identifiers, the device enumerator's class identifier and the friendly-name
// property key are not in mingw-w64's import libraries. The audio headers are therefore read
// with INITGUID defined, which turns each of their DEFINE_GUID / DEFINE_PROPERTYKEY lines into
// a selectany definition: every translation unit may carry a copy and the linker keeps one.
// Everything those headers pull in is included first, without INITGUID, so that only the
// audio identifiers are defined here.
#pragma once

#if !defined(_WIN32)
#error "windows_sdk.h is for Windows builds only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

// Dependencies of the audio headers, read as plain declarations.
#include <windows.h>
#include <objbase.h>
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

// mingw-w64 10's devicetopology.h has two mistakes in interfaces the core calls: IPart's
// GetTopologyObject is spelled GetTopologyObjects (right slot, wrong name), and
// IAudioAutoGainControl declares GetEnabled(BOOL, LPCGUID) and GetMute(BOOL*) where the
// system has GetEnabled(BOOL*) and SetEnabled(BOOL, LPCGUID). The header is read with the
// first name corrected and the second interface renamed out of the way; the correct
// IAudioAutoGainControl is declared below. Both are harmless where the header is right.
#define GetTopologyObjects GetTopologyObject
#define IAudioAutoGainControl TavinMingwAutoGainControlAsShipped
#include <devicetopology.h>
#include <endpointvolume.h>
#undef IAudioAutoGainControl
#undef GetTopologyObjects

#include <functiondiscoverykeys_devpkey.h>

// The automatic gain control switch of a part, as the system declares it (vtable order:
// IUnknown, GetEnabled, SetEnabled). Its identifier, IID_IAudioAutoGainControl, comes from
// devicetopology.h above.
struct IAudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

// mingw-w64 10 ships PropVariantToBSTR in libpropsys.a but does not declare it; this is the
// system's declaration. A later header that declares it too repeats the same signature.
extern "C" HRESULT WINAPI PropVariantToBSTR(REFPROPVARIANT value, BSTR* text);

// mingw-w64 10 spells the mid-range tone control IAudioMidRange; the system's name is
// IAudioMidrange (same identifier, same methods).
#if defined(__IAudioMidRange_INTERFACE_DEFINED__) && !defined(__IAudioMidrange_INTERFACE_DEFINED__)
using IAudioMidrange = IAudioMidRange;
inline constexpr const IID& IID_IAudioMidrange = IID_IAudioMidRange;
#endif

// Platform codes the core names that mingw-w64's headers leave out.
#ifndef E_NOTFOUND
#define E_NOTFOUND HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
#endif
#ifndef AUDCLNT_E_DEVICE_INVALIDATED
#define AUDCLNT_E_DEVICE_INVALIDATED ((HRESULT)0x88890004L)
#endif
