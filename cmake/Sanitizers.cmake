# Compiler flags shared by every target of the project: the chosen sanitizer (the warnings
# are in Warnings.cmake), and the coverage instrumentation that guides the fuzz targets.

add_library(ddz_options INTERFACE)
target_include_directories(ddz_options INTERFACE ${PROJECT_SOURCE_DIR})

if(DDZ_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(DDZ_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT DDZ_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "DDZ_SANITIZE must be none, address or thread (got ${DDZ_SANITIZE})")
endif()

# clang leaves the outside code named in sanitizer-ignorelist.txt uninstrumented.
if(_san AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  list(APPEND _san -fsanitize-ignorelist=${CMAKE_CURRENT_LIST_DIR}/sanitizer-ignorelist.txt)
endif()

if(_san)
  target_compile_options(ddz_options INTERFACE ${_san})
  target_link_options(ddz_options INTERFACE ${_san})
endif()

# Each library of the project (the engine's modules, the log, the game's libraries) links
# ddz_fuzz_coverage. With DDZ_FUZZ its code gets libFuzzer's coverage instrumentation, the
# feedback of the fuzz targets; otherwise it adds nothing. The fuzz targets are built in the
# same tree as the tests, so one AddressSanitizer build of the libraries serves both: a test
# executable links the instrumented libraries as they are (the sanitizer runtime takes their
# counters), and its own code stays uninstrumented.
add_library(ddz_fuzz_coverage INTERFACE)
if(DDZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DDZ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  if(NOT DDZ_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "DDZ_FUZZ needs DDZ_SANITIZE=address (the fuzz targets run under ASan + UBSan)")
  endif()
  target_compile_options(ddz_fuzz_coverage INTERFACE -fsanitize=fuzzer-no-link)
endif()
