# zepra-strip's --ascii table, made from Unicode's decomposition data (Python's unicodedata)
# and our own list by tools/ascii/make_ascii_table.py. It is made when CMake configures the
# build, and again whenever the script or the list changes, so that every target that takes
# the system's sources (the library, fuzz/, the plain replay of tests/faults) finds it.
# Sets ZEPRA_ASCII_TABLE to the file made.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(ZEPRA_ASCII_TOOL ${CMAKE_CURRENT_LIST_DIR}/../tools/ascii)
set(ZEPRA_ASCII_TABLE ${CMAKE_BINARY_DIR}/generated/ascii_table_data.cpp)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${ZEPRA_ASCII_TOOL}/make_ascii_table.py ${ZEPRA_ASCII_TOOL}/forms.txt)
if(NOT ZEPRA_ASCII_TABLE_MADE)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${ZEPRA_ASCII_TOOL}/make_ascii_table.py
            ${ZEPRA_ASCII_TOOL}/forms.txt ${ZEPRA_ASCII_TABLE}.new
    RESULT_VARIABLE made)
  if(NOT made EQUAL 0)
    message(FATAL_ERROR "The --ascii table could not be made (tools/ascii/make_ascii_table.py)")
  endif()
  # Unchanged, it keeps its time, so that nothing is compiled again.
  file(COPY_FILE ${ZEPRA_ASCII_TABLE}.new ${ZEPRA_ASCII_TABLE} ONLY_IF_DIFFERENT)
  file(REMOVE ${ZEPRA_ASCII_TABLE}.new)
  set(ZEPRA_ASCII_TABLE_MADE TRUE)
endif()
