# What the 32-bit Windows build needs in place of the Linux packages: static runtimes (the programs
# import only system DLLs) and GoogleTest built from Debian's source package, which has no mingw build.

add_link_options(-static -static-libgcc -static-libstdc++)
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

# The window's system DLLs (user32, gdi32, ole32, windowscodecs) are imported on first use, not at
# the start of the process: a run of Updater.exe in the terminal then loads none of them, which
# under Wine is most of the price of a process start. binutils' delay-import libraries keep their
# tables in the sections of ordinary imports, where ld leaves them empty; moved to sections of their
# own (.didat, placed by the default linker script with one output section more), they work.
find_program(VALDORIA_DLLTOOL ${triple}-dlltool REQUIRED)
find_program(VALDORIA_MINGW_NM ${triple}-nm REQUIRED)
find_program(VALDORIA_MINGW_OBJCOPY ${triple}-objcopy REQUIRED)
find_program(VALDORIA_MINGW_LD ${triple}-ld REQUIRED)
set(delay_dir ${CMAKE_BINARY_DIR}/delayload)
file(MAKE_DIRECTORY ${delay_dir})
execute_process(COMMAND ${VALDORIA_MINGW_LD} --verbose OUTPUT_VARIABLE default_script COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "^.*\n=+\n(.*)\n=+\n.*$" "\\1" default_script "${default_script}")
set(didat "  .didat BLOCK(__section_alignment__) :\n  {\n")
foreach(n 2 3 4 5 6 7)
  string(APPEND didat "    KEEP (SORT(*)(.didat$${n}))\n")
endforeach()
string(APPEND didat "  }\n")
string(FIND "${default_script}" "  .CRT BLOCK" at)
if(at LESS 0)
  message(FATAL_ERROR "The linker's default script has no .CRT section to put .didat before")
endif()
string(SUBSTRING "${default_script}" 0 ${at} before)
string(SUBSTRING "${default_script}" ${at} -1 after)
set(VALDORIA_DELAY_SCRIPT ${delay_dir}/pe-didat.x)
file(WRITE ${VALDORIA_DELAY_SCRIPT} "${before}${didat}${after}")

# delayload::NAME: the system library NAME imported on first use.
function(valdoria_delay_import name)
  find_library(import_${name} NAMES lib${name}.a REQUIRED)
  execute_process(COMMAND ${VALDORIA_MINGW_NM} ${import_${name}} OUTPUT_VARIABLE symbols COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp__[^\n]+" imports "${symbols}")
  string(TOUPPER ${name} upper)
  set(def "LIBRARY ${upper}.dll\nEXPORTS\n")
  set(seen "")
  foreach(i IN LISTS imports)
    string(REGEX REPLACE "^ I __imp__" "" symbol "${i}")
    if(symbol IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${symbol})
    # A standard-call name (Name@bytes) is imported by its plain name.
    if(symbol MATCHES "^([^@]+)@[0-9]+$")
      string(APPEND def "${symbol} == ${CMAKE_MATCH_1}\n")
    else()
      string(APPEND def "${symbol}\n")
    endif()
  endforeach()
  file(WRITE ${delay_dir}/${name}.def "${def}")
  execute_process(COMMAND ${VALDORIA_DLLTOOL} -d ${delay_dir}/${name}.def -y ${delay_dir}/lib${name}-idata.a
    COMMAND_ERROR_IS_FATAL ANY)
  set(renames "")
  foreach(n 2 3 4 5 6 7)
    list(APPEND renames --rename-section .idata$${n}=.didat$${n})
  endforeach()
  execute_process(COMMAND ${VALDORIA_MINGW_OBJCOPY} ${renames} ${delay_dir}/lib${name}-idata.a
    ${delay_dir}/lib${name}-delay.a COMMAND_ERROR_IS_FATAL ANY)
  add_library(delayload::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(delayload::${name} PROPERTIES IMPORTED_LOCATION ${delay_dir}/lib${name}-delay.a
    INTERFACE_LINK_OPTIONS "-Wl,-T,${VALDORIA_DELAY_SCRIPT}")
endfunction()
foreach(name user32 gdi32 ole32 windowscodecs)
  valdoria_delay_import(${name})
endforeach()
