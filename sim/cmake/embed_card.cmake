# Writes a C++ source holding a card document as a raw string literal, so a built-in card is the
# file itself. Run at build time:
#   cmake -DCARD=<json> -DOUT=<cpp> [-DNAMESPACE=<ns>] [-DSYMBOL=<name>] -P embed_card.cmake
# The constant is tavinsim::kReferenceCard unless NAMESPACE and SYMBOL say otherwise.
if(NOT DEFINED NAMESPACE)
  set(NAMESPACE tavinsim)
endif()
if(NOT DEFINED SYMBOL)
  set(SYMBOL kReferenceCard)
endif()
file(READ "${CARD}" text)
string(FIND "${text}" ")tavin_card\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${CARD} contains the raw string delimiter )tavin_card\"")
endif()
set(content "// Generated from ${CARD} at build time; do not edit.\n")
string(APPEND content "namespace ${NAMESPACE} {\n")
string(APPEND content "extern const char* const ${SYMBOL};\n")
string(APPEND content "const char* const ${SYMBOL} = R\"tavin_card(${text})tavin_card\";\n")
string(APPEND content "}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUT}.tmp" "${content}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
