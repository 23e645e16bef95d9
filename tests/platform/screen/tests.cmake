# The screens through a real program: a small demo window, run headless under replay scripts
# and live under Xvfb, with a PNG probe to check pixels.
set(ZEPRA_SCREEN_SMOKE ${CMAKE_CURRENT_LIST_DIR}/smoke)
foreach(tool screen_demo png_probe)
  add_executable(${tool} ${ZEPRA_SCREEN_SMOKE}/${tool}.cpp)
  target_compile_options(${tool} PRIVATE ${ZEPRA_WARNINGS})
  target_link_libraries(${tool} PRIVATE zepra)
  set_target_properties(${tool} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests/bin)
endforeach()

add_test(NAME screen.replay_runs
         COMMAND bash ${ZEPRA_SCREEN_SMOKE}/replay_runs.sh $<TARGET_FILE:screen_demo>
                 $<TARGET_FILE:png_probe> ${PROJECT_BINARY_DIR}/tests/work/replay_runs)
set_tests_properties(screen.replay_runs PROPERTIES TIMEOUT 120)

add_test(NAME screen.live_smoke
         COMMAND bash ${ZEPRA_SCREEN_SMOKE}/live_smoke.sh $<TARGET_FILE:screen_demo>
                 $<TARGET_FILE:png_probe> ${PROJECT_BINARY_DIR}/tests/work/live_smoke)
# The X11 and SDL libraries keep allocations until exit; the leak check is for our code, which
# the replay tests cover.
set_tests_properties(screen.live_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                     ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0" LABELS slow)
