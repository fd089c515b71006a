# What the 32-bit Windows build needs in place of the Linux packages: static runtimes (the programs
# import only system DLLs) and GoogleTest built from Debian's source package, which has no mingw build.

add_link_options(-static -static-libgcc -static-libstdc++)
# What the players get (Release) keeps only the code and data that are reached, and no debug
# information: the static runtimes' debug sections made Updater.exe 10 MB for 3 MB of image, and every
# page of a larger image costs at a start under Wine. Sections aligned to whole pages in the file
# let the loader map the image rather than copy it. The tests' builds keep their symbols.
add_compile_options($<$<CONFIG:Release>:-ffunction-sections> $<$<CONFIG:Release>:-fdata-sections>)
add_link_options($<$<CONFIG:Release>:-Wl,--gc-sections> $<$<CONFIG:Release>:-s>
                 $<$<CONFIG:Release>:-Wl,--file-alignment=4096>)
# The SDK headers: Unicode APIs, nothing of the rarely used parts.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)

# The SDK's COM headers in place of platform/com's stand-ins, for every target.
include_directories(BEFORE ${PROJECT_SOURCE_DIR}/platform/windows-sdk)

# The SDK declares COM interfaces without destructors (an object dies by its last Release).
list(APPEND VALDORIA_WARNINGS -Wno-non-virtual-dtor)

find_package(Threads REQUIRED)

set(VALDORIA_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(NOT EXISTS ${VALDORIA_GTEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${VALDORIA_GTEST_SOURCE}: install the package googletest")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${VALDORIA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

# libgcrypt (Debian's libgcrypt-mingw-w64-dev), linked statically like the runtimes.
find_library(GCRYPT_STATIC NAMES libgcrypt.a REQUIRED)
find_library(GPG_ERROR_STATIC NAMES libgpg-error.a REQUIRED)
add_library(PkgConfig::GCRYPT INTERFACE IMPORTED)
target_link_libraries(PkgConfig::GCRYPT INTERFACE ${GCRYPT_STATIC} ${GPG_ERROR_STATIC} ws2_32)
