# The web build (cmake --preset web): the program compiled to WebAssembly by emscripten, and
# the page around it, in build/web/site/ (zepra.js, zepra.wasm, index.html and the page's own
# script and style). Which devices it has: cmake/builds.cmake.
#
# The program's blocking waits (GetMessage, the idle polls) become yields to the browser
# through ASYNCIFY, so the program's own code runs as it does on the desktop.

set(ZEPRA_TESTS OFF CACHE BOOL "The tests run in the native build" FORCE)
set(ZEPRA_BENCH OFF CACHE BOOL "The benchmarks run in the native build" FORCE)

# A run-time error unwinds to the main as an exception.
add_compile_options(-fexceptions)
# The desktop build's compiler is the one whose warnings fail the build: emscripten's clang
# warns of other things, which show here without stopping the page.
list(REMOVE_ITEM ZEPRA_WARNINGS -Werror)

# The byte loop's SSE2 code runs on WebAssembly's 128-bit vectors.
add_compile_options(-msimd128 -msse2)
add_link_options(-fexceptions)

# The window dump's JSON library is headers only: the host's, and only its own folder of
# /usr/include (the host's C library headers must stay out of a WebAssembly build).
find_path(ZEPRA_JSON_INCLUDE nlohmann/json.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ZEPRA_HOST_INCLUDE ${CMAKE_BINARY_DIR}/host-include)
file(MAKE_DIRECTORY ${ZEPRA_HOST_INCLUDE})
file(CREATE_LINK ${ZEPRA_JSON_INCLUDE}/nlohmann ${ZEPRA_HOST_INCLUDE}/nlohmann SYMBOLIC)
add_library(zepra_json INTERFACE)
target_include_directories(zepra_json SYSTEM INTERFACE ${ZEPRA_HOST_INCLUDE})
set(ZEPRA_LIBRARIES zepra_json)

# The glyph table generator, built with the host's compiler and FreeType.
include(ExternalProject)
set(ZEPRA_GLYPH_TOOL ${CMAKE_BINARY_DIR}/host-tools/zepra-glyph-table)
ExternalProject_Add(zepra_glyph_tool
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/glyphs
  BINARY_DIR ${CMAKE_BINARY_DIR}/host-tools
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ZEPRA_GLYPH_TOOL})

set(ZEPRA_SITE ${CMAKE_BINARY_DIR}/site)
set(ZEPRA_PAGE_FILES index.html zepra-page.js zepra-page.css)

# Called once src/ has made the libraries and the mains.
function(zepra_web_site)
  set_target_properties(zepra-web PROPERTIES OUTPUT_NAME zepra SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${ZEPRA_SITE})
  target_link_options(zepra-web PRIVATE
    -sASYNCIFY
    # What one unwound call stack of the program may need saved (its deepest wait).
    -sASYNCIFY_STACK_SIZE=131072
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency
    --post-js ${PROJECT_SOURCE_DIR}/web/zepra-files.js)
  set_target_properties(zepra-web PROPERTIES LINK_DEPENDS ${PROJECT_SOURCE_DIR}/web/zepra-files.js)

  set(copies "")
  foreach(f ${ZEPRA_PAGE_FILES})
    add_custom_command(OUTPUT ${ZEPRA_SITE}/${f}
      COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${f} ${ZEPRA_SITE}/${f}
      DEPENDS ${PROJECT_SOURCE_DIR}/web/${f})
    list(APPEND copies ${ZEPRA_SITE}/${f})
  endforeach()
  add_custom_target(zepra_page ALL DEPENDS ${copies})

  # The frame's and the program's unit tests, compiled to WebAssembly and run by node on the
  # host's files (tests/web runs them): WebAssembly's arithmetic and file system are not the
  # desktop's. Built only when asked for, from the host's GoogleTest sources.
  find_path(ZEPRA_GTEST_SOURCE src/gtest-all.cc PATHS /usr/src/googletest/googletest
            NO_CMAKE_FIND_ROOT_PATH)
  if(ZEPRA_GTEST_SOURCE)
    add_library(zepra_web_gtest STATIC EXCLUDE_FROM_ALL ${ZEPRA_GTEST_SOURCE}/src/gtest-all.cc
                                                        ${ZEPRA_GTEST_SOURCE}/src/gtest_main.cc)
    target_include_directories(zepra_web_gtest SYSTEM PUBLIC ${ZEPRA_GTEST_SOURCE}/include
                                               PRIVATE ${ZEPRA_GTEST_SOURCE})
    file(GLOB unit_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/frame/*.cpp
         ${PROJECT_SOURCE_DIR}/tests/program/*.cpp ${PROJECT_SOURCE_DIR}/tests/support/*.cpp)
    add_executable(zepra-web-units EXCLUDE_FROM_ALL ${unit_sources})
    target_include_directories(zepra-web-units PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(zepra-web-units PRIVATE ZEPRA_BIN_DIR="" ZEPRA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
    target_link_libraries(zepra-web-units PRIVATE zepra zepra_web_gtest)
    target_link_options(zepra-web-units PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1)
    set_target_properties(zepra-web-units PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/units)
  endif()
endfunction()
