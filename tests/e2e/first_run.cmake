# The first run on a machine without a display: `jigsaw` with no options says what it does, runs from the
# splash to the home screen, stops by itself with exit 0 and says how to get a window or a screenshot;
# debug lines and ALSA's own messages stay off the terminal.
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY
                        XDG_DATA_HOME=${OUT}/data ${RUNNER}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
set(all "${out}${err}")
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the first run ended with ${rc}:\n${all}")
endif()
foreach(want "a short run without one" "scene SplashActivity at" "scene Main_Screen at" "xvfb-run -a scripts/play"
             "--screenshot-at")
    string(FIND "${all}" "${want}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "the first run does not say '${want}':\n${all}")
    endif()
endforeach()
foreach(unwanted "D/" "ALSA lib")
    string(FIND "${all}" "${unwanted}" at)
    if(NOT at EQUAL -1)
        message(FATAL_ERROR "the first run shows '${unwanted}' lines:\n${all}")
    endif()
endforeach()
message(STATUS "first run ok:\n${all}")
