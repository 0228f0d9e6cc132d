# play_harness on the demo stage with the counting flows: the hero's first
# flow counts stage variable 1 every tenth of a second, the second flow is
# gated by that count and starts only once it has reached 10. Fails unless:
#  - the gated flow's command never starts before the count's tenth start,
#    and starts after it;
#  - the run gives the same trace three times (the last under MALLOC_PERTURB_=165);
#  - the trace equals tests/play/golden/counting_flows.trace.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

make_project(${WORK}/count --counting-flows)
run_harness_times(${WORK}/count text 3 --frames 120)
set(first "${text}")
golden_check(counting_flows ${WORK}/count/run1.trace)

# The command-start lines in order: the counting flow is the hero's tenth,
# the gated one its eleventh (after the two walks, the jump and the six runs).
string(REGEX MATCHALL "\nE [0-9]+ command [^\n]*" starts "\n${first}")
set(counts 0)
# Only the counting commands (command 0 of each flow) are counted.
set(gated_before_ten 0)
set(gated 0)
foreach(line IN LISTS starts)
  if(line MATCHES "flow 9 command 0 ")
    math(EXPR counts "${counts} + 1")
  elseif(line MATCHES "flow 10 command 0 ")
    math(EXPR gated "${gated} + 1")
    if(counts LESS 10)
      set(gated_before_ten 1)
    endif()
  endif()
endforeach()
if(counts LESS 10 OR gated EQUAL 0 OR gated_before_ten)
  message(FATAL_ERROR "counts ${counts}, gated starts ${gated} (early: ${gated_before_ten}):\n${first}")
endif()
golden_finish()
