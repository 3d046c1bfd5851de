/*
 * Implements the keyword test, the crossing from an endpoint to its adapter, and the one-part
 * steps that the scans' walks share. A KeywordSet widens its keywords once, when it is made, and
 * Matches only compares them with a lower-cased part name. BridgeToPeerPart and the step functions
 * each drop one interface as soon as they hold the next.
 */
#include "topology/walk.h"

#include "devices/narrow.h"

namespace tavin {

KeywordSet::KeywordSet(const char* first, const char* second, const char* third) {
  for (const char* keyword : {first, second, third}) {
    if (keyword == nullptr) continue;
    const int length = lstrlenA(keyword) + 1;  // the terminator counts
    // A slot is used even when its keyword cannot be widened. It is then left empty, and Matches
    // skips it. For example, "microphone" needs 11 characters, which is more than 8, so it is
    // stored empty.
    WCHAR* wide = keywords_[count_++];
    if (length > kMaxKeywordLength ||
        MultiByteToWideChar(CP_ACP, 0, keyword, length, wide, kMaxKeywordLength) == 0) {
      wide[0] = 0;
    }
  }
}

bool KeywordSet::Matches(IPart* part) const {
  TaskString name;
  if (part->GetName(name.Receive()) != S_OK || !name) return false;
  LowerAsciiInPlace(name.Get());
  for (int i = 0; i < count_; ++i) {
    if (keywords_[i][0] != 0 && ContainsText(name.Get(), keywords_[i])) return true;
  }
  return false;
}

ComPtr<IPart> BridgeToPeerPart(ComPtr<IDeviceTopology> endpointTopology) {
  ComPtr<IConnector> endpointConnector;
  HRESULT hr = endpointTopology->GetConnector(0, endpointConnector.Receive());
  endpointTopology.Reset();
  if (hr != S_OK) return {};
  ComPtr<IConnector> adapterConnector;
  hr = endpointConnector->GetConnectedTo(adapterConnector.Receive());
  endpointConnector.Reset();
  if (hr != S_OK) return {};
  ComPtr<IPart> peer;
  hr = QueryInterfaceInto(adapterConnector.Get(), peer);
  if (hr != S_OK) peer.Reset();
  return peer;
}

namespace {

enum class Direction { kUpstream, kDownstream };

bool StepToFirstPart(ComPtr<IPart>& part, Direction direction) {
  ComPtr<IPartsList> list;
  const HRESULT hr = direction == Direction::kUpstream ? part->EnumPartsIncoming(list.Receive())
                                                       : part->EnumPartsOutgoing(list.Receive());
  // The part is released before its list is read, so on any failure the caller is left with an
  // empty part.
  part.Reset();
  return hr == S_OK && list->GetPart(0, part.Receive()) == S_OK;
}

}  // namespace

bool StepUpstream(ComPtr<IPart>& part) { return StepToFirstPart(part, Direction::kUpstream); }

bool StepDownstream(ComPtr<IPart>& part) { return StepToFirstPart(part, Direction::kDownstream); }

}  // namespace tavin
