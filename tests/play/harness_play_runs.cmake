# play_harness playing the hero through generated stages. Fails unless:
#  - on a flat stage with a pit, the hero walks, jumps and lands on the
#    ground again, the view follows it across (the view's own axis, y, is
#    automatic and stays put, while without that setting it follows the
#    jump), and walking into the pit kills it by falling ("Dead 2");
#  - with a time limit of 3 seconds the time runs out in play frame 180 and
#    the hero dies of it;
#  - on the demo stage the hero's walk and jump flows start from their keys,
#    with an event line for each command start and none before a key;
#  - the pit and the demo runs give the same trace again, and under
#    MALLOC_PERTURB_=165;
#  - a pit, time-out or spikes death ends after the death wait in a retry
#    with one life less, in the continue prompt in story play (whose retry
#    plays the stage again) and in game over at the last life;
#  - the demo hero jumps on every press of the jump button;
#  - each run's trace equals its golden file in tests/play/golden
#    (pit_death, pit_jump_view_y, time_out, demo_flows, pit_retry,
#    time_out_retry, spikes_retry, pit_story_continue, pit_game_over,
#    demo_jumps).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})


# Runs the harness in a project three times (the last under
# MALLOC_PERTURB_=165); the traces must be equal. The trace goes to `out`.
function(run_harness_thrice dir out)
  run_harness_times(${dir} ${out} 3 ${ARGN})
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()

function(run_harness_once dir out)
  run_harness_times(${dir} ${out} 1 ${ARGN})
  set(${out} "${${out}}" PARENT_SCOPE)
endfunction()


# The F line of presented frame `frame`.
function(frame_line text frame out)
  string(REGEX MATCH "\nF ${frame} [^\n]*" line "\n${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "no trace line for frame ${frame}")
  endif()
  string(STRIP "${line}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

# The F line of play frame `play`.
function(play_line text play out)
  string(REGEX MATCH "\nF [0-9]+ step=2 [^\n]* play=${play} [^\n]*" line "\n${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "no trace line for play frame ${play}")
  endif()
  string(STRIP "${line}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

function(field line name out)
  string(REGEX MATCH " ${name}=([^ ]+)" m "${line}")
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()

# Every F line of a trace as a list.
function(frame_lines text out)
  string(REGEX MATCHALL "F [0-9]+ [^\n]*" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# ---------------------------------------------------------------- the pit
# Hero on cell 2 of row 12, ground on row 13, no ground in columns 12 and 13.
file(WRITE ${WORK}/pit.txt "10 down RIGHT\n70 up RIGHT\n80 press Z 20\n130 down RIGHT\n")
make_project(${WORK}/pit --flat-stage --pit 12 --stage-height 20 --auto-scroll-y)
run_harness_thrice(${WORK}/pit pit --input ${WORK}/pit.txt --frames 320)
golden_check(pit_death ${WORK}/pit/run1.trace)
if(NOT pit MATCHES "\nE ([0-9]+) Dead 2\n")
  message(FATAL_ERROR "the hero did not die in the pit:\n${pit}")
endif()
set(death ${CMAKE_MATCH_1})
if(NOT pit MATCHES "\nE ${death} se 8\n" OR pit MATCHES "\nE [0-9]+ Dead [^2]")
  message(FATAL_ERROR "the pit death has no sound 8, or another death was traced")
endif()
frame_line("${pit}" ${death} line)
field("${line}" dead dead)
if(NOT dead EQUAL 1)
  message(FATAL_ERROR "the hero is not dying after the pit: ${line}")
endif()

# Walking, the jump and the landing: standing at frame 79, in the air by
# frame 90, standing again on the same ground before frame 130.
frame_line("${pit}" 79 line)
field("${line}" fall fall)
field("${line}" hero ground)
string(REGEX REPLACE "^[^,]*," "" ground_y "${ground}")
string(REGEX REPLACE ",.*" "" start_x "${ground}")
string(REGEX REPLACE "[.].*" "" ground_i "${ground_y}")
math(EXPR jump_top "${ground_i} - 60")
math(EXPR ground_lo "${ground_i} - 2")
math(EXPR ground_hi "${ground_i} + 2")
if(NOT fall EQUAL 0 OR NOT start_x GREATER 500)
  message(FATAL_ERROR "the hero did not walk right and stand: ${line}")
endif()
frame_line("${pit}" 90 line)
field("${line}" hero air)
string(REGEX REPLACE "^[^,]*," "" air_y "${air}")
if(NOT air_y LESS jump_top)
  message(FATAL_ERROR "the hero did not jump (y ${air_y}, ground ${ground_y}): ${line}")
endif()
set(landed "")
frame_lines("${pit}" lines)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^F ([0-9]+)" m "${line}")
  set(f ${CMAKE_MATCH_1})
  field("${line}" view view)
  string(REGEX REPLACE ".*," "" view_y "${view}")
  if(f GREATER 8 AND f LESS ${death} AND NOT view_y STREQUAL "480.00")
    message(FATAL_ERROR "the view moved on its automatic axis: ${line}")
  endif()
  if(landed STREQUAL "" AND f GREATER 90 AND f LESS 130)
    field("${line}" fall fall)
    if(fall EQUAL 0)
      set(landed ${f})
      field("${line}" hero at)
      string(REGEX REPLACE "^[^,]*," "" at_y "${at}")
      if(at_y LESS ground_lo OR at_y GREATER ground_hi)
        message(FATAL_ERROR "landed off the ground (y ${at_y}, ground ${ground_y}): ${line}")
      endif()
    endif()
  endif()
endforeach()
if(landed STREQUAL "")
  message(FATAL_ERROR "no landing after the jump")
endif()
# The view follows across once the hero is past the middle of the view.
frame_line("${pit}" 130 line)
field("${line}" view v1)
frame_line("${pit}" 220 line)
field("${line}" view v2)
string(REGEX REPLACE ",.*" "" v1 "${v1}")
string(REGEX REPLACE ",.*" "" v2 "${v2}")
if(NOT v2 GREATER v1)
  message(FATAL_ERROR "the view did not follow across: ${v1} then ${v2}")
endif()

# Without the automatic y the view follows the jump.
make_project(${WORK}/pity --flat-stage --pit 12 --stage-height 20)
run_harness_once(${WORK}/pity pity --input ${WORK}/pit.txt --frames 100)
golden_check(pit_jump_view_y ${WORK}/pity/run1.trace)
frame_line("${pity}" 79 line)
field("${line}" view before)
frame_line("${pity}" 90 line)
field("${line}" view during)
string(REGEX REPLACE ".*," "" before "${before}")
string(REGEX REPLACE ".*," "" during "${during}")
if(NOT during LESS before)
  message(FATAL_ERROR "the view did not follow the jump on y: ${before} then ${during}")
endif()

# ---------------------------------------------------------------- the clock
make_project(${WORK}/clock --flat-stage --time-limit 3)
run_harness_once(${WORK}/clock clock --frames 220)
golden_check(time_out ${WORK}/clock/run1.trace)
play_line("${clock}" 179 line)
field("${line}" time t)
field("${line}" dead dead)
if(NOT t EQUAL 1 OR NOT dead EQUAL 0)
  message(FATAL_ERROR "play frame 179: ${line}")
endif()
play_line("${clock}" 180 line)
field("${line}" time t)
field("${line}" dead dead)
if(NOT t EQUAL 0 OR NOT dead EQUAL 1)
  message(FATAL_ERROR "play frame 180: ${line}")
endif()
string(REGEX MATCH "^F ([0-9]+)" m "${line}")
set(at ${CMAKE_MATCH_1})
if(NOT clock MATCHES "\nE ${at} Dead time\nE ${at} se 8\n")
  message(FATAL_ERROR "the death by time is not traced at frame ${at}:\n${clock}")
endif()
play_line("${clock}" 120 line)
field("${line}" time t)
if(NOT t EQUAL 1)
  message(FATAL_ERROR "the clock does not count once per 60 frames: ${line}")
endif()

# ---------------------------------------------------------------- the demo
file(WRITE ${WORK}/demo.txt "20 down RIGHT\n40 up RIGHT\n50 press Z 10\n70 press LEFT 8\n")
make_project(${WORK}/demo)
run_harness_thrice(${WORK}/demo demo --input ${WORK}/demo.txt --frames 100)
golden_check(demo_flows ${WORK}/demo/run1.trace)
# The hero's commands start on its keys; the walker runs its own flows.
string(REGEX MATCHALL "\nE [0-9]+ command chara 0 [^\n]*" starts "\n${demo}")
list(LENGTH starts count)
if(count EQUAL 0)
  message(FATAL_ERROR "no command starts:\n${demo}")
endif()
# Flows 0 and 1 walk left and right (kind 2), flow 2 jumps (kind 10).
foreach(expect "20 command chara 0 flow 1 command 0 kind 2" "26 command chara 0 flow 1 command 0 kind 2"
               "50 command chara 0 flow 2 command 0 kind 10" "70 command chara 0 flow 0 command 0 kind 2")
  if(NOT demo MATCHES "\nE ${expect}\n")
    message(FATAL_ERROR "missing \"E ${expect}\":\n${demo}")
  endif()
endforeach()
foreach(start IN LISTS starts)
  string(REGEX MATCH "E ([0-9]+) command chara 0 flow ([0-9]) command 0 kind ([0-9]+)" m "${start}")
  set(f ${CMAKE_MATCH_1})
  set(flow ${CMAKE_MATCH_2})
  if(m STREQUAL "" OR f LESS 20 OR (flow EQUAL 1 AND f GREATER 40) OR (flow EQUAL 2 AND (f LESS 50 OR f GREATER 60))
     OR (flow EQUAL 0 AND f LESS 70))
    message(FATAL_ERROR "a command started without its key:${start}")
  endif()
endforeach()
frame_line("${demo}" 19 before)
frame_line("${demo}" 40 after)
field("${before}" hero a)
field("${after}" hero b)
string(REGEX REPLACE ",.*" "" a "${a}")
string(REGEX REPLACE ",.*" "" b "${b}")
if(NOT b GREATER a)
  message(FATAL_ERROR "the hero did not walk right: ${a} then ${b}")
endif()
# ---------------------------------------------------------------- deaths
# Frames of play from a death to its end: the death wait (60) and the frame
# that ends it.
set(death_frames 61)

# Frame `frame` must be in step `step` and, given a fourth argument, the
# hero's dead field must equal it.
function(expect_frame text frame step)
  frame_line("${text}" ${frame} line)
  field("${line}" step s)
  field("${line}" dead d)
  if(NOT s EQUAL step OR (ARGC GREATER 3 AND NOT d EQUAL "${ARGV3}"))
    message(FATAL_ERROR "frame ${frame} is not in step ${step} (dead ${ARGV3}): ${line}")
  endif()
endfunction()

# The death `death` (an event text) at frame D ends at D + death_frames with
# the lives event `lives`: the hero dies until then, the stage is set up
# again (step 1, the hero alive) and played (step 2). `out` gets the frame
# of the end.
function(death_ends_in_retry text death lives out)
  if(NOT text MATCHES "\nE ([0-9]+) ${death}\n")
    message(FATAL_ERROR "no \"${death}\":\n${text}")
  endif()
  set(d ${CMAKE_MATCH_1})
  math(EXPR end "${d} + ${death_frames}")
  if(NOT text MATCHES "\nE ${end} lives ${lives}\n")
    message(FATAL_ERROR "the death at ${d} did not end at ${end} with lives ${lives}:\n${text}")
  endif()
  math(EXPR last "${end} - 1")
  math(EXPR next "${end} + 2")
  expect_frame("${text}" ${last} 2 1)
  expect_frame("${text}" ${end} 1 0)
  expect_frame("${text}" ${next} 2)
  set(${out} ${end} PARENT_SCOPE)
endfunction()

# Walking right into a pit at column 8 dies twice in 400 frames: 3 lives
# are 2 in stock after the first, then 1, then 0.
file(WRITE ${WORK}/right.txt "0 down RIGHT\n")
make_project(${WORK}/dpit --user-data --flat-stage --pit 8)
run_harness_once(${WORK}/dpit dpit --input ${WORK}/right.txt --frames 400 --lives 3)
golden_check(pit_retry ${WORK}/dpit/run1.trace)
death_ends_in_retry("${dpit}" "Dead 2" 1 first)
string(FIND "${dpit}" "\nF ${first} " at)
string(SUBSTRING "${dpit}" ${at} -1 rest)
death_ends_in_retry("${rest}" "Dead 2" 0 second)

make_project(${WORK}/dclock --user-data --flat-stage --time-limit 3)
run_harness_once(${WORK}/dclock dclock --frames 300 --lives 3)
golden_check(time_out_retry ${WORK}/dclock/run1.trace)
death_ends_in_retry("${dclock}" "Dead time" 1 end)
frame_line("${dclock}" ${end} line)
field("${line}" time t)
if(NOT t EQUAL 3)
  message(FATAL_ERROR "the retry does not start the clock again: ${line}")
endif()

make_project(${WORK}/dspikes --user-data --flat-stage --spikes 8)
run_harness_once(${WORK}/dspikes dspikes --input ${WORK}/right.txt --frames 200 --lives 3)
golden_check(spikes_retry ${WORK}/dspikes/run1.trace)
death_ends_in_retry("${dspikes}" "Dead 1" 1 end)

# Story play: the death ends in the continue prompt (step 5), which stays
# until button 1 retries (step 1, then play).
file(WRITE ${WORK}/story.txt "0 down RIGHT\n200 press Z\n")
make_project(${WORK}/dstory --user-data --flat-stage --pit 8)
run_harness_once(${WORK}/dstory story --input ${WORK}/story.txt --frames 220 --lives 3 --story)
golden_check(pit_story_continue ${WORK}/dstory/run1.trace)
if(NOT story MATCHES "\nE ([0-9]+) Dead 2\n")
  message(FATAL_ERROR "no pit death in story play:\n${story}")
endif()
math(EXPR end "${CMAKE_MATCH_1} + ${death_frames}")
if(NOT story MATCHES "\nE ${end} lives 1\n" OR story MATCHES "\nE [0-9]+ lives 0\n")
  message(FATAL_ERROR "the story death did not take one life at ${end}:\n${story}")
endif()
expect_frame("${story}" ${end} 5)
expect_frame("${story}" 199 5)
expect_frame("${story}" 200 1)
expect_frame("${story}" 202 2)

# The last life: game over (step 6) for good, no life taken.
make_project(${WORK}/dover --user-data --flat-stage --pit 8)
run_harness_once(${WORK}/dover over --input ${WORK}/right.txt --frames 250 --lives 1)
golden_check(pit_game_over ${WORK}/dover/run1.trace)
if(NOT over MATCHES "\nE ([0-9]+) Dead 2\n")
  message(FATAL_ERROR "no pit death at the last life:\n${over}")
endif()
math(EXPR end "${CMAKE_MATCH_1} + ${death_frames}")
if(over MATCHES "\nE [0-9]+ lives ")
  message(FATAL_ERROR "a life was taken after the last:\n${over}")
endif()
math(EXPR last "${end} - 1")
expect_frame("${over}" ${last} 2)
expect_frame("${over}" ${end} 6)
expect_frame("${over}" 249 6)

# ---------------------------------------------------------------- jumps
# Four presses of the jump button on the demo stage: the hero rises more
# than a block within 30 frames of each.
file(WRITE ${WORK}/jumps.txt "60 press Z 10\n150 press Z 10\n240 press Z 10\n300 press Z 10\n")
make_project(${WORK}/djumps)
run_harness_once(${WORK}/djumps jumps --input ${WORK}/jumps.txt --frames 360)
golden_check(demo_jumps ${WORK}/djumps/run1.trace)
frame_line("${jumps}" 59 line)
field("${line}" hero at)
string(REGEX REPLACE "^[^,]*," "" ground "${at}")
string(REGEX REPLACE "[.].*" "" ground "${ground}")
math(EXPR top "${ground} - 32")
foreach(press 60 150 240 300)
  set(rose "")
  foreach(k RANGE 1 30)
    math(EXPR f "${press} + ${k}")
    frame_line("${jumps}" ${f} line)
    field("${line}" hero at)
    string(REGEX REPLACE "^[^,]*," "" y "${at}")
    string(REGEX REPLACE "[.].*" "" y "${y}")
    if(y LESS top)
      set(rose ${f})
      break()
    endif()
  endforeach()
  if(rose STREQUAL "")
    message(FATAL_ERROR "the press at ${press} did not jump (ground ${ground})")
  endif()
endforeach()
golden_finish()
