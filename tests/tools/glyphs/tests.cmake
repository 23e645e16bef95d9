# test_tools_glyphs: the glyph table linked into the build against the rasteriser that made it,
# which only this test and the generator link (with FreeType and fontconfig).
target_sources(test_tools_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/tools/glyphs/rasterise.cpp)
target_include_directories(test_tools_glyphs PRIVATE ${PROJECT_SOURCE_DIR}/tools/glyphs)
target_link_libraries(test_tools_glyphs PRIVATE ${ZEPRA_GLYPH_TOOL_LIBRARIES})
