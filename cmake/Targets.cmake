# Helpers that turn a source directory into a target. Each directory's CMakeLists.txt calls
# one of them, so adding a subsystem never means editing a shared list.

# Lets ccache see a target's precompiled header in the preprocessed source and cache the
# compiles that use it (GCC; with CCACHE_SLOPPINESS=pch_defines,time_macros, which
# scripts/test.sh sets).
function(_ddz_cacheable_pch target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endif()
endfunction()

# ddz_compile_alone(<files...>)
# Builds compile a directory's sources several to a translation unit (CMAKE_UNITY_BUILD, set by
# the presets), which makes a cold build about three times faster. A source whose file-local
# names (constants and helpers in an anonymous namespace, a file-static instance) repeat those
# of a sibling would clash there: it is compiled on its own instead. A clash is a compile
# error, never a silent mix-up, so a new one shows up in the first build that meets it.
function(ddz_compile_alone)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# The sources of the calling directory (not its subdirectories), minus the names in EXCLUDE.
function(_ddz_dir_sources out)
  cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(x IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${x})
  endforeach()
  set(${out} ${srcs} PARENT_SCOPE)
endfunction()

# ddz_engine_module(<name> [DEPS targets...] [EXCLUDE files...] [PRECOMPILE headers...])
# An object library engine_<name> of this directory's sources, folded into the one `engine`
# library. The layers' objects go into one archive, so the program links one engine library.
# PRECOMPILE names headers (as <engine/...>) that most of the directory's sources include,
# directly or not: they are parsed once, into the directory's precompiled header. Every source
# still includes what it uses.
function(ddz_engine_module name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE;PRECOMPILE" ${ARGN})
  _ddz_dir_sources(srcs EXCLUDE ${A_EXCLUDE})
  if(NOT srcs)
    return()
  endif()
  add_library(engine_${name} OBJECT ${srcs})
  target_link_libraries(engine_${name} PUBLIC ddz_options engine_log ${A_DEPS})
  target_link_libraries(engine_${name} PRIVATE ddz_fuzz_coverage)
  if(A_PRECOMPILE)
    target_precompile_headers(engine_${name} PRIVATE ${A_PRECOMPILE})
    _ddz_cacheable_pch(engine_${name})
  endif()
  target_sources(engine PRIVATE $<TARGET_OBJECTS:engine_${name}>)
  target_link_libraries(engine PUBLIC ${A_DEPS})
endfunction()

# ddz_game_library(<target> [DEPS targets...])
# A static library of this directory's sources (the game keeps its libraries apart).
function(ddz_game_library target)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  _ddz_dir_sources(srcs)
  add_library(${target} STATIC ${srcs})
  target_link_libraries(${target} PUBLIC ddz_options ${A_DEPS})
  target_link_libraries(${target} PRIVATE ddz_fuzz_coverage)
  set_property(GLOBAL APPEND PROPERTY DDZ_GAME_LIBRARIES ${target})
endfunction()

# ddz_test_sources(<label> [PART <part>] [TSAN] SOURCES files... [LIBS targets...]
#                  [LABELS more labels...] [DEFINES definitions...] [LAUNCHER command...])
# Adds test sources of the calling directory to the test executable of a label: test_<label>,
# or test_<label>_<part> for a label split in parts. One executable per label (not one per
# file) keeps the links few and lets one precompiled header serve every test. Sources marked
# TSAN exercise threads: they go to test_<label>_threads (unless a PART is named), labelled
# "tsan" too, and are the only tests of the ThreadSanitizer build. A part with DEFINES gets
# them on all its sources; a part with a LAUNCHER runs under that command (for example a
# virtual display). The executables are made by ddz_create_tests().
function(ddz_test_sources label)
  cmake_parse_arguments(A "TSAN" "PART" "SOURCES;LIBS;LABELS;DEFINES;LAUNCHER" ${ARGN})
  if(DDZ_SANITIZE STREQUAL "thread" AND NOT A_TSAN)
    return()
  endif()
  set(part ${A_PART})
  if(A_TSAN AND NOT part)
    set(part threads)
  endif()
  set(name test_${label})
  if(part)
    string(APPEND name _${part})
  endif()

  get_property(known GLOBAL PROPERTY DDZ_TEST_EXECUTABLES)
  if(name IN_LIST known)
    get_property(was_tsan GLOBAL PROPERTY DDZ_TEST_${name}_TSAN)
    if(NOT was_tsan STREQUAL "${A_TSAN}")
      message(FATAL_ERROR "${name}: mixes sources marked TSAN with sources that are not")
    endif()
  else()
    set_property(GLOBAL APPEND PROPERTY DDZ_TEST_EXECUTABLES ${name})
    set_property(GLOBAL PROPERTY DDZ_TEST_${name}_TSAN "${A_TSAN}")
  endif()

  set(sources)
  foreach(src IN LISTS A_SOURCES)
    get_filename_component(src ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND sources ${src})
  endforeach()
  set(labels ${label} ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
  endif()
  set_property(GLOBAL APPEND PROPERTY DDZ_TEST_${name}_SOURCES ${sources})
  set_property(GLOBAL APPEND PROPERTY DDZ_TEST_${name}_LIBS ${A_LIBS})
  set_property(GLOBAL APPEND PROPERTY DDZ_TEST_${name}_LABELS ${labels})
  set_property(GLOBAL APPEND PROPERTY DDZ_TEST_${name}_DEFINES ${A_DEFINES})
  if(A_LAUNCHER)
    set_property(GLOBAL PROPERTY DDZ_TEST_${name}_LAUNCHER ${A_LAUNCHER})
  endif()
endfunction()

# _ddz_check_only(<target> [ONE_BY_ONE] <sources>...)
# With DDZ_COMPILE_CHECK (the `gcc` preset) the sources of tests, benchmarks and fuzz targets
# go into object libraries that are only checked, by the target `ddz_compile_check`: GCC's
# front end gives its warnings without writing an object (-fsyntax-only), and nothing is
# linked, so the libraries they use are not built either. Their precompiled header is still
# made, as every checked source parses it: the option is on the checked files alone.
# The sources are checked in batches of up to DDZ_CHECK_BATCH, each one file that includes
# them, planned and checked by cmake/check_batch.py: GCC spends about a second of every unit on
# the test framework's templates alone. Sources that declare a name alike go into different
# batches; a batch that fails all the same (a clash the plan missed) is split by that script,
# and a source it cannot check with others is checked alone, so the verdict is always that of
# the sources' own compiles. ONE_BY_ONE: sources that all define the same names (the fuzz
# targets' entry points), checked one at a time.
set(DDZ_CHECK_BATCH 16)
if(DDZ_COMPILE_CHECK)
  # The system's interpreter first: it starts every check, and a version manager's shim in the
  # PATH can take longer to start than the check it runs.
  find_program(DDZ_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(DDZ_PYTHON3 python3 REQUIRED)
endif()
function(_ddz_check_only target)
  cmake_parse_arguments(A "ONE_BY_ONE" "" "" ${ARGN})
  set(sources)
  foreach(src IN LISTS A_UNPARSED_ARGUMENTS)
    if(src MATCHES "\\.(cpp|cc)$")
      list(APPEND sources ${src})
    endif()
  endforeach()
  if(NOT A_ONE_BY_ONE)
    execute_process(
      COMMAND ${DDZ_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/check_batch.py --plan
        ${DDZ_CHECK_BATCH} ${CMAKE_CURRENT_BINARY_DIR}/check_batches ${target} ${sources}
      OUTPUT_VARIABLE checked OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    string(REPLACE "\n" ";" checked "${checked}")
    set_property(TARGET ${target} PROPERTY SOURCES ${checked})
    set_property(TARGET ${target} PROPERTY CXX_COMPILER_LAUNCHER
      ${DDZ_PYTHON3} ${PROJECT_SOURCE_DIR}/cmake/check_batch.py
      ${CMAKE_CXX_COMPILER_LAUNCHER})
    set(sources ${checked})
  endif()
  set_source_files_properties(${sources} PROPERTIES COMPILE_OPTIONS -fsyntax-only)
  add_dependencies(ddz_compile_check ${target})
endfunction()

# The headers nearly every test includes, compiled once: the test framework and the standard
# headers the tests use most.
set(DDZ_TEST_PRECOMPILED_HEADERS
  <gtest/gtest.h> <gmock/gmock.h>
  <algorithm> <cstdint> <cstring> <functional> <map> <memory> <string> <vector>)

# Compile options of the test executables' own sources only, after the build's own (the
# libraries they test keep the build's flags). The asan preset compiles the tests at -O0:
# ASan and UBSan check unoptimised code as closely, and it compiles in half the time. (The
# threaded tests under ThreadSanitizer stay optimised, as their timing is closer to the
# program's.)
set(DDZ_TEST_COMPILE_OPTIONS "" CACHE STRING
  "Compile options added to the test executables' own sources (for example -O0)")
separate_arguments(_ddz_test_compile_options UNIX_COMMAND "${DDZ_TEST_COMPILE_OPTIONS}")

# ddz_create_tests()
# Makes every test executable gathered by ddz_test_sources, each one CTest entry under its
# labels, built by the `ddz_tests` target, each linked with the shared fixtures (test_support).
# Called once, after every test directory.
function(ddz_create_tests)
  get_property(names GLOBAL PROPERTY DDZ_TEST_EXECUTABLES)
  set(pch_owner "")
  foreach(name IN LISTS names)
    get_property(sources GLOBAL PROPERTY DDZ_TEST_${name}_SOURCES)
    get_property(libs GLOBAL PROPERTY DDZ_TEST_${name}_LIBS)
    get_property(labels GLOBAL PROPERTY DDZ_TEST_${name}_LABELS)
    get_property(defines GLOBAL PROPERTY DDZ_TEST_${name}_DEFINES)
    list(REMOVE_DUPLICATES sources)
    list(REMOVE_DUPLICATES libs)
    list(REMOVE_DUPLICATES labels)

    if(DDZ_COMPILE_CHECK)
      # Only checked (ddz_compile_check); the libraries give their headers and are not built.
      set(target ${name}_check)
      add_library(${target} OBJECT ${sources})
      _ddz_check_only(${target} ${sources})
    else()
      set(target ${name})
      add_executable(${target} ${sources})
    endif()
    # Test files are many and each keeps its helpers file-local under short names (a Case, a
    # reply, a fixture): they are compiled one by one, against the shared precompiled header.
    set_target_properties(${target} PROPERTIES UNITY_BUILD OFF)
    target_link_libraries(${target} PRIVATE
      ddz_options ${libs} test_support GTest::gtest GTest::gmock GTest::gtest_main)
    target_compile_options(${target} PRIVATE ${_ddz_test_compile_options})
    if(defines)
      # Its own definitions change what the headers say: no shared precompiled header.
      target_compile_definitions(${target} PRIVATE ${defines})
    elseif(NOT pch_owner)
      target_precompile_headers(${target} PRIVATE ${DDZ_TEST_PRECOMPILED_HEADERS})
      set(pch_owner ${target})
    else()
      target_precompile_headers(${target} REUSE_FROM ${pch_owner})
    endif()
    if(NOT defines)
      _ddz_cacheable_pch(${target})
    endif()
    if(DDZ_COMPILE_CHECK)
      continue()
    endif()

    get_property(launcher GLOBAL PROPERTY DDZ_TEST_${name}_LAUNCHER)
    add_test(NAME ${name} COMMAND ${launcher} $<TARGET_FILE:${name}>)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}"
      ENVIRONMENT "DDZ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;DDZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    add_dependencies(ddz_tests ${name})
    if("whole" IN_LIST labels)
      add_dependencies(ddz_whole_games ${name})
    endif()
  endforeach()
endfunction()

# Every library of the project, for fuzz targets and benchmarks.
function(ddz_all_libraries out)
  get_property(game GLOBAL PROPERTY DDZ_GAME_LIBRARIES)
  set(${out} engine ${game} PARENT_SCOPE)
endfunction()
