# The one list of the system's sources, shared by the main build and fuzz/. Every .cpp file under
# a library's folder joins that library, so that a new file needs no edit here.
#   ZEPRA_SRC must name the src/ folder before this file is included.
# Sets, for each library in ZEPRA_LAYER_LIBRARIES, ZEPRA_<NAME>_SOURCES and ZEPRA_<NAME>_HEADERS
# (NAME in upper case); ZEPRA_SOURCES (all of them) and ZEPRA_MAINS (app/).
#
#   platform_base   platform/*: the types, the Latin-1 texts, the device seam (host.h)
#   dos kernel gdi user screen   platform/<name>/
#   frame program strip          <name>/
set(ZEPRA_LAYER_LIBRARIES platform_base dos kernel gdi user screen frame program strip)
set(ZEPRA_HEADER_GLOBS *.h *.hh *.hpp *.hxx *.inc)

set(ZEPRA_SOURCES "")
foreach(lib ${ZEPRA_LAYER_LIBRARIES})
  string(TOUPPER ${lib} LIB)
  if(lib STREQUAL "platform_base")
    set(globs "")
    foreach(g *.cpp ${ZEPRA_HEADER_GLOBS})
      list(APPEND globs ${ZEPRA_SRC}/platform/${g})
    endforeach()
    file(GLOB files CONFIGURE_DEPENDS ${globs})
  else()
    if(lib MATCHES "^(dos|kernel|gdi|user|screen)$")
      set(dir ${ZEPRA_SRC}/platform/${lib})
    else()
      set(dir ${ZEPRA_SRC}/${lib})
    endif()
    set(globs "")
    foreach(g *.cpp ${ZEPRA_HEADER_GLOBS})
      list(APPEND globs ${dir}/${g})
    endforeach()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${globs})
  endif()
  set(ZEPRA_${LIB}_SOURCES ${files})
  list(FILTER ZEPRA_${LIB}_SOURCES INCLUDE REGEX "\\.cpp$")
  set(ZEPRA_${LIB}_HEADERS ${files})
  list(FILTER ZEPRA_${LIB}_HEADERS EXCLUDE REGEX "\\.cpp$")
endforeach()
file(GLOB ZEPRA_MAINS CONFIGURE_DEPENDS ${ZEPRA_SRC}/app/*.cpp)

# Which of them this build has (native or web).
include(${CMAKE_CURRENT_LIST_DIR}/builds.cmake)
# zepra-strip's --ascii table, which the build makes.
if(ZEPRA_BUILD STREQUAL "native")
  include(${CMAKE_CURRENT_LIST_DIR}/ascii_table.cmake)
  list(APPEND ZEPRA_STRIP_SOURCES ${ZEPRA_ASCII_TABLE})
endif()
# The block filter's widest path is compiled alone for its instructions, on x86-64; the
# program takes it only where the processor has them (src/program/vector_path.cpp). Set in the
# folder that includes this file, for the targets it makes of these sources.
if(NOT EMSCRIPTEN AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  set_source_files_properties(${ZEPRA_SRC}/program/paths/avx512.cpp PROPERTIES COMPILE_OPTIONS
    "-mavx512f;-mavx512bw;-mavx512vbmi2;-mbmi;-mbmi2;-mpopcnt;-mlzcnt")
endif()
foreach(lib ${ZEPRA_LAYER_LIBRARIES})
  string(TOUPPER ${lib} LIB)
  zepra_keep_this_build(ZEPRA_${LIB}_SOURCES)
  list(APPEND ZEPRA_SOURCES ${ZEPRA_${LIB}_SOURCES})
endforeach()
zepra_keep_this_build(ZEPRA_MAINS)
