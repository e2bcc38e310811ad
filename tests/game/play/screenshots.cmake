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
# The side buttons in languages whose captions need letters beyond Latin-1, and the composed home title in
# Tamil: every word in one face, no vowel sign on a dotted circle.
foreach(shot "pl;play" "vi;play" "cs;play" "tr;play" "ta;home")
    list(GET shot 0 lang)
    list(GET shot 1 screen)
    if(screen STREQUAL "play")
        set(png ${OUT}/play_buttons_${lang}.png)
        set(at 1.6)
        set(stop 1.7)
        set(scene --scene play --picture 3 --grid 2x2)
    else()
        set(png ${OUT}/home_title_${lang}.png)
        set(at 3)
        set(stop 3.1)
        set(scene "")
    endif()
    file(REMOVE ${png})
    execute_process(COMMAND ${RUNNER} --headless --seed 7 --lang ${lang} ${scene} --assets ${ASSETS}
                            --data-dir ${OUT}/data-${lang} --seconds ${stop} --screenshot-at ${at} ${png}
                    RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT rc EQUAL 0 OR NOT EXISTS ${png})
        message(FATAL_ERROR "runner failed (${rc}) or wrote no ${png}: ${err}")
    endif()
    message(STATUS "screenshot ${png}")
endforeach()
