# The Windows side, tested from the Linux build: when the mingw-w64 i686 cross compiler, Wine
# (with its 32-bit loader) and Python 3 are found, the whole project is cross-built as an
# external project into <build>/windows (TavinSound.dll, its import library, tavinmix.exe and
# the test hosts of tests/windows), and CTest gets:
#
#   windows.dll_file      the DLL as a file: exports, ordinals, imports, load-time code, and
#                         stripped to at most 150 KB with TavinSound.debug.dll the same image
#                         with its symbols (tests/windows/check_dll.py)
#   windows.wine_prefix   creates the private Wine prefix once (fixture; cached in the build
#                         tree under <build>/windows-wine)
#   windows.wine_host     wine_host.exe: every export through its stdcall pointer, and the
#                         library's behaviour on what Wine provides
#   windows.import_host   import_host.exe: a C host linked with the import library
#   windows.wine_soak     wine_soak.exe: a seeded random sequence of 10,000 calls, every
#                         result checked, the process's memory and handles bounded
#   windows.tavinmix_list tavinmix.exe list: the demo host, built for Windows, lists both
#                         endpoints through the DLL
#
# Where a tool is missing, configuring says which Debian packages to install in one line, and
# the test windows.tools_missing repeats it and is reported as skipped.
#
# Included from tests/CMakeLists.txt: include(${PROJECT_SOURCE_DIR}/cmake/windows-tests.cmake)
#
# TAVIN_WINDOWS_TESTS turns the whole of it off. It is off by default in a sanitised build:
# the DLL is not instrumented by the Linux sanitizers, so the plain build's run is the one
# that counts and a second would only repeat it.

if(TAVIN_SANITIZE)
  set(_tavin_win_default OFF)
else()
  set(_tavin_win_default ON)
endif()
option(TAVIN_WINDOWS_TESTS "Cross-build TavinSound.dll and test it under Wine"
       ${_tavin_win_default})
if(NOT TAVIN_WINDOWS_TESTS)
  message(STATUS "Windows DLL tests not in this build (TAVIN_WINDOWS_TESTS is OFF)")
  return()
endif()

set(_tavin_win_missing "")
find_program(TAVIN_MINGW_CXX_FOR_TESTS NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++)
if(NOT TAVIN_MINGW_CXX_FOR_TESTS)
  list(APPEND _tavin_win_missing g++-mingw-w64-i686)
endif()
find_program(TAVIN_WINE NAMES wine)
find_program(TAVIN_WINESERVER NAMES wineserver PATHS /usr/lib/wine)
find_program(TAVIN_WINEBOOT NAMES wineboot)
if(NOT TAVIN_WINE OR NOT TAVIN_WINESERVER OR NOT TAVIN_WINEBOOT)
  list(APPEND _tavin_win_missing wine)
endif()
# Debian's wine runs 32-bit programs with the loader of wine32:i386.
if(NOT EXISTS /usr/lib/wine/wine AND NOT EXISTS /usr/lib/i386-linux-gnu/wine/wine)
  list(APPEND _tavin_win_missing "wine32:i386 (after dpkg --add-architecture i386)")
endif()
find_package(Python3 COMPONENTS Interpreter QUIET)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND _tavin_win_missing python3)
endif()

if(_tavin_win_missing)
  list(JOIN _tavin_win_missing ", " _tavin_win_packages)
  set(_tavin_win_line
      "Windows DLL tests skipped: install the Debian packages ${_tavin_win_packages} (scripts/install-windows-tools.sh)")
  message(STATUS "${_tavin_win_line}")
  add_test(NAME windows.tools_missing
           COMMAND sh -c "echo \"$1\"; exit 77" sh "${_tavin_win_line}")
  set_tests_properties(windows.tools_missing PROPERTIES SKIP_RETURN_CODE 77)
  return()
endif()

include(ExternalProject)
set(_tavin_win_build ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(tavinsound_windows
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${_tavin_win_build}
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-i686.cmake
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${_tavin_win_build} -j2
  INSTALL_COMMAND ""
  # The sources are this project's own: build every time so edits reach the DLL.
  BUILD_ALWAYS ON
  STEP_TARGETS build
  USES_TERMINAL_BUILD ON)

set(_tavin_win_bin ${_tavin_win_build}/bin)
set(_tavin_win_wine ${CMAKE_BINARY_DIR}/windows-wine)
set(_tavin_win_run ${PROJECT_SOURCE_DIR}/tests/windows/run_wine.sh)

add_test(NAME windows.dll_file
         COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/check_dll.py
                 --dll ${_tavin_win_bin}/TavinSound.dll
                 --def ${PROJECT_SOURCE_DIR}/src/api/tavinsound.def
                 --objects ${_tavin_win_build}/tavinsound-objects.txt
                 --symbols ${_tavin_win_bin}/TavinSound.debug.dll
                 --max-size 153600)

add_test(NAME windows.wine_prefix COMMAND sh ${_tavin_win_run} setup ${_tavin_win_wine})
set_tests_properties(windows.wine_prefix PROPERTIES
  FIXTURES_SETUP tavin_wine TIMEOUT 600 RESOURCE_LOCK tavin_wine_prefix)

foreach(_host wine_host import_host)
  add_test(NAME windows.${_host}
           COMMAND sh ${_tavin_win_run} run ${_tavin_win_wine} ${_tavin_win_bin}/${_host}.exe
                   TavinSound.dll)
  set_tests_properties(windows.${_host} PROPERTIES
    FIXTURES_REQUIRED tavin_wine TIMEOUT 300 RESOURCE_LOCK tavin_wine_prefix)
endforeach()

# The soak, with a fixed seed so that a failure can be replayed (wine_soak.exe SEED COUNT).
# About 20 to 30 seconds under Wine.
add_test(NAME windows.wine_soak
         COMMAND sh ${_tavin_win_run} run ${_tavin_win_wine} ${_tavin_win_bin}/wine_soak.exe
                 1 10000 TavinSound.dll)
set_tests_properties(windows.wine_soak PROPERTIES
  FIXTURES_REQUIRED tavin_wine TIMEOUT 300 RESOURCE_LOCK tavin_wine_prefix)

# The demo host, built from the public header and the import library, lists the endpoints.
add_test(NAME windows.tavinmix_list
         COMMAND sh ${_tavin_win_run} run ${_tavin_win_wine} ${_tavin_win_bin}/tavinmix.exe list)
set_tests_properties(windows.tavinmix_list PROPERTIES
  FIXTURES_REQUIRED tavin_wine TIMEOUT 300 RESOURCE_LOCK tavin_wine_prefix
  PASS_REGULAR_EXPRESSION "Playback endpoints.*[{].*Recording endpoints.*[{]")
