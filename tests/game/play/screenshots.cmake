# Runs the headless runner on the play scene and checks that each screenshot was written.
#   cmake -DRUNNER=jigsaw -DASSETS=dir -DOUT=dir -P screenshots.cmake
file(MAKE_DIRECTORY ${OUT})
foreach(shot "1;2x2" "13;3x3")
    list(GET shot 0 picture)
    list(GET shot 1 grid)
    set(png ${OUT}/play_${picture}_${grid}_scattered.png)
    file(REMOVE ${png})
    execute_process(COMMAND ${RUNNER} --headless --seed 7 --scene play --picture ${picture} --grid ${grid}
                            --assets ${ASSETS} --data-dir ${OUT}/data --seconds 1.7 --screenshot-at 1.6 ${png}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "runner failed (${rc}): ${err}")
    endif()
    if(NOT EXISTS ${png})
        message(FATAL_ERROR "no screenshot ${png}: ${err}")
    endif()
    message(STATUS "screenshot ${png}")
endforeach()
