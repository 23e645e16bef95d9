# The libraries the native build links, found once for the main build and for fuzz/.
# Sets ZEPRA_LIBRARIES, and ZEPRA_GLYPH_TOOL_LIBRARIES: FreeType and fontconfig, which only the
# glyph table generator links (tools/glyphs): the program draws from the table it makes.
find_package(PkgConfig REQUIRED)
find_package(SDL2 REQUIRED)
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(PNG REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(Threads REQUIRED)
set(ZEPRA_LIBRARIES SDL2::SDL2 PNG::PNG nlohmann_json::nlohmann_json Threads::Threads)
set(ZEPRA_GLYPH_TOOL_LIBRARIES Freetype::Freetype Fontconfig::Fontconfig)
