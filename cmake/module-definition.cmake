# TavinSound.dll's module definition, made from the table of the exports
# (include/tavinsound_tables.h) when configuring: each export with its fixed ordinal, in the
# order of the ordinals. On x86 each entry carries the __stdcall decoration (Name@bytes of
# arguments) and the DLL is linked with --kill-at, so that the export table shows the plain
# names while the import library still resolves the decorated symbols that a C or C++ host
# compiles against; x64 has one calling convention and no decoration: plain names.
#
#   tavin_module_definition(OUTPUT DECORATED)   DECORATED: TRUE for x86, FALSE for x64
#
# The Linux build writes it too, for the export table test (tests/api/export_table_test.py),
# which holds it against the table as scripts/export_table.py reads it.

function(tavin_module_definition output decorated)
  set(table ${TAVIN_EXPORT_TABLE})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} byte_lines REGEX "^#define TAVINSOUND_X86_BYTES_")
  foreach(line IN LISTS byte_lines)
    string(REGEX MATCH "TAVINSOUND_X86_BYTES_([A-Z_0-9]+) ([0-9]+)" _ "${line}")
    set(bytes_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endforeach()
  # Each row of the exports (an X whose second column is an ordinal) up to its closing
  # parenthesis: without the line's trailing backslash, which would join it to the next item of
  # the list.
  file(READ ${table} text)
  string(REGEX MATCHALL "\n  X\\([A-Za-z_0-9]+, [0-9]+,[^)\n]*\\)" rows "${text}")
  set(count 0)
  foreach(row IN LISTS rows)
    if(NOT row MATCHES "^\n  X\\(([A-Za-z_][A-Za-z_0-9]*), ([0-9]+), [a-z]+, ([A-Z_0-9]+),")
      message(FATAL_ERROR "${table}: a row not read: ${row}")
    endif()
    set(name ${CMAKE_MATCH_1})
    set(ordinal ${CMAKE_MATCH_2})
    set(shape ${CMAKE_MATCH_3})
    if(NOT DEFINED bytes_${shape})
      message(FATAL_ERROR "${table}: ${name}'s shape ${shape} has no TAVINSOUND_X86_BYTES_${shape}")
    endif()
    if(DEFINED entry_${ordinal})
      message(FATAL_ERROR "${table}: ordinal ${ordinal} is in two rows")
    endif()
    if(decorated)
      set(entry_${ordinal} "${name}@${bytes_${shape}}")
    else()
      set(entry_${ordinal} "${name}")
    endif()
    math(EXPR count "${count} + 1")
  endforeach()

  set(text "; TavinSound.dll's exports with their fixed ordinals, made from include/tavinsound_tables.h.\n")
  string(APPEND text "LIBRARY \"TavinSound.dll\"\nEXPORTS\n")
  foreach(ordinal RANGE 1 ${count})
    if(NOT DEFINED entry_${ordinal})
      message(FATAL_ERROR "${table}: no row has ordinal ${ordinal} (${count} rows)")
    endif()
    string(LENGTH "${entry_${ordinal}}" width)
    math(EXPR pad "26 - ${width}")
    if(pad LESS 1)
      set(pad 1)
    endif()
    string(REPEAT " " ${pad} spaces)
    string(APPEND text "  ${entry_${ordinal}}${spaces}@${ordinal}\n")
  endforeach()
  file(CONFIGURE OUTPUT ${output} CONTENT "${text}" @ONLY)
endfunction()
