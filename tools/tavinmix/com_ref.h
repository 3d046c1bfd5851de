// Owners of what tavinmix obtains from the audio platform directly: an interface reference, a
// task-memory string, a property value, a COM initialisation. Each releases what it holds once,
// at the end of its scope; none can be copied; Receive hands out the place a call writes to and
// requires the owner to be empty.
#pragma once

#include <cassert>
#include <utility>

#include "audio_platform.h"

namespace tavinmix {

// The identifier of each interface tavinmix asks for by type.
template <class T>
const IID& IidOf();
#define TAVINMIX_IID_OF(Interface)       \
  template <>                            \
  inline const IID& IidOf<Interface>() { \
    return IID_##Interface;              \
  }
TAVINMIX_IID_OF(IMMDeviceEnumerator)
TAVINMIX_IID_OF(IDeviceTopology)
TAVINMIX_IID_OF(IConnector)
TAVINMIX_IID_OF(IPart)
TAVINMIX_IID_OF(IAudioEndpointVolume)
TAVINMIX_IID_OF(IPerChannelDbLevel)
TAVINMIX_IID_OF(IAudioMute)
TAVINMIX_IID_OF(IAudioAutoGainControl)
TAVINMIX_IID_OF(IAudioLoudness)
#undef TAVINMIX_IID_OF

// One counted reference to a platform interface.
template <class T>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ComRef(ComRef&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComRef& operator=(ComRef&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ~ComRef() { Reset(); }

  T** Receive() {
    assert(p_ == nullptr);
    return &p_;
  }
  // The untyped out-parameter of a request by identifier (QueryInterface, Activate).
  void** ReceiveAs() { return reinterpret_cast<void**>(Receive()); }
  T* Get() const { return p_; }
  T* operator->() const {
    assert(p_ != nullptr);
    return p_;
  }
  explicit operator bool() const { return p_ != nullptr; }
  void Reset() {
    if (T* held = std::exchange(p_, nullptr)) held->Release();
  }

 private:
  T* p_ = nullptr;
};

// QueryInterface for T, into an empty holder; the platform's result.
template <class T>
HRESULT QueryInto(IUnknown* object, ComRef<T>& out) {
  return object->QueryInterface(IidOf<T>(), out.ReceiveAs());
}

// A string the platform allocated with the task allocator.
class TaskText {
 public:
  TaskText() = default;
  TaskText(const TaskText&) = delete;
  TaskText& operator=(const TaskText&) = delete;
  ~TaskText() { CoTaskMemFree(p_); }
  LPWSTR* Receive() {
    assert(p_ == nullptr);
    return &p_;
  }
  const WCHAR* Get() const { return p_; }

 private:
  LPWSTR p_ = nullptr;
};

// A property value, cleared at the end of the scope.
class PropertyValue {
 public:
  PropertyValue() { PropVariantInit(&value_); }
  PropertyValue(const PropertyValue&) = delete;
  PropertyValue& operator=(const PropertyValue&) = delete;
  ~PropertyValue() {
    (void)PropVariantClear(&value_);  // frees the string it may hold; nothing else to undo
  }
  PROPVARIANT* Receive() { return &value_; }
  const PROPVARIANT& Get() const { return value_; }

 private:
  PROPVARIANT value_;
};

// COM on this thread for the scope. S_OK and S_FALSE both take a reference, which the end of
// the scope gives back; a thread already in another apartment model (RPC_E_CHANGED_MODE) can
// use COM as it is and takes none.
class ComInit {
 public:
  ComInit() : result_(CoInitialize(nullptr)) {}
  ComInit(const ComInit&) = delete;
  ComInit& operator=(const ComInit&) = delete;
  ~ComInit() {
    if (result_ == S_OK || result_ == S_FALSE) CoUninitialize();
  }

 private:
  HRESULT result_;
};

}  // namespace tavinmix
