# play_harness on a flat generated stage. Fails unless:
#  - Space at frame 50 opens the pause menu (step 3) while play stands still,
#    and button 1 at frame 60 returns to play with the key latch set, which
#    holds until the button is let go at frame 72;
#  - a 30-frame game wait after play frame 20 presents 30 frames of its own,
#    and play goes on with frame 21;
#  - the same run gives the same trace twice, and again under MALLOC_PERTURB_=165;
#  - a stage too wide to play closes the program (status 2) and a cut stage
#    file stops the run before play (status 1), neither by a crash;
#  - a bad index (a block below the map) posts a close as the player's checked
#    access does: the harness stops before the next frame, as the player's
#    frame loop does, with status 2;
#  - each run's trace equals its golden file in tests/play/golden
#    (flat_pause_wait, flat_wait, wide_stage_close, cut_stage).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND ${MKPROJECT} ${WORK}/proj --flat-stage RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkproject failed: ${rc}")
endif()
file(WRITE ${WORK}/pause.txt "# Space opens the pause menu, Z continues\n50 press SPACE 2\n60 press Z 12\n")

function(run_harness out)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc WORKING_DIRECTORY ${WORK}/proj)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "play_harness failed (${rc}): ${ARGN}")
  endif()
  file(READ ${out} text)
  set(trace "${text}" PARENT_SCOPE)
endfunction()

function(frame_line text frame out)
  string(REGEX MATCH "\nF ${frame} [^\n]*" line "\n${text}")
  if(line STREQUAL "")
    message(FATAL_ERROR "no trace line for frame ${frame}")
  endif()
  string(STRIP "${line}" line)
  set(${out} "${line}" PARENT_SCOPE)
endfunction()

function(expect_match text frame regex)
  frame_line("${text}" ${frame} line)
  if(NOT line MATCHES "${regex}")
    message(FATAL_ERROR "frame ${frame}: expected ${regex}, got: ${line}")
  endif()
endfunction()

# The pause runs also hold a game wait later on (thPause with its own frames).
set(pause_args ${HARNESS} --input ${WORK}/pause.txt --frames 160 --frame-hash --wait 80:30)
run_harness(${WORK}/a.trace ${pause_args} --trace ${WORK}/a.trace)
set(a "${trace}")
golden_check(flat_pause_wait ${WORK}/a.trace)
expect_match("${a}" 49 " step=2 ")
frame_line("${a}" 49 before)
string(REGEX MATCH "play=[0-9]+" play_before "${before}")
expect_match("${a}" 50 " step=3 ")
expect_match("${a}" 59 " step=3 sub=1 ${play_before} ")
expect_match("${a}" 60 " step=2 .* latch=1 ")
expect_match("${a}" 71 " step=2 .* latch=1 ")
expect_match("${a}" 72 " step=2 .* latch=0 ")
if(NOT a MATCHES "\nE 50 se 4\n" OR NOT a MATCHES "\nE 60 se 1\n")
  message(FATAL_ERROR "the pause sound (4) and the decide sound (1) are missing")
endif()
if(NOT a MATCHES "\nP 0 [0-9a-f]+\n" OR NOT a MATCHES "\nE [0-9]+ wait end\n")
  message(FATAL_ERROR "no frame hash lines, or the wait did not end")
endif()

run_harness(${WORK}/b.trace ${pause_args} --trace ${WORK}/b.trace)
if(NOT a STREQUAL trace)
  message(FATAL_ERROR "two equal runs gave different traces")
endif()
run_harness(${WORK}/c.trace ${CMAKE_COMMAND} -E env MALLOC_PERTURB_=165 ${pause_args} --trace ${WORK}/c.trace)
if(NOT a STREQUAL trace)
  message(FATAL_ERROR "the run under MALLOC_PERTURB_=165 gave a different trace")
endif()

run_harness(${WORK}/w.trace ${HARNESS} --wait 20:30 --frames 120 --trace ${WORK}/w.trace)
golden_check(flat_wait ${WORK}/w.trace)
string(REGEX MATCH "\nF ([0-9]+) step=2 sub=0 play=20 " line "\n${trace}")
if(line STREQUAL "")
  message(FATAL_ERROR "play frame 20 not in the wait run")
endif()
set(at ${CMAKE_MATCH_1})
# The wait presents its 30 frames, then the frame of play frame 20 is presented.
math(EXPR ended "${at} + 30")
math(EXPR next "${at} + 31")
math(EXPR inside "${at} + 1")
if(NOT trace MATCHES "\nE ${at} wait 0 30\n" OR NOT trace MATCHES "\nE ${ended} wait end\n")
  message(FATAL_ERROR "the wait's begin and end lines are missing:\n${trace}")
endif()
if(trace MATCHES "\nF ${inside} ")
  message(FATAL_ERROR "a play frame ran during the wait")
endif()
expect_match("${trace}" ${next} " step=2 sub=0 play=21 ")

execute_process(COMMAND ${MKPROJECT} ${WORK}/wide --flat-stage --stage-width 40000 RESULT_VARIABLE rc)
execute_process(COMMAND ${HARNESS} --frames 20 --trace ${WORK}/wide.trace WORKING_DIRECTORY ${WORK}/wide
                RESULT_VARIABLE rc)
file(READ ${WORK}/wide.trace trace)
golden_check(wide_stage_close ${WORK}/wide.trace)
if(NOT rc EQUAL 2 OR NOT "\n${trace}" MATCHES "\nE 0 close\n" OR trace MATCHES "step=2")
  message(FATAL_ERROR "a stage too wide to play: status ${rc}\n${trace}")
endif()
execute_process(COMMAND ${MKPROJECT} ${WORK}/cut --flat-stage --truncate 300 RESULT_VARIABLE rc)
execute_process(COMMAND ${HARNESS} --frames 20 --trace ${WORK}/cut.trace WORKING_DIRECTORY ${WORK}/cut
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "a cut stage file: status ${rc}")
endif()
execute_process(COMMAND ${MKPROJECT} ${WORK}/outside --flat-stage --block-outside RESULT_VARIABLE rc)
execute_process(COMMAND ${HARNESS} --frames 20 --trace ${WORK}/outside.trace WORKING_DIRECTORY ${WORK}/outside
                RESULT_VARIABLE rc)
file(READ ${WORK}/outside.trace trace)
if(NOT rc EQUAL 2 OR NOT "\n${trace}" MATCHES "\nF 0 [^\n]*\nE 1 close\n" OR "\n${trace}" MATCHES "\nF 1 ")
  message(FATAL_ERROR "a bad index posted a close: status ${rc}\n${trace}")
endif()

golden_check(cut_stage ${WORK}/cut.trace)
golden_finish()
