// Names compared as people read them: full Unicode case folding ("KOPFHÖRER" and "Kopfhörer",
// "STRASSE" and "Straße" are the same name).
#pragma once

#include <string>
#include <string_view>

namespace tavinmix {

// The UTF-8 text with every character replaced by its full case folding; bytes that are not
// UTF-8 are kept as they are.
std::string FoldCase(std::string_view utf8);

}  // namespace tavinmix
