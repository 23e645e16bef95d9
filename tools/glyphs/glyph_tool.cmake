# The glyph table generator: FreeType and fontconfig render the system font, and a main writes
# it as C++ source, which every build links. Built for the host: in the desktop build as one of
# its targets, by the web build as a project of its own (tools/glyphs/CMakeLists.txt).
set(ZEPRA_GLYPH_TOOL_DIR ${CMAKE_CURRENT_LIST_DIR})

# Adds the generator as `target`, from the sources under `src` (the src/ folder).
function(zepra_add_glyph_tool target src)
  add_executable(${target} ${ZEPRA_GLYPH_TOOL_DIR}/make_glyph_table.cpp
                           ${ZEPRA_GLYPH_TOOL_DIR}/rasterise.cpp ${src}/platform/gdi/glyph_table.cpp)
  target_include_directories(${target} PRIVATE ${src})
  target_link_libraries(${target} PRIVATE Freetype::Freetype Fontconfig::Fontconfig)
endfunction()

# Runs `tool` (a command line) to make the table and compiles it into `library`, which must be
# defined in the calling folder; `depends` names what the table is made from (the tool).
function(zepra_link_glyph_table library tool depends)
  set(table ${CMAKE_CURRENT_BINARY_DIR}/generated/glyph_table_data.cpp)
  # A sanitized build's generator: fontconfig keeps its caches to the end, which is no leak of
  # ours.
  add_custom_command(OUTPUT ${table}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 ${tool} ${table}
    DEPENDS ${depends}
    COMMENT "Rasterising the system font into the glyph table")
  target_sources(${library} PRIVATE ${table})
endfunction()
