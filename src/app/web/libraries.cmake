# The libraries of the browser version, as the desktop build's targets name them: SDL2
# with SDL2_image, SDL2_ttf, SDL2_mixer and FreeType, zlib and toml++, all from the folder
# tools/web-libs fills. Static libraries are linked by path, in the order they need
# each other.
set(JETFALL_WEB_LIBS "${CMAKE_SOURCE_DIR}/build/web-libs/prefix" CACHE PATH "What tools/web-libs built")
if(NOT EXISTS "${JETFALL_WEB_LIBS}/stamp")
  message(FATAL_ERROR "${JETFALL_WEB_LIBS} is not built: run tools/web-libs first")
endif()
if(NOT EXISTS "${JETFALL_WEB_LIBS}/include/nanosvg/nanosvgrast.h")
  message(FATAL_ERROR "${JETFALL_WEB_LIBS} is from an older tools/web-libs: run it again")
endif()

add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED)
target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE "${JETFALL_WEB_LIBS}/include")

add_library(ZLIB::ZLIB INTERFACE IMPORTED)
target_include_directories(ZLIB::ZLIB SYSTEM INTERFACE "${JETFALL_WEB_LIBS}/include")
target_link_libraries(ZLIB::ZLIB INTERFACE "${JETFALL_WEB_LIBS}/lib/libz.a")
set(ZLIB_FOUND TRUE)

# The browser fetches for the game: no libcurl.
add_library(PkgConfig::LIBCURL INTERFACE IMPORTED)

add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE "${JETFALL_WEB_LIBS}/include/SDL2")
target_link_libraries(PkgConfig::SDL2 INTERFACE
  "${JETFALL_WEB_LIBS}/lib/libSDL2_mixer.a"
  "${JETFALL_WEB_LIBS}/lib/libSDL2_ttf.a"
  "${JETFALL_WEB_LIBS}/lib/libSDL2_image.a"
  "${JETFALL_WEB_LIBS}/lib/libfreetype.a"
  "${JETFALL_WEB_LIBS}/lib/libz.a"
  "${JETFALL_WEB_LIBS}/lib/libSDL2.a")

# Numbers to text and back for doubles, which this C++ library does not have yet.
add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-include ${CMAKE_CURRENT_LIST_DIR}/charconv_compat.hpp>")
