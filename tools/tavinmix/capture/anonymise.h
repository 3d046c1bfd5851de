// A captured card made safe to send: its identifiers, which tell one machine from another,
// replaced by made-up ones, and optionally the friendly names people give their devices and
// the adapters' names, which tell the hardware. The same card gives the same result; every
// reference to an identifier (an endpoint's connector, the links) follows it.
#pragma once

#include "card/card_model.h"

namespace tavinmix {

enum class Anonymise { Nothing, Identifiers, IdentifiersAndNames };

void AnonymiseCard(CardModel& card, Anonymise what);

}  // namespace tavinmix
