# Monkey sessions: random replay scripts over real files, each session a whole program run in a
# child process (sanitizers on in the asan preset). CTest runs a few hundred events with a fixed
# seed; `zepra_monkey --events 100000 --seed S` runs a long one.
add_executable(zepra_monkey ${CMAKE_CURRENT_LIST_DIR}/monkey.cpp)
target_compile_options(zepra_monkey PRIVATE ${ZEPRA_WARNINGS})
target_include_directories(zepra_monkey PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(zepra_monkey PRIVATE zepra)
set_target_properties(zepra_monkey PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
if(TARGET zepra-replay)
  add_test(NAME monkey_sessions
           COMMAND zepra_monkey --events 800 --seed 20261222 --jobs 4 --replay $<TARGET_FILE:zepra-replay>)
else()
  add_test(NAME monkey_sessions COMMAND zepra_monkey --events 800 --seed 20261222 --jobs 4)
endif()
set_tests_properties(monkey_sessions PROPERTIES TIMEOUT 600)
