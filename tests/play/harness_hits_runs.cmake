# play_harness on a flat stage with a slime in the hero's way: the hero walks
# right into it (the slime walks away at half the hero's pace, so they meet
# after about two seconds), twice giving one trace, and the trace equals its
# golden file in tests/play/golden (hero_meets_slime).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(dir ${WORK}/slime)
file(MAKE_DIRECTORY ${dir})
execute_process(COMMAND ${MKPROJECT} ${dir} --flat-stage --slime 6 RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkproject failed: ${rc}")
endif()
file(WRITE ${WORK}/right.txt "0 down RIGHT\n")
foreach(n 1 2)
  execute_process(COMMAND ${HARNESS} --input ${WORK}/right.txt --frames 130 --objects --trace ${dir}/run${n}.trace
                  RESULT_VARIABLE rc WORKING_DIRECTORY ${dir})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "play_harness failed (${rc})")
  endif()
  file(READ ${dir}/run${n}.trace text)
  if(n EQUAL 1)
    set(first "${text}")
  elseif(NOT first STREQUAL text)
    message(FATAL_ERROR "the second run gave a different trace")
  endif()
endforeach()
if(NOT first MATCHES "\nO 0 chara 0 key=[0-9]+ x=5(1[2-9]|[23][0-9]|4[0-3])[. ]")
  message(FATAL_ERROR "no slime in column 6:\n${first}")
endif()
golden_check(hero_meets_slime ${dir}/run1.trace)
golden_finish()
