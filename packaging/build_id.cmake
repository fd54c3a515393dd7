# The version the packages carry and the commit the build was made from, for
# `jetfall --version` and `jetfall-scores --version`. Run as a script at every build
# (cmake -P) so a new commit shows without configuring again; the header is rewritten
# only when it changes, so an unchanged commit rebuilds nothing.
#   -DSOURCE_DIR=... -DOUTPUT=.../jetfall_build_id.hpp -DVERSION=0.1
set(commit unknown)
find_program(GIT git)
if(GIT)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} describe --always --dirty --abbrev=12
    OUTPUT_VARIABLE described RESULT_VARIABLE failed ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT failed AND described)
    set(commit ${described})
  endif()
endif()
set(text "// Made by packaging/build_id.cmake at each build.\n#pragma once\n#define JETFALL_VERSION \"${VERSION}\"\n#define JETFALL_COMMIT \"${commit}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
else()
  set(old "")
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
