# Asks the build, without doing anything (ninja -n), what building `assets` would run; fails if it
# would write the pack again.
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target assets -- -n
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cannot ask the build about the pack (${rc}): ${out}${err}")
endif()
string(FIND "${out}" "asset pack" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the asset pack would be written again although nothing changed:\n${out}")
endif()
message(STATUS "the asset pack is up to date:\n${out}")
