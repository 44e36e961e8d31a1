# Compiler flags shared by every target of the project: the chosen sanitizer (the warnings
# are in Warnings.cmake).

add_library(ddz_options INTERFACE)
target_include_directories(ddz_options INTERFACE ${PROJECT_SOURCE_DIR})

if(DDZ_SANITIZE STREQUAL "address")
  set(_san -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
elseif(DDZ_SANITIZE STREQUAL "thread")
  set(_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT DDZ_SANITIZE STREQUAL "none")
  message(FATAL_ERROR "DDZ_SANITIZE must be none, address or thread (got ${DDZ_SANITIZE})")
endif()

if(DDZ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "DDZ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Library code gets coverage instrumentation; the fuzz executables add the libFuzzer main.
  set(_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
endif()

if(_san)
  target_compile_options(ddz_options INTERFACE ${_san})
  target_link_options(ddz_options INTERFACE ${_san})
endif()
