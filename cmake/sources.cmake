# The one list of the system's sources, shared by the main build and fuzz/. Every .cpp file under
# these folders joins the library, so that a new file needs no edit here.
#   ZEPRA_SRC must name the src/ folder before this file is included.
# Sets ZEPRA_SOURCES (the library: platform, frame, program, strip) and ZEPRA_MAINS (app/).
file(GLOB_RECURSE ZEPRA_SOURCES CONFIGURE_DEPENDS
  ${ZEPRA_SRC}/platform/*.cpp
  ${ZEPRA_SRC}/frame/*.cpp
  ${ZEPRA_SRC}/program/*.cpp
  ${ZEPRA_SRC}/strip/*.cpp)
file(GLOB ZEPRA_MAINS CONFIGURE_DEPENDS ${ZEPRA_SRC}/app/*.cpp)

# Which of them this build has (native or web).
include(${CMAKE_CURRENT_LIST_DIR}/builds.cmake)
