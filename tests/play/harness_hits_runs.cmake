# play_harness on a flat stage with a slime in the hero's way: the hero walks
# right into it (the slime walks away at half the hero's pace, so they meet
# after about two seconds), twice giving one trace, and the trace equals its
# golden file in tests/play/golden (hero_meets_slime).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

set(dir ${WORK}/slime)
make_project(${dir} --flat-stage --slime 6)
file(WRITE ${WORK}/right.txt "0 down RIGHT\n")
run_harness_times(${dir} first 2 --input ${WORK}/right.txt --frames 130 --objects)
if(NOT first MATCHES "\nO 0 chara 0 key=[0-9]+ x=5(1[2-9]|[23][0-9]|4[0-3])[. ]")
  message(FATAL_ERROR "no slime in column 6:\n${first}")
endif()
golden_check(hero_meets_slime ${dir}/run1.trace)
golden_finish()
