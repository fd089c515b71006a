# Orvane3.dll, the library as its 32-bit Windows clients load it: exactly the names of
# Orvane3.exports exported undecorated (a module-definition file made from that list; the stdcall
# symbols behind them carry @n), the type library compiled by widl bound in as resource TYPELIB 1,
# and Orvane3.tlb and widl's C/C++ header beside the DLL for clients.

set(dir ${PROJECT_SOURCE_DIR}/engine/server)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dir}/Orvane3.exports)
file(STRINGS ${dir}/Orvane3.exports names REGEX "^[A-Za-z_]")
set(def "LIBRARY Orvane3.dll\nEXPORTS\n")
foreach(name ${names})
  if(name MATCHES "^Dll")
    string(APPEND def "  ${name} PRIVATE\n")  # found by COM through GetProcAddress, not linked
  else()
    string(APPEND def "  ${name}\n")
  endif()
endforeach()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/Orvane3.def "${def}")

find_program(VALDORIA_WIDL NAMES i686-w64-mingw32-widl widl REQUIRED)
set(VALDORIA_WINE_IDL /usr/include/wine/wine/windows CACHE PATH "oaidl.idl and friends (libwine-dev)")
set(VALDORIA_WINE_TLB /usr/lib/i386-linux-gnu/wine/i386-windows CACHE PATH "stdole2.tlb (wine32)")
set(tlb ${CMAKE_CURRENT_BINARY_DIR}/Orvane3.tlb)
set(header ${CMAKE_CURRENT_BINARY_DIR}/Orvane3_h.h)
# A type library holds its texts in the ANSI code page of the system that reads it, which for the
# game's Spanish Windows is 1252; the source is UTF-8, so widl compiles a 1252 copy of it.
find_program(VALDORIA_ICONV iconv REQUIRED)
set(idl_ansi ${CMAKE_CURRENT_BINARY_DIR}/Orvane3-cp1252.idl)
add_custom_command(OUTPUT ${idl_ansi}
  COMMAND ${VALDORIA_ICONV} -f UTF-8 -t WINDOWS-1252 ${dir}/Orvane3.idl -o ${idl_ansi}
  DEPENDS ${dir}/Orvane3.idl)
add_custom_command(OUTPUT ${tlb}
  COMMAND ${VALDORIA_WIDL} --win32 -t -o ${tlb} -I ${VALDORIA_WINE_IDL} -L ${VALDORIA_WINE_TLB} ${idl_ansi}
  DEPENDS ${idl_ansi}
  COMMENT "Compiling the type library Orvane3.tlb")
add_custom_command(OUTPUT ${header}
  COMMAND ${VALDORIA_WIDL} --win32 -h -o ${header} -I ${VALDORIA_WINE_IDL} ${dir}/Orvane3.idl
  DEPENDS ${dir}/Orvane3.idl)
add_custom_target(orvane3_tlb DEPENDS ${tlb} ${header})

file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/Orvane3.rc "1 TYPELIB \"Orvane3.tlb\"\n")
set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/Orvane3.rc PROPERTIES OBJECT_DEPENDS ${tlb})

add_library(Orvane3 SHARED ${dir}/Orvane3Library.cpp ${CMAKE_CURRENT_BINARY_DIR}/Orvane3.rc
  ${CMAKE_CURRENT_BINARY_DIR}/Orvane3.def)
add_dependencies(Orvane3 orvane3_tlb)
target_compile_options(Orvane3 PRIVATE ${VALDORIA_WARNINGS})
target_include_directories(Orvane3 PRIVATE ${PROJECT_SOURCE_DIR})
# The .def names what is exported, so every member of the parts is linked in.
set(parts orvane3_com orvane3_core orvane3_particles)
list(TRANSFORM parts REPLACE "(.+)" "$<TARGET_FILE:\\1>" OUTPUT_VARIABLE archives)
target_link_libraries(Orvane3 PRIVATE ${parts})
target_link_options(Orvane3 PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
# The .def gives undecorated names; the linker binds each to its stdcall symbol (name@n).
target_link_options(Orvane3 PRIVATE -Wl,--enable-stdcall-fixup)
set_target_properties(Orvane3 PROPERTIES PREFIX "" IMPORT_PREFIX "" LINK_DEPENDS ${dir}/Orvane3.exports)
target_include_directories(Orvane3 INTERFACE ${CMAKE_CURRENT_BINARY_DIR})  # Orvane3_h.h for clients

add_subdirectory(windows)
