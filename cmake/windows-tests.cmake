# The Windows side, tested from the Linux build, for each architecture: x86 (the 32-bit DLL,
# mingw-w64 i686, Wine's 32-bit loader) and x64 (the 64-bit DLL, mingw-w64 x86_64, Debian's
# wine64). Where an architecture's cross compiler is found, the whole project is cross-built
# for it as an external project into <build>/windows-<arch> (TavinSound.dll, its import
# library, tavinmix.exe and the test hosts of tests/windows), and CTest gets, with <arch> x86
# or x64:
#
#   windows.<arch>.dll_file      the DLL as a file: the 44 exports by name and ordinal, system
#                                imports only, no load-time code of ours, stripped to at most
#                                150 KB with TavinSound.debug.dll the same image with its
#                                symbols (tests/windows/check_dll.py)
#   windows.<arch>.abi.*         the audio declarations and identifiers against the SDK's
#                                table (tests/abi): the check program's method records and
#                                both DLLs' identifiers read from the files, and the check
#                                program run under Wine (abi.run)
#   windows.<arch>.wine_prefix   creates the private prefix once (fixture; cached in the build
#                                tree under <build>/windows-<arch>-wine)
#   windows.<arch>.wine_host     wine_host.exe: every export through its pointer type from the
#                                header (on x86 with the stdcall check around every call), and
#                                the library's behaviour on what Wine provides
#   windows.<arch>.import_host   import_host.exe: a C host linked with the import library
#   windows.<arch>.wine_soak     wine_soak.exe: a seeded random sequence of 10,000 calls, every
#                                result checked, the process's memory and handles bounded
#   windows.<arch>.tavinmix_list tavinmix.exe list: the demo host, built for Windows, lists both
#                                endpoints through the DLL
#   windows.<arch>.capture_wine_system
#                                tavinmix.exe capture of Wine's own audio system: a card of its
#                                endpoints that the Linux build's simulator loads
#   windows.skip_probe           the probe's verdicts: a loader that cannot run means skip,
#                                with one line of reason; an absent one names its package
#
# Configuring probes once per architecture whether this machine can execute that Wine's loader
# (tests/windows/run_wine.sh probe; TAVIN_WINE32_LOADER or TAVIN_WINE64_LOADER in the
# environment name another loader). Where it cannot (some kernels run no 32-bit programs),
# configuring prints the probe's one line, "this machine cannot run 32-bit programs (...): the
# 32-bit Wine tests are skipped; the 64-bit ones run", and every Wine test of that architecture
# prints it too and is reported as skipped, not failed; the DLL check and the other
# architecture's tests run. Where a tool is missing, configuring says which Debian packages to
# install in one line, and a test windows.<arch>.tools_missing (no cross compiler) or
# windows.<arch>.wine_missing (no Wine for that architecture) repeats it and is reported as
# skipped.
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

include(ExternalProject)
find_package(Python3 COMPONENTS Interpreter QUIET)
find_program(TAVIN_WINESERVER NAMES wineserver PATHS /usr/lib/wine)
set(_tavin_win_run ${PROJECT_SOURCE_DIR}/tests/windows/run_wine.sh)

# A test that prints `line` and is reported as skipped.
function(_tavin_windows_skip_test name line)
  message(STATUS "${line}")
  add_test(NAME ${name} COMMAND sh -c "echo \"$1\"; exit 77" sh "${line}")
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
endfunction()

# Where the machine cannot run the architecture's programs (the probe answered 77), its line
# goes into <wine>/cannot-run, and every Wine test run in that prefix prints it and is reported
# as skipped (run_wine.sh). A probe that failed otherwise lets the tests run and fail.
function(_tavin_wine_cannot_run wine probe probe_line)
  if(probe EQUAL 77)
    file(WRITE ${wine}/cannot-run "${probe_line}\n")
  else()
    file(REMOVE ${wine}/cannot-run)
  endif()
endfunction()

# One architecture: its cross build, the DLL check and the Wine tests.
#   arch       x86 or x64
#   triple     the mingw-w64 target (i686-w64-mingw32, x86_64-w64-mingw32)
#   compiler   the Debian package of its cross compiler
#   loader     Wine's loader for its programs, and the Debian package that installs it
function(_tavin_windows_arch arch triple compiler loader wine_package)
  string(REGEX REPLACE "-w64-mingw32$" "" cpu ${triple})
  set(toolchain ${PROJECT_SOURCE_DIR}/cmake/mingw-w64-${cpu}.cmake)

  find_program(TAVIN_MINGW_CXX_${arch} NAMES ${triple}-g++-win32 ${triple}-g++)
  set(missing "")
  if(NOT TAVIN_MINGW_CXX_${arch})
    list(APPEND missing ${compiler})
  endif()
  if(NOT Python3_Interpreter_FOUND)
    list(APPEND missing python3)
  endif()
  if(missing)
    list(JOIN missing ", " packages)
    _tavin_windows_skip_test(windows.${arch}.tools_missing
      "Windows ${arch} tests skipped: install the Debian packages ${packages} (scripts/install-windows-tools.sh)")
    return()
  endif()

  set(build ${CMAKE_BINARY_DIR}/windows-${arch})
  ExternalProject_Add(tavinsound_windows_${arch}
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${build}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${toolchain}
      -DCMAKE_BUILD_TYPE=RelWithDebInfo
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${build} -j2
    INSTALL_COMMAND ""
    # The sources are this project's own: build every time so edits reach the DLL.
    BUILD_ALWAYS ON
    STEP_TARGETS build
    USES_TERMINAL_BUILD ON)
  set(bin ${build}/bin)

  add_test(NAME windows.${arch}.dll_file
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/check_dll.py
                   --arch ${arch}
                   --dll ${bin}/TavinSound.dll
                   --objects ${build}/tavinsound-objects.txt
                   --symbols ${bin}/TavinSound.debug.dll
                   --max-size 153600)

  # The audio declarations and identifiers held against the SDK's table (tests/abi), read from
  # the built files whatever the machine can run: the method records of the check program (its
  # parameter types, calling conventions and, on Windows, identifiers were checked when it
  # compiled), and the identifiers both DLLs carry: every one of the table, with its bytes.
  set(abi ${PROJECT_SOURCE_DIR}/tests/abi)
  set(check_binaries ${Python3_EXECUTABLE} ${abi}/check_binaries.py)
  add_test(NAME windows.${arch}.abi.slots_in_file
           COMMAND ${check_binaries} slots --table ${abi}/windows_audio_abi.h
                   ${bin}/windows_audio_abi_check.exe)
  foreach(dll TavinSound tavinsim)
    add_test(NAME windows.${arch}.abi.identifiers.${dll}
             COMMAND ${check_binaries} identifiers --table ${abi}/windows_audio_abi.h
                     --require-all ${bin}/${dll}.dll)
  endforeach()

  # Can this machine run the Wine of this architecture? Probed once, here.
  set(loader_variable TAVIN_WINE64_LOADER)
  if(arch STREQUAL "x86")
    set(loader_variable TAVIN_WINE32_LOADER)
  endif()
  if(DEFINED ENV{${loader_variable}})
    set(loader $ENV{${loader_variable}})
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${loader_variable}=${loader}
            bash ${_tavin_win_run} probe ${arch}
    RESULT_VARIABLE probe OUTPUT_VARIABLE probe_line ERROR_VARIABLE probe_line
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE)
  if(NOT TAVIN_WINESERVER AND probe EQUAL 0)
    set(probe 3)
    set(probe_line "Windows ${arch} Wine tests skipped: install the Debian package wine (scripts/install-windows-tools.sh)")
  endif()
  if(probe EQUAL 3)
    _tavin_windows_skip_test(windows.${arch}.wine_missing "${probe_line}")
    return()
  endif()
  message(STATUS "${probe_line}")

  set(wine ${CMAKE_BINARY_DIR}/windows-${arch}-wine)
  _tavin_wine_cannot_run("${wine}" "${probe}" "${probe_line}")
  set(wine_run bash ${_tavin_win_run})
  add_test(NAME windows.${arch}.wine_prefix COMMAND ${wine_run} setup ${arch} ${wine})
  set_tests_properties(windows.${arch}.wine_prefix PROPERTIES
    FIXTURES_SETUP tavin_wine_${arch} TIMEOUT 600 RESOURCE_LOCK tavin_wine_${arch}
    SKIP_RETURN_CODE 77 ENVIRONMENT ${loader_variable}=${loader})

  # name, then the program and its arguments
  set(hosts
    "wine_host|${bin}/wine_host.exe|TavinSound.dll"
    # The audio declarations' slots and identifiers, checked by the program itself.
    "abi.run|${bin}/windows_audio_abi_check.exe"
    "import_host|${bin}/import_host.exe"
    # The soak, with a fixed seed so that a failure can be replayed (wine_soak.exe SEED
    # COUNT). About 20 to 30 seconds under Wine.
    "wine_soak|${bin}/wine_soak.exe|1|10000|TavinSound.dll"
    # The demo host, built from the public header and the import library.
    "tavinmix_list|${bin}/tavinmix.exe|list")
  foreach(host IN LISTS hosts)
    string(REPLACE "|" ";" host "${host}")
    list(POP_FRONT host name)
    add_test(NAME windows.${arch}.${name} COMMAND ${wine_run} run ${arch} ${wine} ${host})
    set_tests_properties(windows.${arch}.${name} PROPERTIES
      FIXTURES_REQUIRED tavin_wine_${arch} TIMEOUT 300 RESOURCE_LOCK tavin_wine_${arch}
      SKIP_RETURN_CODE 77 ENVIRONMENT ${loader_variable}=${loader})
  endforeach()
  # tavinmix.exe lists both endpoints: two headings, and identifiers in braces.
  set_tests_properties(windows.${arch}.tavinmix_list PROPERTIES
    PASS_REGULAR_EXPRESSION "Playback endpoints.*[{].*Recording endpoints.*[{]")
  add_test(NAME windows.${arch}.capture_wine_system
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/capture_test.sh system ${arch} ${wine}
                   $<TARGET_FILE:tavinmix> ${bin}/tavinmix.exe
                   ${CMAKE_BINARY_DIR}/windows-${arch}-capture-system)
  set_tests_properties(windows.${arch}.capture_wine_system PROPERTIES
    FIXTURES_REQUIRED tavin_wine_${arch} TIMEOUT 300 RESOURCE_LOCK tavin_wine_${arch}
    SKIP_RETURN_CODE 77 ENVIRONMENT ${loader_variable}=${loader})

  _tavin_windows_sim_tests(${arch} ${bin} ${loader_variable} "${loader}" ${probe} "${probe_line}")
endfunction()

# A path of the build machine as Wine's programs see it (drive Z: is the root).
function(_tavin_wine_path out path)
  string(REPLACE "/" "\\" native "${path}")
  set(${out} "Z:${native}" PARENT_SCOPE)
endfunction()

# The shipped TavinSound.dll, unchanged, on the simulated sound system: tavinsim.dll registered
# with regsvr32, as a user does, as the device enumerator's server in a prefix of its own (the
# tests above keep Wine's own endpoints), and reached through the real COM runtime.
#
#   windows.<arch>.sim.wine_prefix      the prefix (fixture)
#   windows.<arch>.sim.register         regsvr32 tavinsim.dll (fixture)
#   windows.<arch>.sim.session.<card>   a host's whole session (tests/windows/sim_session.c) on
#                                       the reference card and the desktop cards (picked with
#                                       TAVINSIM_CARD): its transcript, every call's result,
#                                       status and outputs and the card afterwards, must be the
#                                       Linux build's (sim_session.<card>) line for line
#   windows.<arch>.sim.sweep.<result>   that session on the reference card with each counted
#                                       call failing in turn (E_FAIL, 0x80070001, S_FALSE):
#                                       every result allowed, the accounting balanced after the
#                                       closes
#   windows.<arch>.sim.soak             wine_soak.exe --sim: 10,000 seeded calls with every
#                                       control there, memory and handles bounded
#   windows.<arch>.sim.server.<case>    tavinsim.dll as a COM server (tests/windows/sim_server.c):
#                                       registration, class objects, a refused or missing card
#   windows.<arch>.sim.com_lifetime     a host thread that never initialises COM
#                                       (tests/windows/com_lifetime.c), with tavinsim.dll
#                                       unloaded whenever nothing of it is held
#                                       (TAVINSIM_UNLOAD=when-idle)
#   windows.<arch>.sim.events           devices that come and go and a listing thread beside
#                                       events, through the COM runtime (tests/windows/sim_events.c)
#   windows.<arch>.sim.tavinmix_mixer   tavinmix.exe --card FILE mixer shows the whole mixer
#   windows.<arch>.sim.why              tavinmix.exe --card FILE why on a card with no junction:
#                                       the reason, read from tavinsim.dll's record of the
#                                       library's calls, names the missing junction
#   windows.<arch>.sim.capture          tavinmix.exe capture of every card of the project (cards/,
#                                       tests/cards/, tests/tools/cards/) in one Wine session:
#                                       the same card files, messages and exit codes as the
#                                       Linux build's tavinmix capture
#   windows.<arch>.sim.bench_bare_side  the Windows benchmark's bare sides make the platform
#                                       calls of their exports (tavin_bench.exe)
#   windows.<arch>.sim.mixer_window     TavinMixer.exe on a display of its own (Xvfb): every row
#                                       of the reference card, the master slider, the master
#                                       mute and the bass moved with messages, the mouse and the
#                                       keyboard, each checked on the card; closed with restore,
#                                       the card as it was; at 144 DPI half as large again;
#                                       screenshots in
#                                       <build>/mixer-window-<arch> (tests/windows/
#                                       mixer_window_test.py). Skipped, with the reason, where no
#                                       display can start.
function(_tavin_windows_sim_tests arch bin loader_variable loader probe probe_line)
  set(wine ${CMAKE_BINARY_DIR}/windows-${arch}-sim-wine)
  _tavin_wine_cannot_run("${wine}" "${probe}" "${probe_line}")
  set(wine_run bash ${_tavin_win_run})
  set(common SKIP_RETURN_CODE 77 RESOURCE_LOCK tavin_sim_wine_${arch})

  add_test(NAME windows.${arch}.sim.wine_prefix COMMAND ${wine_run} setup ${arch} ${wine})
  set_tests_properties(windows.${arch}.sim.wine_prefix PROPERTIES ${common}
    FIXTURES_SETUP tavin_sim_wine_${arch} TIMEOUT 600 ENVIRONMENT ${loader_variable}=${loader})
  _tavin_wine_path(server ${bin}/tavinsim.dll)
  add_test(NAME windows.${arch}.sim.register
           COMMAND ${wine_run} run ${arch} ${wine} regsvr32 /s ${server})
  set_tests_properties(windows.${arch}.sim.register PROPERTIES ${common}
    FIXTURES_REQUIRED tavin_sim_wine_${arch} FIXTURES_SETUP tavin_sim_registered_${arch}
    TIMEOUT 300 ENVIRONMENT ${loader_variable}=${loader})

  # name|card for TAVINSIM_CARD or ""|program|arguments...
  set(cards_dir ${PROJECT_SOURCE_DIR}/tests/cards)
  _tavin_wine_path(mixer_card ${cards_dir}/desktop-hda-agc.json)
  _tavin_wine_path(why_card ${cards_dir}/plain-chain-no-junction.json)
  set(refused ${PROJECT_SOURCE_DIR}/tests/windows/cards/refused-endpoint-without-name.json)
  set(hosts
    # The sweep, one test per result injected (each about twenty seconds under Wine).
    "sweep.e_fail||${bin}/sim_session.exe|--sweep|0x80004005"
    "sweep.invalid_function||${bin}/sim_session.exe|--sweep|0x80070001"
    "sweep.s_false||${bin}/sim_session.exe|--sweep|0x00000001"
    "soak||${bin}/wine_soak.exe|--sim|1|10000|TavinSound.dll"
    "server.registration||${bin}/sim_server.exe|registration"
    "server.class_objects||${bin}/sim_server.exe|class-objects"
    "server.refused_card|${refused}|${bin}/sim_server.exe|refused-card"
    "server.missing_card|${CMAKE_BINARY_DIR}/no-such-card.json|${bin}/sim_server.exe|refused-card"
    "events||${bin}/sim_events.exe"
    "tavinmix_mixer||${bin}/tavinmix.exe|--card|${mixer_card}|mixer"
    "why||${bin}/tavinmix.exe|--card|${why_card}|why"
    # The benchmarks' bare sides make the platform calls of their exports here too.
    "bench_bare_side||${bin}/tavin_bench.exe|--check-bare-side")
  foreach(card IN LISTS TAVIN_SESSION_CARDS)
    set(file "")
    if(NOT card STREQUAL "reference")
      set(file ${cards_dir}/${card}.json)
    endif()
    _tavin_wine_path(transcript ${TAVIN_SESSION_TRANSCRIPTS}/${card}.txt)
    list(APPEND hosts "session.${card}|${file}|${bin}/sim_session.exe|--expect|${transcript}")
  endforeach()
  foreach(host IN LISTS hosts)
    string(REPLACE "|" ";" host "${host}")
    list(POP_FRONT host name card)
    set(environment ${loader_variable}=${loader})
    if(card)
      _tavin_wine_path(card ${card})
      list(APPEND environment "TAVINSIM_CARD=${card}")
    endif()
    set(fixtures tavin_sim_registered_${arch})
    if(name MATCHES "^session[.](.*)$")
      list(APPEND fixtures tavin_session_${CMAKE_MATCH_1})
    endif()
    add_test(NAME windows.${arch}.sim.${name} COMMAND ${wine_run} run ${arch} ${wine} ${host})
    set_tests_properties(windows.${arch}.sim.${name} PROPERTIES ${common}
      FIXTURES_REQUIRED "${fixtures}" TIMEOUT 300 ENVIRONMENT "${environment}")
  endforeach()
  # A host thread that never initialises COM, with tavinsim.dll unloaded by the COM runtime
  # whenever nothing of it is held, as the system's servers may be.
  add_test(NAME windows.${arch}.sim.com_lifetime
           COMMAND ${wine_run} run ${arch} ${wine} ${bin}/com_lifetime.exe TavinSound.dll)
  set_tests_properties(windows.${arch}.sim.com_lifetime PROPERTIES ${common}
    FIXTURES_REQUIRED tavin_sim_registered_${arch} TIMEOUT 300
    ENVIRONMENT "${loader_variable}=${loader};TAVINSIM_UNLOAD=when-idle")
  # The whole mixer of the card: the tone controls (only the topology gives them) among them.
  set_tests_properties(windows.${arch}.sim.tavinmix_mixer PROPERTIES
    PASS_REGULAR_EXPRESSION "master +25 %.*bass +[+]2 dB +ok.*treble +-3 dB +ok.*midrange +[+]1 dB")
  # The playback device of a card whose tone chain has no junction: why it did not open.
  set_tests_properties(windows.${arch}.sim.why PROPERTIES PASS_REGULAR_EXPRESSION
    "Speakers: did not open.*playback scan: from Speaker Out the tone chain went up.*[(]a junction[)]")

  add_test(NAME windows.${arch}.sim.mixer_window
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/windows/mixer_window_test.py
                   --arch ${arch} --wine ${wine} --bin ${bin}
                   --out ${CMAKE_BINARY_DIR}/mixer-window-${arch})
  # About a minute on a quiet machine; three where other builds share it.
  set_tests_properties(windows.${arch}.sim.mixer_window PROPERTIES ${common}
    FIXTURES_REQUIRED tavin_sim_registered_${arch} TIMEOUT 900
    ENVIRONMENT ${loader_variable}=${loader})

  file(GLOB capture_cards CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cards/*.json
       ${cards_dir}/*.json ${PROJECT_SOURCE_DIR}/tests/tools/cards/*.json)
  add_test(NAME windows.${arch}.sim.capture
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/capture_test.sh cards ${arch} ${wine}
                   $<TARGET_FILE:tavinmix> ${bin}/tavinmix.exe
                   ${CMAKE_BINARY_DIR}/windows-${arch}-capture ${capture_cards})
  set_tests_properties(windows.${arch}.sim.capture PROPERTIES ${common}
    FIXTURES_REQUIRED tavin_sim_registered_${arch} TIMEOUT 300
    ENVIRONMENT ${loader_variable}=${loader})
endfunction()

_tavin_windows_arch(x86 i686-w64-mingw32 g++-mingw-w64-i686 /usr/lib/wine/wine
                    "wine32:i386 (after dpkg --add-architecture i386)")
_tavin_windows_arch(x64 x86_64-w64-mingw32 g++-mingw-w64-x86-64 /usr/lib/wine/wine64 wine64)

# The probe itself, on every machine: a loader the kernel cannot execute gives the skip and
# its one-line reason, an absent one names its package.
add_test(NAME windows.skip_probe
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/skip_probe_test.sh ${_tavin_win_run}
                 ${CMAKE_BINARY_DIR}/windows-skip-probe)
