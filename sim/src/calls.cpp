// The steps every object shares: handing out and releasing references, and QueryInterface
// over the faces an object answers to.
#include "objects.h"

namespace tavinsim {

void Handout(Object& o) {
  ++o.handed;
  ++g_rt.acc.outstandingRefs;
  o.card->handedEver = true;
  ++o.card->outstanding;
}

ULONG DoAddRef(Object& o) {
  const SimLock lock;
  // An AddRef through a fully released object is a use after release; it still counts, so
  // the matching Release balances.
  if (o.handed == 0) ++g_rt.acc.callsOnReleased;
  Handout(o);
  return o.handed;
}

ULONG DoRelease(Object& o) {
  const SimLock lock;
  if (o.handed == 0) {
    ++g_rt.acc.overReleases;
    return 0;
  }
  --o.handed;
  --g_rt.acc.outstandingRefs;
  --o.card->outstanding;
  return o.handed;
}

HRESULT DoQueryInterface(Object& o, REFIID iid, void** out, std::initializer_list<Face> faces) {
  const Itf itf = InterfaceOf(iid);
  const Call call(o, MethodOf<IUnknown>("QueryInterface"), static_cast<std::uint32_t>(itf));
  if (call.Stops()) return call.Answer();
  if (out == nullptr) return E_POINTER;
  for (const Face& face : faces) {
    if (face.itf == itf) {
      *out = face.pointer;
      Handout(o);
      return S_OK;
    }
  }
  return E_NOINTERFACE;
}

HRESULT HandTaskString(const std::u16string& text, LPWSTR* out) {
  LPWSTR copy = AllocTaskString(text, /*counted=*/true);
  if (copy == nullptr) return E_OUTOFMEMORY;
  *out = copy;
  return S_OK;
}

}  // namespace tavinsim
