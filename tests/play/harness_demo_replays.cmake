# The golden replay of one demo stage: INPUT (demo_inputs/<name>.input, see
# harness_demo_inputs.cmake) played live with --record, and the committed
# replay GOLDEN_DIR/demo_replays/<name>.rpl4_744 played back. Fails unless
#  - the playback's state lines equal the live run's, play frame for play
#    frame (its last attempt: a replay holds the attempt being played);
#  - they equal GOLDEN_DIR/demo_replays/<name>.trace.
# With BLESS or RECORD on, the live run's own replay is played back and, when
# the lines agree, written over the committed one with its trace
# (scripts/record-demo-replays runs this with RECORD on for every stage;
# scripts/bless-traces reaches it through the golden label).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_demo_inputs.cmake)
if(RECORD)
  set(BLESS ON)
endif()
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
make_demo(${WORK}/demo)
demo_input_args(${INPUT} name args)

# The harness's S lines (a list) into `out`.
function(state_lines trace out)
  execute_process(COMMAND ${HARNESS} --project ${WORK}/demo ${ARGN} --state-lines --trace ${WORK}/${trace}
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: play_harness failed (${rc}): ${ARGN}\n${err}")
  endif()
  file(STRINGS ${WORK}/${trace} lines REGEX "^S ")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

state_lines(live.trace live ${args} --record ${WORK}/live.rpl4_744)
if(NOT EXISTS ${WORK}/live.rpl4_744)
  message(FATAL_ERROR "${name}: the live run wrote no replay")
endif()
# The last attempt: from the last line whose play frame does not follow on.
set(start 0)
set(previous -1)
set(i 0)
foreach(line IN LISTS live)
  string(REGEX MATCH "^S ([0-9]+)" _ "${line}")
  if(NOT CMAKE_MATCH_1 GREATER previous)
    set(start ${i})
  endif()
  set(previous ${CMAKE_MATCH_1})
  math(EXPR i "${i} + 1")
endforeach()
list(SUBLIST live ${start} -1 attempt)
list(LENGTH attempt n)
if(n EQUAL 0)
  message(FATAL_ERROR "${name}: the live run has no play frames")
endif()

set(golden_replay ${GOLDEN_DIR}/demo_replays/${name}.rpl4_744)
set(replay ${golden_replay})
if(BLESS)
  set(replay ${WORK}/live.rpl4_744)
elseif(NOT EXISTS ${golden_replay})
  message(FATAL_ERROR "${name}: no golden replay ${golden_replay} (scripts/record-demo-replays records it)")
endif()
# Room for the banners before play; the playback starts again at the end of
# its log, and only its first loop counts.
string(REGEX MATCH "--frames;([0-9]+)" _ "${args}")
math(EXPR frames "${CMAKE_MATCH_1} + 200")
state_lines(play.trace play --replay ${replay} --frames ${frames})
list(LENGTH play np)
if(np LESS n)
  message(FATAL_ERROR "${name}: the playback ends after ${np} play frames of the live run's ${n}")
endif()
list(SUBLIST play 0 ${n} played)
math(EXPR last "${n} - 1")
foreach(k RANGE ${last})
  list(GET attempt ${k} a)
  list(GET played ${k} b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "${name}: the playback's play line ${k} differs from the live run's\n"
                        "  live:     ${a}\n  playback: ${b}\n"
                        "(a replay holds its stage: after a meant change of the demo or of its input "
                        "script, scripts/record-demo-replays records it again)")
  endif()
endforeach()

file(WRITE ${WORK}/${name}.trace "")
foreach(line IN LISTS played)
  file(APPEND ${WORK}/${name}.trace "${line}\n")
endforeach()
golden_check(demo_replays/${name} ${WORK}/${name}.trace)
if(BLESS)
  file(MAKE_DIRECTORY ${GOLDEN_DIR}/demo_replays)
  file(COPY_FILE ${replay} ${golden_replay} ONLY_IF_DIFFERENT)
  message(STATUS "recorded ${golden_replay}")
endif()
golden_finish()
