# The layer check's own test: every form of an include that points up fails it.
find_program(ZEPRA_PYTHON3 python3 REQUIRED)
add_test(NAME check_layers COMMAND ${ZEPRA_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/check_layers_test.py)
set_tests_properties(check_layers PROPERTIES LABELS slow)
