// The four listing exports. They touch no state of the library and may run at any time.
#include <tavinsound.h>

#include "devices/listing.h"

using namespace tavin;

extern "C" {

int TAVINSOUND_CALL GetNumberPlayDevices(int* count) {
  return CountActiveEndpoints(eRender, count);
}

int TAVINSOUND_CALL GetNumberRecordDevices(int* count) {
  return CountActiveEndpoints(eCapture, count);
}

int TAVINSOUND_CALL GetPlayBackDevice(unsigned int index, char* name, char* identifier) {
  UINT count = 0;
  switch (DescribeActiveEndpoint(eRender, index, name, identifier, &count)) {
    case DescribeResult::kWritten:
      return 0;
    case DescribeResult::kUnavailable:
    case DescribeResult::kOutOfRange:
      break;
  }
  return -1;
}

// Hosts have always been told the number of recording endpoints for an index out of range
// (and -1 when there are none).
int TAVINSOUND_CALL GetRecordDevice(unsigned int index, char* name, char* identifier) {
  UINT count = 0;
  switch (DescribeActiveEndpoint(eCapture, index, name, identifier, &count)) {
    case DescribeResult::kWritten:
      return 0;
    case DescribeResult::kOutOfRange:
      return count >= 1 ? static_cast<int>(count) : -1;
    case DescribeResult::kUnavailable:
      break;
  }
  return -1;
}

}  // extern "C"
