#include "devices/listing.h"

#include <cstdlib>
#include <cstring>

#include <tavin_com.h>

#include "devices/narrow.h"
#include "platform/platform.h"

namespace tavin {

int CountActiveEndpoints(EDataFlow flow, int* count) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (CreateDeviceEnumerator(enumerator.Receive()) != S_OK) return 1;
  ComPtr<IMMDeviceCollection> collection;
  // Not examined: once the enumerator exists the platform delivers the collection. Should it
  // be missing all the same, nothing absent is used.
  (void)enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.Receive());
  if (!collection) return 1;
  UINT n = 0;
  (void)collection->GetCount(&n);  // not examined: a failed count reads as 0
  *count = static_cast<int>(n);
  enumerator.Reset();
  return 0;
}

DescribeResult DescribeActiveEndpoint(EDataFlow flow, UINT index, char* name, char* id,
                                      UINT* count) {
  ScopedComInit com;
  ComPtr<IMMDeviceEnumerator> enumerator;
  if (CreateDeviceEnumerator(enumerator.Receive()) != S_OK) return DescribeResult::kUnavailable;
  // As in CountActiveEndpoints the outputs tell, not the results: a missing collection or
  // endpoint makes the entry unavailable, and a count that cannot be read leaves 0, which puts
  // every index out of range.
  ComPtr<IMMDeviceCollection> collection;
  (void)enumerator->EnumAudioEndpoints(flow, DEVICE_STATE_ACTIVE, collection.Receive());
  enumerator.Reset();
  if (!collection) return DescribeResult::kUnavailable;
  UINT n = 0;
  (void)collection->GetCount(&n);
  if (index >= n) {
    *count = n;
    return DescribeResult::kOutOfRange;
  }
  ComPtr<IMMDevice> endpoint;
  (void)collection->Item(index, endpoint.Receive());
  collection.Reset();
  if (!endpoint) return DescribeResult::kUnavailable;

  WriteFriendlyName(endpoint.Get(), name);

  TaskString identifier;
  (void)endpoint->GetId(identifier.Receive());  // an unreadable identifier is written as ""
  NarrowIdentifier(identifier.Get(), id);
  return DescribeResult::kWritten;
}

void WriteFriendlyName(IMMDevice* endpoint, char* name) {
  ComPtr<IPropertyStore> store;
  (void)endpoint->OpenPropertyStore(STGM_READ, store.Receive());
  PropVariant value;
  if (store) (void)store->GetValue(PKEY_Device_FriendlyName, value.Receive());
  store.Reset();
  Bstr text;
  (void)FriendlyNameToBstr(value.Get(), text.Receive());  // an unreadable name narrows to ""
  char* narrow = NarrowBstr(text.Get());
  if (narrow == nullptr) {
    name[0] = '\0';
    return;
  }
  // Names are the user's and the driver's text, of any length: the buffer holds 255 bytes.
  const size_t kept = KeptInNameBuffer(narrow, std::strlen(narrow));
  std::memcpy(name, narrow, kept);
  name[kept] = '\0';
  std::free(narrow);
}

}  // namespace tavin
