# The conversion tests once more on each vector path that this build has, forced by
# ZEPRA_VECTOR_PATH: the block loop against the loop byte by byte and the filter's tables. A
# path the build should have and lacks fails the run (its warning); one this processor lacks
# skips it.
set(ZEPRA_TESTED_PATHS portable)
if(ZEPRA_SIMD AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
  list(APPEND ZEPRA_TESTED_PATHS avx512)
  if(NOT ZEPRA_NATIVE)
    list(APPEND ZEPRA_TESTED_PATHS sse2)
  endif()
endif()
foreach(path ${ZEPRA_TESTED_PATHS})
  add_test(NAME vector_path_${path}
           COMMAND test_program --gtest_filter=ConversionTest.*:Rules/*:Sizes/*)
  set_tests_properties(vector_path_${path} PROPERTIES ENVIRONMENT ZEPRA_VECTOR_PATH=${path}
    FAIL_REGULAR_EXPRESSION "not a path of this build"
    SKIP_REGULAR_EXPRESSION "this processor lacks its instructions")
endforeach()

# The widest path's code must stay inside its own namespaces: an inline function of a shared
# header compiled there, for instructions other processors lack, could be the copy the linker
# keeps for every caller.
add_test(NAME vector_path_avx512_isolated
         COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/path_isolated.sh $<TARGET_FILE:zepra_program>)
