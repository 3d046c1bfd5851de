# What the two mingw-w64 toolchain files share: Debian's cross compilers for one target
# (TAVIN_MINGW_TRIPLE, set by the file that includes this one), the win32 thread model where
# it is installed, and headers and libraries from that target's tree only.
#
# The win32 thread model is preferred: the library starts no threads, and with it a static
# link needs no threading runtime at all (the posix variant would pull in winpthread). The
# plain names are the fallback where only one variant is installed.
set(CMAKE_SYSTEM_NAME Windows)

set(TAVIN_MINGW_ROOT /usr/${TAVIN_MINGW_TRIPLE})

find_program(TAVIN_MINGW_CC NAMES ${TAVIN_MINGW_TRIPLE}-gcc-win32 ${TAVIN_MINGW_TRIPLE}-gcc
             REQUIRED)
find_program(TAVIN_MINGW_CXX NAMES ${TAVIN_MINGW_TRIPLE}-g++-win32 ${TAVIN_MINGW_TRIPLE}-g++
             REQUIRED)
set(CMAKE_C_COMPILER ${TAVIN_MINGW_CC})
set(CMAKE_CXX_COMPILER ${TAVIN_MINGW_CXX})
set(CMAKE_RC_COMPILER ${TAVIN_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${TAVIN_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${TAVIN_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")
set(CMAKE_DLLTOOL ${TAVIN_MINGW_TRIPLE}-dlltool CACHE FILEPATH "")

# Headers and libraries come from the mingw-w64 tree only; programs from the host.
set(CMAKE_FIND_ROOT_PATH ${TAVIN_MINGW_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
