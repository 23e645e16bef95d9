# The glyph table generator: the desktop build's font code (FreeType and fontconfig) and a
# main that writes what it rasterises as C++ source. Built for the host, also by the web build.
set(ZEPRA_GLYPH_TOOL_DIR ${CMAKE_CURRENT_LIST_DIR})

# Adds the generator as `target`, from the sources under `src` (the src/ folder).
function(zepra_add_glyph_tool target src)
  add_executable(${target} ${ZEPRA_GLYPH_TOOL_DIR}/make_glyph_table.cpp
                           ${src}/platform/gdi/font.cpp ${src}/platform/gdi/glyph_table.cpp)
  target_include_directories(${target} PRIVATE ${src})
  target_link_libraries(${target} PRIVATE Freetype::Freetype Fontconfig::Fontconfig)
endfunction()
