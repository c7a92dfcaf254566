# The Windows build's libraries: zlib static from Debian's mingw package,
# minizip compiled from Debian's own minizip sources (scripts/setup.sh fetches
# them into .deps/minizip), GoogleTest from Debian's googletest sources, and
# the system libraries of the win32 ports. Everything links statically, so the
# executables need no DLL beside them.
set(TAVROLUNDE_MINIZIP_SOURCE ${PROJECT_SOURCE_DIR}/.deps/minizip CACHE PATH
    "Debian's minizip sources (scripts/setup.sh fetches them)")
if(NOT EXISTS ${TAVROLUNDE_MINIZIP_SOURCE}/zip.c)
  message(FATAL_ERROR "No minizip sources in ${TAVROLUNDE_MINIZIP_SOURCE}: run scripts/setup.sh")
endif()

add_link_options(-static)
# Windows headers: no min/max macros, and the Windows 7 API level.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)

set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)
find_package(Threads REQUIRED)

# The sources include <minizip/zip.h>, so the folder above the sources is the
# include folder; it is named minizip, as the headers' folder on Linux.
set(minizip_include ${CMAKE_BINARY_DIR}/minizip-include)
file(MAKE_DIRECTORY ${minizip_include})
file(CREATE_LINK ${TAVROLUNDE_MINIZIP_SOURCE} ${minizip_include}/minizip SYMBOLIC)
add_library(tav_minizip STATIC
  ${TAVROLUNDE_MINIZIP_SOURCE}/ioapi.c
  ${TAVROLUNDE_MINIZIP_SOURCE}/zip.c
  ${TAVROLUNDE_MINIZIP_SOURCE}/unzip.c)
target_include_directories(tav_minizip PUBLIC ${minizip_include} ${TAVROLUNDE_MINIZIP_SOURCE})
target_link_libraries(tav_minizip PUBLIC ZLIB::ZLIB)
# Third-party code: its warnings are not ours to fix.
target_compile_options(tav_minizip PRIVATE -w)

add_library(tav_zip_libraries INTERFACE)
target_link_libraries(tav_zip_libraries INTERFACE tav_minizip ZLIB::ZLIB)

add_library(tav_platform_libraries INTERFACE)
target_link_libraries(tav_platform_libraries INTERFACE
  Threads::Threads wininet ole32 oleaut32 uuid shell32 shlwapi advapi32 user32 kernel32)
