# Warnings of the project's own code, errors by default so that none creeps in. Outside
# libraries come in through imported targets (deps::*, GTest::*, benchmark::*), whose include
# directories CMake passes as -isystem, so their headers stay out of these warnings.

option(DDZ_WERROR "Treat the warnings of the project's own code as errors" ON)

target_compile_options(ddz_options INTERFACE
  -Wall -Wextra -Wno-unused-parameter -Wshadow -Wpedantic
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor -Wold-style-cast>
  $<$<BOOL:${DDZ_WERROR}>:-Werror>)
