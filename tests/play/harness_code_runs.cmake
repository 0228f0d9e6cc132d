# play_harness on the demo stage with the code flows (--objects): at the
# start the hero's code sets common variable 1 to 5 and it asks for user
# sound 1 and music 1; then a code text counts common variable 1 on every
# tenth of a second, and an arranged status operation sets common variable 2.
# Fails unless:
#  - common variable 1 is 5 at frame 0, then counts on by one;
#  - the sound and the music request are in the trace;
#  - the run gives the same trace twice (the second under MALLOC_PERTURB_=165);
#  - the trace equals tests/play/golden/code_flows.trace.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

make_project(${WORK}/code --code-flows)
run_harness_times(${WORK}/code text 2 --frames 90 --objects)
set(first "${text}")
golden_check(code_flows ${WORK}/code/run1.trace)

foreach(want "\nV 0 common\\[1\\]=5\n" "\nE 0 se 17\n" "\nV [0-9]+ common\\[1\\]=6\n" "\nV [0-9]+ common\\[1\\]=7\n")
  if(NOT "\n${first}" MATCHES "${want}")
    message(FATAL_ERROR "no line matching ${want} in:\n${first}")
  endif()
endforeach()
string(REGEX MATCHALL "\nE 0 bgm 4 1" music "\n${first}")
list(LENGTH music n_music)
if(n_music LESS 2)
  message(FATAL_ERROR "the music command's request is missing:\n${first}")
endif()
golden_finish()
