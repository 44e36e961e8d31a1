# Helpers that turn a source directory into a target. Each directory's CMakeLists.txt calls
# one of them, so adding a subsystem never means editing a shared list.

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

# ddz_engine_module(<name> [DEPS targets...] [EXCLUDE files...])
# An object library engine_<name> of this directory's sources, folded into the one `engine`
# library. The layers' objects go into one archive, so the program links one engine library.
function(ddz_engine_module name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  _ddz_dir_sources(srcs EXCLUDE ${A_EXCLUDE})
  if(NOT srcs)
    return()
  endif()
  add_library(engine_${name} OBJECT ${srcs})
  target_link_libraries(engine_${name} PUBLIC ddz_options engine_log ${A_DEPS})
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
  set_property(GLOBAL APPEND PROPERTY DDZ_GAME_LIBRARIES ${target})
endfunction()

# ddz_add_test(<name> LABELS labels... SOURCES files... [LIBS targets...] [TSAN]
#              [LAUNCHER command...])
# One GoogleTest executable registered with CTest under the given labels. In the
# ThreadSanitizer build only tests marked TSAN exist (they exercise threads). LAUNCHER runs the
# executable through a command (xvfb-run for the window tests).
function(ddz_add_test name)
  cmake_parse_arguments(A "TSAN" "" "LABELS;SOURCES;LIBS;LAUNCHER" ${ARGN})
  if(DDZ_SANITIZE STREQUAL "thread" AND NOT A_TSAN)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ddz_options ${A_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels ${A_LABELS})
  if(A_TSAN)
    list(APPEND labels tsan)
  endif()
  if(A_LAUNCHER)
    add_test(NAME ${name} COMMAND ${A_LAUNCHER} $<TARGET_FILE:${name}>)
  else()
    add_test(NAME ${name} COMMAND ${name})
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${labels}"
    ENVIRONMENT "DDZ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data;DDZ_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  add_dependencies(ddz_tests ${name})
endfunction()

# Every library of the project, for fuzz targets and benchmarks.
function(ddz_all_libraries out)
  get_property(game GLOBAL PROPERTY DDZ_GAME_LIBRARIES)
  set(${out} engine ${game} PARENT_SCOPE)
endfunction()
