// The platform tavinsim.dll implements: the Windows SDK's own interface declarations (mingw-w64
// headers), so that its objects carry the system's vtables and identifiers.
//
// Four audio interfaces are declared wrongly in mingw-w64 10's devicetopology.h and are
// corrected here from the system's documentation: IPart's tenth method is GetTopologyObject
// (the header says GetTopologyObjects; the slot is right), IAudioAutoGainControl's methods are
// GetEnabled(BOOL*) and SetEnabled(BOOL, LPCGUID) (the header declares GetEnabled(BOOL,
// LPCGUID) and GetMute(BOOL*)), and the mid-range control and the subunit are IAudioMidrange
// and ISubunit (the header spells them IAudioMidRange and ISubUnit; identifiers and methods
// are right). The core's view of the SDK makes the corrections it needs in its own header;
// the two are written independently, so that a mistake in either shows as a difference
// between the Linux and the Windows runs instead of passing both.
//
// The audio headers are read with INITGUID, which makes each of their identifiers a selectany
// definition (mingw-w64's import libraries lack them); what they include is read first without.
#pragma once

#if !defined(_WIN32)
#error "sim/src/windows/sdk.h is for the Windows build only"
#endif

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif

#include <windows.h>
#include <objbase.h>
#include <objidl.h>
#include <ole2.h>
#include <oleauto.h>
#include <propidl.h>
#include <propsys.h>
#include <ks.h>
#include <ksmedia.h>

#include <initguid.h>
#include <propkeydef.h>
#include <mmdeviceapi.h>
#define GetTopologyObjects GetTopologyObject
#define IAudioAutoGainControl TavinSimMisdeclaredAutoGainControl
#include <devicetopology.h>
#include <endpointvolume.h>
#undef IAudioAutoGainControl
#undef GetTopologyObjects
#include <functiondiscoverykeys_devpkey.h>

// The automatic gain control of a part: IUnknown, then GetEnabled, SetEnabled. Its identifier
// IID_IAudioAutoGainControl is the header's, which is right.
struct IAudioAutoGainControl : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE GetEnabled(BOOL* enabled) = 0;
  virtual HRESULT STDMETHODCALLTYPE SetEnabled(BOOL enable, LPCGUID eventContext) = 0;
};

#if defined(__IAudioMidRange_INTERFACE_DEFINED__) && !defined(__IAudioMidrange_INTERFACE_DEFINED__)
using IAudioMidrange = IAudioMidRange;
inline constexpr const IID& IID_IAudioMidrange = IID_IAudioMidRange;
#endif
#if defined(__ISubUnit_INTERFACE_DEFINED__) && !defined(__ISubunit_INTERFACE_DEFINED__)
using ISubunit = ISubUnit;  // the same spelling mistake (identifier and methods are right)
inline constexpr const IID& IID_ISubunit = IID_ISubUnit;
#endif

// Codes the simulator answers that mingw-w64's headers leave out.
#ifndef E_NOTFOUND
#define E_NOTFOUND HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
#endif
#ifndef AUDCLNT_E_DEVICE_INVALIDATED
#define AUDCLNT_E_DEVICE_INVALIDATED ((HRESULT)0x88890004L)
#endif
