// A card model written in the card format (docs/card-format.md), with the keys in the order the
// simulator's snapshot writes them, indented by two spaces. The same bytes on every platform.
#pragma once

#include <string>

#include "card/card_model.h"

namespace tavinmix {

std::string CardDocument(const CardModel& card);

}  // namespace tavinmix
