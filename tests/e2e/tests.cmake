# The live window under Xvfb, driven by xdotool: skipped (77) where Xvfb is missing.
add_test(NAME e2e_live_smoke
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/live_smoke.sh ${PROJECT_BINARY_DIR}/bin)
set_tests_properties(e2e_live_smoke PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120 RUN_SERIAL TRUE)
