# Runs a program and passes only when it exits 0 and its standard output matches a pattern.
# (CTest's PASS_REGULAR_EXPRESSION alone ignores the exit status, so a program that printed
# the right lines and then failed, or that a sanitizer stopped, would pass.)
#
#     cmake -DEXPECT=<regular expression> -P ExpectOutput.cmake -- <program> [arguments...]

set(command)
set(after_separator FALSE)
math(EXPR last "${CMAKE_ARGC} - 1")
foreach(i RANGE ${last})
  if(after_separator)
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(CMAKE_ARGV${i} STREQUAL "--")
    set(after_separator TRUE)
  endif()
endforeach()
if(NOT command OR NOT DEFINED EXPECT)
  message(FATAL_ERROR "usage: cmake -DEXPECT=<pattern> -P ExpectOutput.cmake -- <program> [arguments...]")
endif()

list(JOIN command " " shown)
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE output)
message("${output}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${shown}: exit status ${status}")
endif()
if(NOT output MATCHES "${EXPECT}")
  message(FATAL_ERROR "${shown}: the output does not match ${EXPECT}")
endif()
