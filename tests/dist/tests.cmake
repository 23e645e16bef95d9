# What a user installs: a Release tree that ./run builds inside this build folder, installed
# by `cmake --install` into a scratch prefix (the fixture), then the installed files
# (test_dist) and the Debian package that cpack makes of the same tree.
set(ZEPRA_DIST_TREE ${PROJECT_BINARY_DIR}/dist-tree)
add_test(NAME dist_install_after_run
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/release_tree.sh ${PROJECT_SOURCE_DIR} ${ZEPRA_DIST_TREE})
# The install must find what ./run built and nothing more: release_tree.sh cleans what an
# earlier install built before ./run brings the tree up to date.
set_tests_properties(dist_install_after_run PROPERTIES FIXTURES_SETUP dist_tree
                     RESOURCE_LOCK dist_tree TIMEOUT 900 PROCESSORS 4
                     ENVIRONMENT ZEPRA_JOBS=4 LABELS slow)

add_executable(test_dist ${CMAKE_CURRENT_LIST_DIR}/install_test.cpp)
target_compile_options(test_dist PRIVATE ${ZEPRA_WARNINGS})
target_link_libraries(test_dist PRIVATE zepra_test_support GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_dist DISCOVERY_TIMEOUT 60 PROPERTIES
  ENVIRONMENT "ZEPRA_INSTALL_PREFIX=${ZEPRA_DIST_TREE}/scratch/prefix"
  FIXTURES_REQUIRED dist_tree RESOURCE_LOCK dist_tree LABELS slow)

add_test(NAME dist_package
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/package.sh ${ZEPRA_DIST_TREE})
set_tests_properties(dist_package PROPERTIES FIXTURES_REQUIRED dist_tree
                     RESOURCE_LOCK dist_tree TIMEOUT 300 LABELS slow)
