# Warnings of the project's own code, errors by default so that none creeps in. Outside
# libraries come in through imported targets (deps::*, GTest::*, benchmark::*), whose include
# directories CMake passes as -isystem, so their headers stay out of these warnings.

option(DDZ_WERROR "Treat the warnings of the project's own code as errors" ON)

target_compile_options(ddz_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wshadow -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>
  $<$<BOOL:${DDZ_WERROR}>:-Werror>)

# clang checks the lock annotations (GUARDED_BY, REQUIRES: engine/core/ThreadSafety.h) of
# every file it compiles; GCC ignores them.
target_compile_options(ddz_options INTERFACE $<$<CXX_COMPILER_ID:Clang>:-Wthread-safety>)

# GCC 12 (and later, so far) warns about out-of-bounds copies that cannot happen once
# std::vector::insert and friends are inlined at -O2 and above: the flow-based
# -Warray-bounds and -Wstringop-overflow see paths the vector's own checks rule out. In an
# optimised GCC build they stay warnings, shown but not failing the build; every other
# warning, and these two at lower levels or with clang, stays an error.
function(_ddz_optimisation_level out)
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}")
  # The last -O option counts, as on the compiler's command line.
  string(REGEX MATCHALL "(^| )-O[0-9a-z]*" levels "${flags}")
  set(level 0)
  foreach(option IN LISTS levels)
    string(REGEX REPLACE "^ ?-O" "" level "${option}")
    if(level STREQUAL "")
      set(level 1)
    endif()
  endforeach()
  set(${out} ${level} PARENT_SCOPE)
endfunction()

if(DDZ_WERROR AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
   AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12)
  _ddz_optimisation_level(level)
  if(level MATCHES "^([2-9]|fast|s)$")
    target_compile_options(ddz_options INTERFACE
      -Wno-error=array-bounds -Wno-error=stringop-overflow)
  endif()
endif()

# A unity build includes each source into a generated one, so GCC takes a class defined in a
# source with a member of that source's anonymous namespace for a header's class that leaks a
# file-local type (-Wsubobject-linkage). Within one source that is ordinary C++.
if(CMAKE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(ddz_options INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
