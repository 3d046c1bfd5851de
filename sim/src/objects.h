// The card: every COM object of it lives as long as the card. A call through an object first
// passes Enter, which counts it, notes a call through a released object, answers a pending
// injected failure, refuses calls into a replaced card and applies the object's fail rules, in
// that order. Each object class implements its interfaces whole, in the platform's vtable
// order; the methods the simulator does not model answer E_NOTIMPL.
#pragma once

#include "endpoints.h"

namespace tavinsim {

struct Card {
  Card* nextRetired = nullptr;
  bool retired = false;
  bool handedEver = false;  // some object was handed out: the card can never be freed
  std::int64_t outstanding = 0;  // references into this card handed out, not yet released
  unsigned codePage = 1252;
  FailMap fail;  // system calls, the enumerator and its collections
  Enumerator enumerator;
  std::vector<std::unique_ptr<Device>> endpoints;
  std::vector<std::unique_ptr<Adapter>> adapters;
  std::unordered_map<std::u16string, Device*> byId;
  std::array<Device*, 2> defaults{};  // per flow: the default active endpoint, or null
  // EnumAudioEndpoints answers, made on first request: [flow][state mask].
  std::array<std::array<std::unique_ptr<Collection>, 16>, 3> collections;
  // What endpoint events left behind while a caller may still hold it: the objects of an
  // endpoint before its state changed, and the collections listed before. Freed at the next
  // event once nothing of them is held.
  std::vector<std::unique_ptr<Device>> goneEndpoints;
  std::vector<std::unique_ptr<Collection>> oldCollections;
};

// The record of calls (call_record.cpp): on while a caller asked for it.
extern bool g_recordingCalls;
void RecordCall(const Object& o, Method m, std::uint32_t arg);
void ClearCallRecord();

// The text TavinSim_Snapshot, TavinSim_LastError and TavinSim_CallRecord hand out, valid until
// the next of them.
const char* Publish(const std::string& text);
// The default endpoint of each flow among the endpoints active now.
void ChooseDefaults(Card& card);
// Connects an endpoint's own objects to each other (property store, topology, connector 0).
void WireEndpoint(Card& card, Device& device, const FailTable* fail);

// The two events of a session; "" when done, else why nothing changed.
std::string SetEndpointState(Card& card, const char* endpointId, const char* stateName);
std::string RemoveAdapter(Card& card, const char* adapterName);

// The calls an object of a device that went away still answers: its identity and its state.
constexpr bool AnswersWhenGone(Method m) {
  return m == MethodOf<IUnknown>("QueryInterface") || m == MethodOf<IMMDevice>("GetId") ||
         m == MethodOf<IMMDevice>("GetState");
}

// True when the call must stop and answer *hr.
inline bool Enter(Object& o, Method m, std::uint32_t arg, HRESULT* hr) {
  if (g_recordingCalls) [[unlikely]] RecordCall(o, m, arg);
  if (o.handed == 0) ++g_rt.acc.callsOnReleased;
  if (TakeInjectedFailure(hr)) return true;
  if (o.card->retired || o.gone) [[unlikely]] {
    if (o.card->retired || !AnswersWhenGone(m)) {
      *hr = AUDCLNT_E_DEVICE_INVALIDATED;
      return true;
    }
  }
  if (o.fail != nullptr) [[unlikely]] {
    return o.fail->Check(m, arg, hr);
  }
  return false;
}

// Builds a card from a JSON document. Null and *error set when the document is refused.
std::unique_ptr<Card> ParseCard(const char* text, std::size_t length, std::string* error);
// The card as a JSON document, with current values, plus the accounting.
std::string SnapshotCard(const Card& card);
// The built-in reference card's document.
extern const char* const kReferenceCard;

}  // namespace tavinsim
