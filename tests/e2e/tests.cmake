# The live window under Xvfb, driven by xdotool: skipped (77) where Xvfb is missing.
add_test(NAME e2e_live_smoke
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/live_smoke.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_live_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
# zepra_1s with no display it can use ends at once; the timeout catches one that runs on.
add_test(NAME e2e_no_display COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/no_display.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 30)
add_test(NAME e2e_usage COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/usage.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_usage PROPERTIES TIMEOUT 30)
# ./run builds the release preset first, so the first time this takes a while.
add_test(NAME e2e_run_folder COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_folder.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_run_folder PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 RUN_SERIAL TRUE)
add_test(NAME e2e_release_needs COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/release_needs.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_release_needs PROPERTIES TIMEOUT 120)
# ./run with no display says so before it builds anything.
add_test(NAME e2e_run_no_display COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_no_display.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_run_no_display PROPERTIES TIMEOUT 30)
