# Settings of the Windows builds (included by the top-level CMakeLists.txt on WIN32, before
# src/ is added): 32-bit (x86, toolchain cmake/mingw-w64-i686.cmake) or 64-bit (x64, toolchain
# cmake/mingw-w64-x86_64.cmake), from the same sources.

if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  set(TAVIN_WINDOWS_ARCH x86)
elseif(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(TAVIN_WINDOWS_ARCH x64)
else()
  message(FATAL_ERROR "TavinSound.dll is built for x86 or x64: use cmake/mingw-w64-i686.cmake "
                      "or cmake/mingw-w64-x86_64.cmake")
endif()

if(TAVIN_WINDOWS_ARCH STREQUAL "x86")
  # Levels are single-precision decibels and the percent scale rounds to single precision at
  # each step. x87 arithmetic keeps intermediates in extended precision, which changes some
  # readings; with SSE2 every float operation is rounded as written, as on the other builds
  # (x64 has no other floating-point unit to choose).
  add_compile_options(-msse2 -mfpmath=sse)

  # A host may call with the stack aligned to 4 bytes only (all the 32-bit Windows ABI
  # promises): functions that need more realign it themselves. mingw-w64's GCC assumes this
  # by default; it is stated here so that no other default can change it. (x64 callers keep
  # 16 bytes.)
  add_compile_options(-mincoming-stack-boundary=2)
endif()

# The DLL imports system DLLs only: the GCC and C++ runtimes are linked in.
add_link_options(-static -static-libgcc -static-libstdc++)

# The DLL and every program beside it in bin/ (Windows finds a DLL next to the program that
# loads it); the import library in lib/. One build tree holds one architecture; the install
# tree keeps them apart as the Windows SDKs do, a folder per architecture: bin/x86, bin/x64,
# lib/x86, lib/x64, and one include/.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)


# The Windows test hosts (run under Wine from the Linux build's CTest, or by
# scripts/windows-test.sh).
option(TAVIN_BUILD_WINDOWS_TESTS "Build the Windows test hosts" ON)
if(TAVIN_BUILD_WINDOWS_TESTS)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/windows ${CMAKE_BINARY_DIR}/tests/windows)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tests/abi ${CMAKE_BINARY_DIR}/tests/abi)
endif()

# The shipped TavinSound.dll carries no symbol table and no debug information. Its link runs
# through scripts/windows-strip-link.sh, which keeps the image as linked beside it as
# TavinSound.debug.dll (symbols and, in RelWithDebInfo and Debug, DWARF debug information)
# and then strips TavinSound.dll. Stripping removes only the symbol table and the debug
# sections: image base, code and data stay exactly as linked, so the debug copy describes the
# shipped file (tests/windows/check_dll.py checks both). The target is made in src/, after
# this file, hence the deferred call.
function(_tavin_strip_shipped_dll)
  if(NOT TARGET tavinsound)
    message(FATAL_ERROR "cmake/windows.cmake: no target tavinsound to strip")
  endif()
  if(NOT CMAKE_STRIP)
    message(FATAL_ERROR "cmake/windows.cmake: no strip program for the DLL (${TAVIN_MINGW_TRIPLE}-strip)")
  endif()
  set_property(TARGET tavinsound PROPERTY CXX_LINKER_LAUNCHER
               sh ${PROJECT_SOURCE_DIR}/scripts/windows-strip-link.sh ${CMAKE_STRIP})
endfunction()
cmake_language(DEFER CALL _tavin_strip_shipped_dll)
