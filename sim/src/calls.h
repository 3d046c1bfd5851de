// What every method of a platform object shares: its opening (the lock, then Enter), handing
// out and releasing references, QueryInterface over the faces an object answers to, and the
// methods the simulator does not model.
#pragma once

#include "lock.h"
#include "sim.h"

namespace tavinsim {

// Counts a call and answers a pending injected failure: true when the call must stop and
// answer *hr.
inline bool TakeInjectedFailure(HRESULT* hr) {
  if (++g_rt.acc.calls != g_rt.failAt) return false;
  g_rt.failAt = 0;
  *hr = g_rt.failHr;
  return true;
}

// True when the call must stop and answer *hr (defined in objects.h, after Card).
inline bool Enter(Object& o, Method m, std::uint32_t arg, HRESULT* hr);

// The opening of every method: takes the lock, held for the whole call, then passes Enter.
// The method goes on only when the call does not stop:
//   const Call call(o, MethodOf<I>("GetLevel"), channel);
//   if (call.Stops()) return call.Answer();
class [[nodiscard]] Call {
 public:
  Call(Object& o, Method m, std::uint32_t arg = kNoArg) : stops_(Enter(o, m, arg, &answer_)) {}
  bool Stops() const { return stops_; }
  HRESULT Answer() const { return answer_; }

 private:
  SimLock lock_;  // first: taken before Enter runs
  HRESULT answer_ = S_OK;
  bool stops_;
};

void Handout(Object& o);
ULONG DoAddRef(Object& o);
ULONG DoRelease(Object& o);

// One interface an object answers to in QueryInterface, named by its type.
struct Face {
  Itf itf;
  void* pointer;
};
template <class I>
Face FaceOf(I* pointer) {
  return {kItfOf<I>, pointer};
}
HRESULT DoQueryInterface(Object& o, REFIID iid, void** out, std::initializer_list<Face> faces);

// A method the simulator does not model: a counted call like any other (an injected failure, a
// replaced card and fail rules come first), then E_NOTIMPL.
inline HRESULT NotModelled(Object& o, Method m, std::uint32_t arg = kNoArg) {
  const Call call(o, m, arg);
  return call.Stops() ? call.Answer() : E_NOTIMPL;
}

#define TAVINSIM_IUNKNOWN                                                         \
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;      \
  ULONG STDMETHODCALLTYPE AddRef() override { return DoAddRef(o); }              \
  ULONG STDMETHODCALLTYPE Release() override { return DoRelease(o); }

// Methods of interface I that answer E_NOTIMPL; the second form for methods whose first
// argument is an index, which "@N" fail keys can name.
#define TAVINSIM_NOT_MODELLED(I, name, ...)                     \
  HRESULT STDMETHODCALLTYPE name(__VA_ARGS__) override {        \
    return NotModelled(o, MethodOf<I>(#name));                  \
  }
#define TAVINSIM_NOT_MODELLED_AT(I, name, ...)                  \
  HRESULT STDMETHODCALLTYPE name(UINT index, __VA_ARGS__) override { \
    return NotModelled(o, MethodOf<I>(#name), index);           \
  }

// Hands `object` out as *out, one more reference counted.
template <class I, class T>
HRESULT HandObject(T* object, I** out) {
  *out = object;
  Handout(object->o);
  return S_OK;
}

// How many items a list holds, in *count.
template <class T>
HRESULT HandCount(const std::vector<T>& items, UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = static_cast<UINT>(items.size());
  return S_OK;
}

// Item `index` of a list, handed out as *out; an index past the end is refused.
template <class I, class T>
HRESULT HandItem(const std::vector<T*>& items, UINT index, I** out) {
  if (out == nullptr) return E_POINTER;
  if (index >= items.size()) return E_INVALIDARG;
  return HandObject(items[index], out);
}

// A task-memory copy of the text in *out, counted among the strings handed out.
HRESULT HandTaskString(const std::u16string& text, LPWSTR* out);

}  // namespace tavinsim
