# Every outside library comes from Debian's packages, found through pkg-config or CMake's
# own modules. A directory that links one asks for it first, where it is used:
#   ddz_find_dependency(png zlib)        then link deps::png deps::zlib
# Asking again is free, so each directory names what it links without knowing who asked
# before. The test framework and the benchmark library keep their own target names
# (GTest::gtest, GTest::gmock, GTest::gtest_main, benchmark::benchmark_main) and are found
# only by the builds that make tests or benchmarks.

find_package(PkgConfig REQUIRED)

# The pkg-config module behind each deps::<name>.
set(_ddz_pkg_png libpng)
set(_ddz_pkg_jpeg libjpeg)
set(_ddz_pkg_tiff libtiff-4)
set(_ddz_pkg_webp libwebp)
set(_ddz_pkg_freetype freetype2)
set(_ddz_pkg_fontconfig fontconfig)
set(_ddz_pkg_zlib zlib)
set(_ddz_pkg_minizip minizip)
set(_ddz_pkg_tinyxml2 tinyxml2)
set(_ddz_pkg_rapidjson RapidJSON)
set(_ddz_pkg_xxhash libxxhash)
set(_ddz_pkg_bullet bullet)
set(_ddz_pkg_egl egl)
set(_ddz_pkg_gles glesv2)
set(_ddz_pkg_glfw glfw3)
set(_ddz_pkg_openal openal)
set(_ddz_pkg_mpg123 libmpg123)
set(_ddz_pkg_sndfile sndfile)
set(_ddz_pkg_curl libcurl)
set(_ddz_pkg_openssl openssl)
set(_ddz_pkg_x11 x11)

# ddz_find_dependency(<name>...)
# Finds each named library once for the whole build and makes its target visible everywhere
# (a directory that finds it first is not the only one that links it).
function(ddz_find_dependency)
  # Targets made by find_package are visible in every directory, like the pkg-config ones.
  set(CMAKE_FIND_PACKAGE_TARGETS_GLOBAL ON)
  foreach(name IN LISTS ARGN)
    if(name STREQUAL "gtest")
      if(NOT TARGET GTest::gtest)
        find_package(GTest REQUIRED)
      endif()
    elseif(name STREQUAL "benchmark")
      if(NOT TARGET benchmark::benchmark)
        find_package(benchmark REQUIRED)
      endif()
    elseif(TARGET deps::${name})
      # Found before.
    elseif(name STREQUAL "threads")
      find_package(Threads REQUIRED)
      add_library(deps::threads ALIAS Threads::Threads)
    elseif(name STREQUAL "detour")
      # Recast/Detour ship no pkg-config file on Debian.
      find_path(DETOUR_INCLUDE_DIR DetourNavMesh.h PATH_SUFFIXES recastnavigation REQUIRED)
      # The crowd, the tile cache, the debug-draw routines and Recast (which voxelises the
      # ground into the tile cache's layers) come as libraries of their own.
      find_library(DETOUR_LIBRARY Detour REQUIRED)
      find_library(RECAST_LIBRARY Recast REQUIRED)
      find_library(DETOUR_CROWD_LIBRARY DetourCrowd REQUIRED)
      find_library(DETOUR_TILE_CACHE_LIBRARY DetourTileCache REQUIRED)
      find_library(DETOUR_DEBUG_UTILS_LIBRARY DebugUtils REQUIRED)
      add_library(deps::detour INTERFACE IMPORTED GLOBAL)
      target_include_directories(deps::detour INTERFACE ${DETOUR_INCLUDE_DIR})
      target_link_libraries(deps::detour INTERFACE ${DETOUR_DEBUG_UTILS_LIBRARY}
        ${DETOUR_CROWD_LIBRARY} ${DETOUR_TILE_CACHE_LIBRARY} ${DETOUR_LIBRARY} ${RECAST_LIBRARY})
    elseif(DEFINED _ddz_pkg_${name})
      pkg_check_modules(_${name} REQUIRED IMPORTED_TARGET GLOBAL ${_ddz_pkg_${name}})
      add_library(deps::${name} ALIAS PkgConfig::_${name})
    else()
      message(FATAL_ERROR "ddz_find_dependency: no library called ${name}")
    endif()
  endforeach()
endfunction()
