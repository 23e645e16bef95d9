# The live window under Xvfb, driven by xdotool: skipped (77) where Xvfb is missing.
add_test(NAME e2e_live_smoke
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/live_smoke.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_live_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600 LABELS slow)
# zepra_1s with no display it can use ends at once; the timeout catches one that runs on.
add_test(NAME e2e_no_display COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/no_display.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_no_display PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 30)
add_test(NAME e2e_usage COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/usage.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_usage PROPERTIES TIMEOUT 30)
# ./run's Release tree, built by ./run itself inside this build folder (the first time takes a
# while; after that ./run finds it up to date), then ./run started from a data folder.
set(ZEPRA_RELEASE_TREE ${PROJECT_BINARY_DIR}/release-tree)
add_test(NAME e2e_release_tree
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/release_tree.sh ${PROJECT_SOURCE_DIR} ${ZEPRA_RELEASE_TREE})
set_tests_properties(e2e_release_tree PROPERTIES TIMEOUT 900 FIXTURES_SETUP release_tree
                                                 PROCESSORS 4 ENVIRONMENT ZEPRA_JOBS=4
                                                 LABELS slow)
add_test(NAME e2e_run_folder
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_folder.sh ${PROJECT_SOURCE_DIR} ${ZEPRA_RELEASE_TREE})
set_tests_properties(e2e_run_folder PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                                               FIXTURES_REQUIRED release_tree LABELS slow)
add_test(NAME e2e_release_needs COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/release_needs.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_release_needs PROPERTIES TIMEOUT 120 LABELS slow)
# ./run with no display says so before it builds anything.
add_test(NAME e2e_run_no_display COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/run_no_display.sh ${PROJECT_SOURCE_DIR})
set_tests_properties(e2e_run_no_display PROPERTIES TIMEOUT 30)
