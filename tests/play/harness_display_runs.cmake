# play_harness on the flat stage with the display fixtures: the hero shows a
# picture at 150 % and clears it, changes the screen colour, hides and shows a
# background layer, plays an effect that holds the game, and shows a picture
# whose file is missing (the box and the close). Each run twice giving one
# trace; the traces equal their golden files in tests/play/golden.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# kind, golden name, extra mkproject switches, extra harness switches
function(display_run kind golden extra harness_extra)
  set(dir ${WORK}/${kind})
  file(MAKE_DIRECTORY ${dir})
  execute_process(COMMAND ${MKPROJECT} ${dir} --flat-stage --display-flow=${kind} ${extra}
                  RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkproject failed for ${kind}: ${rc}")
  endif()
  foreach(n 1 2)
    execute_process(COMMAND ${HARNESS} --frames 140 ${harness_extra} --trace ${dir}/run${n}.trace
                    RESULT_VARIABLE rc WORKING_DIRECTORY ${dir} ERROR_QUIET)
    set(last_rc ${rc} PARENT_SCOPE)
    if(NOT (rc EQUAL 0 OR rc EQUAL 2))
      message(FATAL_ERROR "play_harness failed for ${kind} (${rc})")
    endif()
    file(READ ${dir}/run${n}.trace text)
    if(n EQUAL 1)
      set(first "${text}")
    elseif(NOT first STREQUAL text)
      message(FATAL_ERROR "the second ${kind} run gave a different trace")
    endif()
  endforeach()
  set(trace "${first}" PARENT_SCOPE)
  golden_check(${golden} ${dir}/run1.trace)
endfunction()

display_run(picture display_picture "" "--frame-hash")
# The picture is shown for a second from frame 35 on, then cleared.
if(NOT trace MATCHES "E 35 command chara 0 flow [0-9]+ command 1 kind 32\n.*E 95 command chara 0 flow [0-9]+ command 3 kind 32\n")
  message(FATAL_ERROR "the picture commands did not run:\n${trace}")
endif()

display_run(colour display_colour "" "--frame-hash")

# The pixels show the layer going and coming back.
display_run(background display_background "--two-backgrounds" "--frame-hash")

display_run(effect display_effect "" "")
# Eight frames of two tenths: 96 frames held.
if(NOT trace MATCHES "E 35 wait 2 96\nE 131 wait end\n")
  message(FATAL_ERROR "the effect did not hold the game for 96 frames:\n${trace}")
endif()

display_run(missing-picture display_missing_picture "" "")
if(NOT last_rc EQUAL 2)
  message(FATAL_ERROR "a missing picture did not close the program (${last_rc})")
endif()
if(NOT trace MATCHES "E 35 box bmp.NoSuchSign.bmp 読み込み失敗！\nE 35 close\n")
  message(FATAL_ERROR "no box for the missing picture before the close:\n${trace}")
endif()
golden_finish()
