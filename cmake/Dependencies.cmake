# Every outside library comes from Debian's packages, found through pkg-config or CMake's
# own modules, and is reached through one imported target named deps::<name>.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

macro(ddz_pkg name)
  pkg_check_modules(_${name} REQUIRED IMPORTED_TARGET ${ARGN})
  add_library(deps::${name} ALIAS PkgConfig::_${name})
endmacro()

ddz_pkg(png libpng)
ddz_pkg(jpeg libjpeg)
ddz_pkg(tiff libtiff-4)
ddz_pkg(webp libwebp)
ddz_pkg(freetype freetype2)
ddz_pkg(fontconfig fontconfig)
ddz_pkg(zlib zlib)
ddz_pkg(minizip minizip)
ddz_pkg(tinyxml2 tinyxml2)
ddz_pkg(rapidjson RapidJSON)
ddz_pkg(xxhash libxxhash)
ddz_pkg(bullet bullet)
ddz_pkg(egl egl)
ddz_pkg(gles glesv2)
ddz_pkg(glfw glfw3)
ddz_pkg(x11 x11)
ddz_pkg(openal openal)
ddz_pkg(mpg123 libmpg123)
ddz_pkg(sndfile sndfile)
ddz_pkg(curl libcurl)

# Recast/Detour ship no pkg-config file on Debian.
find_path(DETOUR_INCLUDE_DIR DetourNavMesh.h PATH_SUFFIXES recastnavigation REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(deps::detour INTERFACE IMPORTED)
target_include_directories(deps::detour INTERFACE ${DETOUR_INCLUDE_DIR})
target_link_libraries(deps::detour INTERFACE ${DETOUR_LIBRARY})

add_library(deps::threads ALIAS Threads::Threads)

if(DDZ_TESTS)
  find_package(GTest REQUIRED)
endif()
if(DDZ_BENCH)
  find_package(benchmark REQUIRED)
endif()
