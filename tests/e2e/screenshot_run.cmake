# The README's screenshot command on a machine without a display: it writes the picture and then stops by
# itself with exit 0 (no --seconds, no script), instead of running on headless.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        XDG_DATA_HOME=${OUT}/data ${RUNNER} --screenshot-at 3 ${OUT}/home.png
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the screenshot run ended with ${rc}:\n${all}")
endif()
if(NOT EXISTS ${OUT}/home.png)
    message(FATAL_ERROR "the screenshot run wrote no picture:\n${all}")
endif()
string(REGEX MATCH "stopped at ([0-9.]+) s" stopped "${all}")
if(NOT stopped OR CMAKE_MATCH_1 GREATER 3.1)
    message(FATAL_ERROR "the screenshot run did not stop after its screenshot at 3 s:\n${all}")
endif()
message(STATUS "screenshot run ok:\n${all}")
