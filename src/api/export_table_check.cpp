// The public header held against the table of the exports, when the library compiles: every
// row's function declared in tavinsound.h with the row's return type and arguments, and the
// row's x86 stack bytes (the module definition's decoration) what those arguments take. No
// code comes of this file. A declaration without its row is the export table test's to find
// (it reads the header's declarations).
#include <tavinsound.h>
#include <tavinsound_tables.h>

#include <cstddef>
#include <type_traits>

namespace tavin {
namespace {

// What the arguments take on the 32-bit x86 stack, whatever this build's target: a pointer
// 4 bytes, an int 4, a double 8.
template <class Argument>
constexpr std::size_t kX86Bytes = std::is_pointer_v<Argument> ? 4 : sizeof(Argument);
template <class Result, class... Arguments>
constexpr std::size_t X86StackBytes(Result(TAVINSOUND_CALL*)(Arguments...)) {
  return (std::size_t{0} + ... + kX86Bytes<Arguments>);
}

#define TAVIN_CHECK_ROW(name, ordinal, returns, shape, kind, slot, control)                 \
  static_assert(std::is_same_v<decltype(&::name),                                          \
                               returns(TAVINSOUND_CALL*) TAVINSOUND_PARAMETERS_##shape>,   \
                #name ": tavinsound.h declares another type than its row");                 \
  static_assert(X86StackBytes(&::name) == TAVINSOUND_X86_BYTES_##shape,                   \
                #name ": its row's x86 bytes are not what its arguments take");
TAVINSOUND_EXPORTS(TAVIN_CHECK_ROW)
#undef TAVIN_CHECK_ROW

// The ordinals run from 1 without a gap or a repeat.
constexpr int kOrdinals[] = {
#define TAVIN_ORDINAL(name, ordinal, returns, shape, kind, slot, control) ordinal,
    TAVINSOUND_EXPORTS(TAVIN_ORDINAL)
#undef TAVIN_ORDINAL
};
constexpr bool OrdinalsRunFromOne() {
  constexpr int count = static_cast<int>(sizeof kOrdinals / sizeof kOrdinals[0]);
  for (int wanted = 1; wanted <= count; ++wanted) {
    int found = 0;
    for (int ordinal : kOrdinals) found += ordinal == wanted ? 1 : 0;
    if (found != 1) return false;
  }
  return true;
}
static_assert(OrdinalsRunFromOne(), "the table's ordinals are not 1 to its number of rows");

}  // namespace
}  // namespace tavin
