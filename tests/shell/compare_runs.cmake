# Runs RUN in WORK twice, plainly and under MALLOC_PERTURB_=165, and fails
# unless both print the same 120 frame hashes, and they equal the golden file
# tests/shell/golden/player_demo_frames.trace.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/plain ${WORK}/perturbed)
execute_process(COMMAND ${RUN} WORKING_DIRECTORY ${WORK}/plain
                OUTPUT_VARIABLE first RESULT_VARIABLE rc1)
execute_process(COMMAND ${CMAKE_COMMAND} -E env MALLOC_PERTURB_=165 ${RUN} WORKING_DIRECTORY ${WORK}/perturbed
                OUTPUT_VARIABLE second RESULT_VARIABLE rc2)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "headless run failed: ${rc1} / ${rc2}")
endif()
string(REGEX MATCHALL "[0-9a-f]+\n" lines "${first}")
list(LENGTH lines count)
if(NOT count EQUAL 120)
  message(FATAL_ERROR "expected 120 frame hashes, got ${count}:\n${first}")
endif()
if(NOT first STREQUAL second)
  message(FATAL_ERROR "frame hashes differ under MALLOC_PERTURB_=165:\n${first}\n---\n${second}")
endif()
file(WRITE ${WORK}/frames.trace "${first}")
golden_check(player_demo_frames ${WORK}/frames.trace)
golden_finish()
