// Owners of what one call obtains from the audio platform: an interface reference, a
// task-memory string, a platform string, a property value, a COM initialisation. Each releases
// what it holds exactly once, at the end of its scope or earlier through Reset where the order
// of releases matters. None can be copied; none hands out the address of what it holds except
// through Receive, which requires it to be empty. The library, tavinmix and the tests all hold
// platform objects through these.
//
// The platform is the Windows SDK on Windows (as include/tavin_windows_audio.h mends it) and the
// simulated sound system's declarations of the same names elsewhere.
#ifndef TAVIN_COM_H
#define TAVIN_COM_H

#if defined(_WIN32)
#include <tavin_windows_audio.h>
#else
#include <tavinsim_platform.h>
#endif

#include <cassert>
#include <utility>

namespace tavin {

// One counted reference to a platform interface.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      ptr_ = std::exchange(other.ptr_, nullptr);
    }
    return *this;
  }
  ~ComPtr() { Reset(); }

  T* Get() const { return ptr_; }
  T* operator->() const {
    assert(ptr_ != nullptr);
    return ptr_;
  }
  explicit operator bool() const { return ptr_ != nullptr; }

  // Where a platform call writes a new reference. The holder must be empty.
  T** Receive() {
    assert(ptr_ == nullptr);
    return &ptr_;
  }

  // Gives the reference away; the holder is empty afterwards.
  T* Detach() { return std::exchange(ptr_, nullptr); }

  void Reset() {
    if (T* held = std::exchange(ptr_, nullptr)) held->Release();
  }

 private:
  T* ptr_ = nullptr;
};

// The untyped out-parameter of a request that names its interface by identifier
// (QueryInterface, Activate, CoCreateInstance). The identifier the caller passes must be T's;
// the typed requests below take it from T instead and are preferred wherever T has a row.
template <class T>
void** ReceiveUntyped(ComPtr<T>& out) {
  return reinterpret_cast<void**>(out.Receive());
}

// Each interface requested by type, tied to its identifier: a request names the type it wants
// and the identifier follows from it, so no request can name one interface and receive
// another. Specialised once per interface below; an interface without a row does not compile.
template <class Interface>
struct InterfaceId;

#define TAVIN_INTERFACE_ID(Interface)                   \
  template <>                                           \
  struct InterfaceId<Interface> {                       \
    static const IID& Get() { return IID_##Interface; } \
  };

TAVIN_INTERFACE_ID(IMMDeviceEnumerator)
TAVIN_INTERFACE_ID(IDeviceTopology)
TAVIN_INTERFACE_ID(IConnector)
TAVIN_INTERFACE_ID(IPart)
TAVIN_INTERFACE_ID(IAudioEndpointVolume)
TAVIN_INTERFACE_ID(IAudioVolumeLevel)
TAVIN_INTERFACE_ID(IPerChannelDbLevel)
TAVIN_INTERFACE_ID(IAudioBass)
TAVIN_INTERFACE_ID(IAudioTreble)
TAVIN_INTERFACE_ID(IAudioMidrange)
TAVIN_INTERFACE_ID(IAudioMute)
TAVIN_INTERFACE_ID(IAudioAutoGainControl)
TAVIN_INTERFACE_ID(IAudioLoudness)

#undef TAVIN_INTERFACE_ID

// The requests that hand back an interface chosen by identifier, typed: T names the interface
// and its identifier both. `out` must be empty; it holds the reference when the call gives
// one. Each returns the platform's result.
template <class T>
HRESULT QueryInterfaceInto(IUnknown* object, ComPtr<T>& out) {
  return object->QueryInterface(InterfaceId<T>::Get(), ReceiveUntyped(out));
}

// A control of a part (volume level, mute, tone, switch).
template <class T>
HRESULT ActivateOnPart(IPart* part, ComPtr<T>& out) {
  return part->Activate(CLSCTX_ALL, InterfaceId<T>::Get(), ReceiveUntyped(out));
}

// An object of an endpoint (its device topology, its endpoint volume).
template <class T>
HRESULT ActivateOnEndpoint(IMMDevice* endpoint, DWORD context, ComPtr<T>& out) {
  return endpoint->Activate(InterfaceId<T>::Get(), context, nullptr, ReceiveUntyped(out));
}

// A wide string allocated by the platform in task memory (GetId, GetName).
class TaskString {
 public:
  TaskString() = default;
  TaskString(const TaskString&) = delete;
  TaskString& operator=(const TaskString&) = delete;
  ~TaskString() { Reset(); }

  LPWSTR Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  LPWSTR* Receive() {
    assert(text_ == nullptr);
    return &text_;
  }
  LPWSTR Detach() { return std::exchange(text_, nullptr); }
  void Reset() {
    if (LPWSTR held = std::exchange(text_, nullptr)) CoTaskMemFree(held);
  }

 private:
  LPWSTR text_ = nullptr;
};

// A platform string (BSTR) with its stored length.
class Bstr {
 public:
  Bstr() = default;
  explicit Bstr(BSTR adopted) : text_(adopted) {}
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  ~Bstr() { Reset(); }

  BSTR Get() const { return text_; }
  explicit operator bool() const { return text_ != nullptr; }
  BSTR* Receive() {
    assert(text_ == nullptr);
    return &text_;
  }
  void Reset() {
    if (BSTR held = std::exchange(text_, nullptr)) SysFreeString(held);
  }

 private:
  BSTR text_ = nullptr;
};

// A property value that starts empty and is cleared at the end of its scope.
class PropVariant {
 public:
  PropVariant() { PropVariantInit(&value_); }
  PropVariant(const PropVariant&) = delete;
  PropVariant& operator=(const PropVariant&) = delete;
  ~PropVariant() { (void)PropVariantClear(&value_); }  // nothing to do if clearing fails

  const PROPVARIANT& Get() const { return value_; }
  PROPVARIANT* Receive() { return &value_; }

 private:
  PROPVARIANT value_;
};

// COM initialised for the single-threaded apartment for the length of one operation.
// CoUninitialize runs once at the end, and only when CoInitialize succeeded (S_OK or S_FALSE):
// a thread that the host already put in the multithreaded apartment refuses the call, and
// uninitialising there would end the host's own initialisation.
class ScopedComInit {
 public:
  ScopedComInit() : initialised_(CoInitialize(nullptr) >= 0) {}
  ScopedComInit(const ScopedComInit&) = delete;
  ScopedComInit& operator=(const ScopedComInit&) = delete;
  ~ScopedComInit() {
    if (initialised_) CoUninitialize();
  }

 private:
  bool initialised_;
};

}  // namespace tavin

#endif  // TAVIN_COM_H
