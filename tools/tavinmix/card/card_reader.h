// A card model read from a card document as the simulator's snapshot writes it: the same keys
// the card writer writes (card_writer.h), and what a card leaves out at its default.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include "card/card_model.h"

namespace tavinmix {

// Reads a card that the simulator has checked already (its snapshot); a key of the wrong kind
// throws nlohmann::json's type_error. Failure rules and the code page are not part of the model.
CardModel CardFromSnapshot(const nlohmann::json& card);

}  // namespace tavinmix
