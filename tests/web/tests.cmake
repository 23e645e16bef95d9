# The page's tests. test_web: the page's keys against the live window's. Then the page's build
# itself: web_site builds it (cmake --preset web), web_units runs the frame's and the program's
# unit tests compiled to WebAssembly; web_session, web_replay, web_files, web_access and
# web_loading run the page in headless Chromium. Each is skipped (77) where emscripten,
# Chromium or node is missing.
set(ZEPRA_WEB_TEST_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZEPRA_WEB_TREE ${PROJECT_BINARY_DIR}/web-tree)
add_test(NAME web_site
         COMMAND sh ${ZEPRA_WEB_TEST_DIR}/build_site.sh ${PROJECT_SOURCE_DIR} ${ZEPRA_WEB_TREE})
set_tests_properties(web_site PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 FIXTURES_SETUP web_site
                                         PROCESSORS 4 ENVIRONMENT ZEPRA_JOBS=4 LABELS slow)
add_test(NAME web_units
         COMMAND sh ${ZEPRA_WEB_TEST_DIR}/run_units.sh ${PROJECT_SOURCE_DIR} ${ZEPRA_WEB_TREE})
set_tests_properties(web_units PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 900 FIXTURES_REQUIRED web_site
                                          LABELS slow)
foreach(t session replay files access loading)
  add_test(NAME web_${t}
           COMMAND sh ${ZEPRA_WEB_TEST_DIR}/run_browser_test.sh ${t} ${PROJECT_SOURCE_DIR}
                   ${PROJECT_BINARY_DIR}/bin ${CMAKE_CURRENT_BINARY_DIR}/web-${t} ${ZEPRA_WEB_TREE}/site)
  set_tests_properties(web_${t} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300
                                           FIXTURES_REQUIRED web_site RESOURCE_LOCK chromium
                                           LABELS slow)
endforeach()
