# Shared build settings and small helpers for every target of the suite.

# Each program keeps its windows in a shared library of its own that it opens only when it
# shows one (batch runs then never load the window toolkit); the static libraries linked
# into those must be position-independent.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
# Nothing of ours is meant to be replaced by another library's definition at load time, so
# the compiler may still inline and specialise functions across a file as in a program.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  add_compile_options(-fno-semantic-interposition)
endif()

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Werror)
# GCC 12 reports impossible overlaps inside std::string concatenation at -O2 and above
# (GCC bug 105329); the warning says nothing about our code there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(project_warnings INTERFACE -Wno-restrict)
endif()

if(ZARV_FUZZ)
  # Libraries are instrumented for coverage; only the fuzz targets link the fuzzer's main.
  # Every finding stops the run: UBSan would otherwise print a line and go on.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# Adds the listed sub-folders; a listed folder without a CMakeLists.txt is a configure error,
# so a misspelt or missing subsystem never drops out of the build unnoticed.
function(zarv_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed in the build but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# zarv_add_library(NAME SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A library whose headers are included by folder: #include "engine/foundation/log.h".
function(zarv_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE project_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# What `make demo`, `make test` and `make bench` build: the programs, the tests (with the
# programs their batch tests run) and the benchmarks.
add_custom_target(zarv_programs)
add_custom_target(zarv_tests)
add_custom_target(zarv_benchmarks)

# Every build checks that no file includes from a layer above its own (platform from the
# engine or the tools, the engine from the tools, either of them Qt).
add_custom_target(zarv_layer_check ALL
  COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${PROJECT_SOURCE_DIR}
  COMMENT "Checking that includes point down the layers")
add_dependencies(zarv_programs zarv_layer_check)
add_dependencies(zarv_tests zarv_layer_check)

# zarv_add_program(NAME SOURCES ... LIBS ... [WINDOW_LIBS ...]): one of the suite's programs.
# With WINDOW_LIBS its windows live in a shared library of their own, NAME_window.so beside
# the program, built from the same sources with ZARV_WINDOW_LIBRARY defined; the program
# opens it only when it shows a window, so batch runs and --help load no window toolkit.
# The library keeps the symbols of the static libraries in it to itself: only its entry is
# seen from outside, and opening it has little to relocate.
function(zarv_add_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;WINDOW_LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} project_warnings)
  add_dependencies(zarv_programs ${name})
  if(ARG_WINDOW_LIBS)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
    add_library(${name}_window MODULE ${ARG_SOURCES})
    target_compile_definitions(${name}_window PRIVATE ZARV_WINDOW_LIBRARY)
    target_link_libraries(${name}_window PRIVATE ${ARG_LIBS} ${ARG_WINDOW_LIBS} project_warnings)
    target_link_options(${name}_window PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined)
    set_target_properties(${name}_window PROPERTIES PREFIX "" SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
      CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    add_dependencies(${name} ${name}_window)
    install(TARGETS ${name}_window LIBRARY DESTINATION lib/zarv)
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION bin)
endfunction()

# zarv_add_gtest(NAME SOURCES ... LIBS ...)
# A GoogleTest executable; its tests are listed when ctest runs (so tests that open
# windows need the display only then). TESTDATA names the testdata folder beside it.
function(zarv_add_gtest name)
  if(NOT ZARV_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # Every test may answer prompts through the scripted prompter (platform/ui/testing).
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} zarv_ui_testing GTest::gtest GTest::gtest_main GTest::gmock
    project_warnings)
  target_compile_definitions(${name} PRIVATE
    ZARV_TESTDATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/testdata"
    ZARV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZARV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(zarv_tests ${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# zarv_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, built only with ZARV_FUZZ.
function(zarv_add_fuzzer name)
  if(NOT ZARV_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} project_warnings)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZARV_FUZZERS ${name})
endfunction()

# zarv_add_benchmark(NAME SOURCES ... LIBS ...): a Google Benchmark executable.
function(zarv_add_benchmark name)
  if(NOT ZARV_BENCH)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark project_warnings)
  add_dependencies(zarv_benchmarks ${name})
  target_compile_definitions(${name} PRIVATE ZARV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    ZARV_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
endfunction()

# zarv_folder_library(NAME [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [TEST_LIBS ...])
# The library of one folder: every .cpp in it. Its tests: every .cpp in tests/, one
# executable NAME_tests.
function(zarv_folder_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_LIBS;PRIVATE_LIBS;TEST_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  zarv_add_library(${name} SOURCES ${sources} PUBLIC_LIBS ${ARG_PUBLIC_LIBS} PRIVATE_LIBS ${ARG_PRIVATE_LIBS})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(test_sources)
    zarv_add_gtest(${name}_tests SOURCES ${test_sources} LIBS ${name} ${ARG_TEST_LIBS})
  endif()
endfunction()
