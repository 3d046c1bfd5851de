// Counting and describing the active endpoints of one direction. Nothing here touches the
// sound-card state, so these may run at any time.
#pragma once

#include "platform/platform.h"

namespace tavin {

// Writes the number of active endpoints of `flow` to *count and returns 0; returns 1 with
// *count untouched when the device enumerator cannot be created.
int CountActiveEndpoints(EDataFlow flow, int* count);

enum class DescribeResult { kWritten, kUnavailable, kOutOfRange };

// Writes the friendly name of active endpoint `index` of `flow` into `name` (narrowed by
// NarrowBstr) and its identifier into `id`, each at most 254 bytes, cut at a character
// boundary, and a terminator. When
// the index is not below the number of active endpoints, nothing is written and that number
// goes to *count.
DescribeResult DescribeActiveEndpoint(EDataFlow flow, UINT index, char* name, char* id,
                                      UINT* count);

// Writes the endpoint's friendly name, narrowed, into `name` (kNameBufferSize bytes): at most
// 254 bytes, cut as KeptInNameBuffer says, and a terminator; a name that cannot be read is
// written as "".
void WriteFriendlyName(IMMDevice* endpoint, char* name);

}  // namespace tavin
