# Shared build rules: warnings, sanitizers, and the test, benchmark and fuzz target kinds.

include(GoogleTest)

set(VALDORIA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align
    -Wimplicit-fallthrough)
if(VALDORIA_WERROR)
  list(APPEND VALDORIA_WARNINGS -Werror)
endif()
# GCC 12 at -O3 reports -Wrestrict inside libstdc++'s own string concatenation ("text" +
# std::string), where nothing overlaps: a false positive of that compiler. Off where it appears
# (optimised builds of GCC 12), on everywhere else.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND VALDORIA_WARNINGS $<$<CONFIG:Release>:-Wno-restrict>)
endif()

if(VALDORIA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(VALDORIA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VALDORIA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  add_custom_target(fuzzers)
endif()

# Link options of the program's own modules (UpdaterWindow.so, UpdaterCrypto.so): only their entry
# point is exported, and every symbol they use must be found at link time. Not with clang's
# sanitizers, whose runtime is linked statically into the program and leaves its symbols to it.
set(VALDORIA_MODULE_LINK_OPTIONS -Wl,--exclude-libs,ALL)
if(NOT VALDORIA_FUZZ)
  list(APPEND VALDORIA_MODULE_LINK_OPTIONS -Wl,-z,defs)
endif()

# valdoria_library(NAME [STATIC|SHARED] SOURCES ... [LIBS ...] [PUBLIC_LIBS ...])
function(valdoria_library name)
  cmake_parse_arguments(ARG "STATIC;SHARED" "" "SOURCES;LIBS;PUBLIC_LIBS" ${ARGN})
  if(ARG_SHARED)
    add_library(${name} SHARED ${ARG_SOURCES})
  else()
    add_library(${name} STATIC ${ARG_SOURCES})
  endif()
  target_compile_options(${name} PRIVATE ${VALDORIA_WARNINGS})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} PUBLIC ${ARG_PUBLIC_LIBS})
endfunction()

# valdoria_module(NAME SOURCES ... [LIBS ...] [COPY_TO FOLDER ...]): NAME.so, a module of Updater
# that the program opens from beside itself, built into the program's folder (updater/); only its
# entry point is exported. COPY_TO lays a copy into the folders of other programs and tests that
# load it from beside themselves.
function(valdoria_module name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;COPY_TO" ${ARGN})
  add_library(${name} MODULE ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VALDORIA_WARNINGS} -fvisibility=hidden)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE ${VALDORIA_MODULE_LINK_OPTIONS})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".so" LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/updater)
  foreach(folder ${ARG_COPY_TO})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${name}> ${folder}/)
  endforeach()
endfunction()

# valdoria_executable(NAME SOURCES ... [LIBS ...])
function(valdoria_executable name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${VALDORIA_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# valdoria_test(NAME SOURCES ... [LIBS ...] LABEL unit|integration|e2e [TIMEOUT seconds]
#               [PROPERTIES name value ...])
# A GoogleTest executable; every test in it becomes a CTest test with the label (and the further
# test properties). Cross-built, the tests are listed and run through CMAKE_CROSSCOMPILING_EMULATOR.
function(valdoria_test name)
  cmake_parse_arguments(ARG "" "LABEL;TIMEOUT" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  if(VALDORIA_FUZZ)
    return()
  endif()
  if(NOT ARG_LABEL)
    message(FATAL_ERROR "valdoria_test(${name}) needs LABEL unit, integration or e2e")
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  valdoria_executable(${name} SOURCES ${ARG_SOURCES}
    LIBS ${ARG_LIBS} GTest::gmock GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE VALDORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Listing the tests starts the program (under Wine when cross-built): more than the default
  # 5 s on a busy machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${ARG_LABEL} TIMEOUT ${ARG_TIMEOUT} ${ARG_PROPERTIES})
endfunction()

# valdoria_bench(NAME SOURCES ... [LIBS ...]): a Google Benchmark executable, run by scripts/bench.
function(valdoria_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(VALDORIA_FUZZ OR VALDORIA_SANITIZE OR WIN32)
    return()
  endif()
  valdoria_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} benchmark::benchmark Threads::Threads)
  target_compile_definitions(${name} PRIVATE VALDORIA_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VALDORIA_MEDIR="${PROJECT_BINARY_DIR}/bench/medir")
  add_dependencies(${name} medir)
endfunction()

# valdoria_fuzz(NAME SOURCES ... [LIBS ...]): a libFuzzer target, built only with VALDORIA_FUZZ.
# Its stored inputs, the seed corpus NAME_corpus/ and what it has found, NAME_regressions/ (both
# beside its source), are replayed through the same target by the unit test NAME_regressions.
function(valdoria_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT VALDORIA_FUZZ)
    set(seeds ${CMAKE_CURRENT_SOURCE_DIR}/${name}_corpus)
    set(found ${CMAKE_CURRENT_SOURCE_DIR}/${name}_regressions)
    if(EXISTS ${seeds} OR EXISTS ${found})
      valdoria_test(${name}_regressions SOURCES ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/testing/FuzzRegressions_test.cpp
        LIBS ${ARG_LIBS} LABEL unit)
      if(TARGET ${name}_regressions)
        target_compile_definitions(${name}_regressions PRIVATE FUZZ_TARGET=${name} FUZZ_SEED_FOLDER="${seeds}"
          FUZZ_REGRESSION_FOLDER="${found}")
      endif()
    endif()
    return()
  endif()
  valdoria_executable(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${name})
endfunction()

# valdoria_embed(TARGET SYMBOL FILE): compiles the bytes of FILE into TARGET as
# `extern const std::span<const std::byte> SYMBOL;`, so the program needs no file beside it.
function(valdoria_embed target symbol file)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    DEPENDS ${file} ${PROJECT_SOURCE_DIR}/cmake/EmbedFile.cmake
    COMMENT "Embedding ${file}")
  target_sources(${target} PRIVATE ${output})
endfunction()
