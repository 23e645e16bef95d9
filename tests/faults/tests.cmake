# The memory-limit test runs the program without the sanitizers: their allocator ends the
# process on an allocation it cannot make, where the program's own would see the failure.
if(ZEPRA_SANITIZE)
  set(ZEPRA_SRC ${PROJECT_SOURCE_DIR}/src)
  include(${PROJECT_SOURCE_DIR}/cmake/sources.cmake)
  add_executable(zepra-replay-plain ${ZEPRA_SOURCES} ${ZEPRA_SRC}/app/zepra-replay.cpp)
  target_include_directories(zepra-replay-plain PRIVATE ${ZEPRA_SRC})
  target_compile_options(zepra-replay-plain PRIVATE ${ZEPRA_WARNINGS} -fno-sanitize=all)
  target_link_options(zepra-replay-plain PRIVATE -fno-sanitize=all)
  target_link_libraries(zepra-replay-plain PRIVATE SDL2::SDL2 Freetype::Freetype Fontconfig::Fontconfig
                        PNG::PNG nlohmann_json::nlohmann_json Threads::Threads)
  set_target_properties(zepra-replay-plain PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
  add_dependencies(test_faults zepra-replay-plain)
  target_compile_definitions(test_faults PRIVATE ZEPRA_PLAIN_REPLAY="$<TARGET_FILE:zepra-replay-plain>")
else()
  add_dependencies(test_faults zepra-replay)
  target_compile_definitions(test_faults PRIVATE ZEPRA_PLAIN_REPLAY="$<TARGET_FILE:zepra-replay>")
endif()
