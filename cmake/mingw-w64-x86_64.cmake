# Cross build for 64-bit Windows with Debian's mingw-w64. The -posix compilers
# are the ones whose C++ library has std::thread and std::mutex; the default
# names use the win32 thread model, which lacks them. Tests run through wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAVROLUNDE_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAVROLUNDE_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAVROLUNDE_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${TAVROLUNDE_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAVROLUNDE_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The 64-bit loader; wine64 itself is not on PATH in Debian.
find_program(TAVROLUNDE_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(TAVROLUNDE_WINE64 NAMES wine64 wine)
set(CMAKE_CROSSCOMPILING_EMULATOR ${TAVROLUNDE_WINE64})
