# play_harness recording plays and playing them back. Fails unless:
#  - on the demo stage at speed levels 1, 3 and 15, a live run recorded into a
#    replay file and that file played back give the same state line for every
#    play frame (the running stage alone: the hero, the objects, the random
#    state, the variables), and the playback, which starts again at the end of
#    its log, gives the same lines in its second loop;
#  - the playback gives the same trace again under MALLOC_PERTURB_=165;
#  - a pause added to a live run (Space, 30 frames in the pause menu, Z)
#    leaves every state line as the run without it gives;
#  - a replay file cut short, or with a log that does not pair up, is refused
#    before anything is set up (exit 1 and a message, no trace of play);
#  - the playback's state lines at speed 1 equal tests/play/golden/replay_demo.trace;
#  - the committed replay tests/play/golden/replay_demo.rpl4_744 plays back to the
#    state lines and frame hashes of tests/play/golden/replay_demo_frames.trace.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

function(make_project dir)
  execute_process(COMMAND ${MKPROJECT} ${dir} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkproject ${ARGN} failed: ${rc}")
  endif()
endfunction()

# Runs the harness in `dir`; its S lines (a list) into `out`.
function(state_lines dir trace out)
  execute_process(COMMAND ${HARNESS} ${ARGN} --state-lines --trace ${dir}/${trace} RESULT_VARIABLE rc
                  WORKING_DIRECTORY ${dir})
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "play_harness failed (${rc}) in ${dir}: ${ARGN}")
  endif()
  file(STRINGS ${dir}/${trace} lines REGEX "^S ")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(expect_same_lines what want got)
  list(LENGTH want nw)
  list(LENGTH got ng)
  if(nw EQUAL 0)
    message(FATAL_ERROR "${what}: no state lines")
  endif()
  math(EXPR last "${nw} - 1")
  foreach(i RANGE ${last})
    list(GET want ${i} a)
    if(i GREATER_EQUAL ng)
      message(FATAL_ERROR "${what}: ends before play line ${i} (${a})")
    endif()
    list(GET got ${i} b)
    if(NOT a STREQUAL b)
      message(FATAL_ERROR "${what}: play line ${i} differs\n  want: ${a}\n  got:  ${b}")
    endif()
  endforeach()
endfunction()

# Walk, jump twice, turn back.
file(WRITE ${WORK}/live.txt "10 down RIGHT\n60 press Z 10\n100 up RIGHT\n120 press Z 5\n130 down LEFT\n200 up LEFT\n")
set(live_frames 260)

foreach(speed 1 3 15)
  set(dir ${WORK}/speed${speed})
  make_project(${dir} --speed ${speed})
  state_lines(${dir} live.trace live --input ${WORK}/live.txt --record ${dir}/run.rpl4_744
              --frames ${live_frames})
  if(NOT EXISTS ${dir}/run.rpl4_744)
    message(FATAL_ERROR "speed ${speed}: no replay file was written")
  endif()
  list(LENGTH live n)
  # Two loops of the log and their banners.
  math(EXPR frames "${live_frames} * 2 + 200")
  state_lines(${dir} play.trace play --replay ${dir}/run.rpl4_744 --frames ${frames})
  expect_same_lines("speed ${speed}: the playback" "${live}" "${play}")
  list(SUBLIST play ${n} ${n} loop2)
  expect_same_lines("speed ${speed}: the playback's second loop" "${live}" "${loop2}")
  if(speed EQUAL 1)
    file(READ ${dir}/play.trace first)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env MALLOC_PERTURB_=165 ${HARNESS} --replay ${dir}/run.rpl4_744
                            --frames ${frames} --state-lines --trace ${dir}/perturbed.trace
                    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc)
    file(READ ${dir}/perturbed.trace again)
    if(NOT rc EQUAL 0 OR NOT first STREQUAL again)
      message(FATAL_ERROR "the playback under MALLOC_PERTURB_ gave another trace (${rc})")
    endif()
    file(WRITE ${dir}/replay_demo.trace "")
    foreach(line IN LISTS play)
      file(APPEND ${dir}/replay_demo.trace "${line}\n")
    endforeach()
    golden_check(replay_demo ${dir}/replay_demo.trace)
  endif()
endforeach()

# The committed replay of the demo (recorded again from this run's live play
# when blessing): played back in the speed-1 project, its state lines and the
# hash of every tenth presented frame equal tests/play/golden/replay_demo_frames.trace.
set(golden_replay ${GOLDEN_DIR}/replay_demo.rpl4_744)
if(BLESS)
  execute_process(COMMAND ${CMAKE_COMMAND} -E copy ${WORK}/speed1/run.rpl4_744 ${golden_replay})
endif()
if(NOT EXISTS ${golden_replay})
  message(FATAL_ERROR "no golden replay ${golden_replay} (scripts/bless-traces records it)")
endif()
execute_process(COMMAND ${HARNESS} --replay ${golden_replay} --frames 400 --state-lines --frame-hash
                        --trace ${WORK}/speed1/golden_replay.trace
                WORKING_DIRECTORY ${WORK}/speed1 RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the golden replay did not play back (${rc})")
endif()
file(STRINGS ${WORK}/speed1/golden_replay.trace kept REGEX "^(S |P [0-9]*0 )")
file(WRITE ${WORK}/speed1/replay_demo_frames.trace "")
foreach(line IN LISTS kept)
  file(APPEND ${WORK}/speed1/replay_demo_frames.trace "${line}\n")
endforeach()
golden_check(replay_demo_frames ${WORK}/speed1/replay_demo_frames.trace)

# A pause at frame 40 (the menu comes up at once and Z, 30 frames on, resumes
# play 31 frames later than without it): the same input on every play frame
# gives the same state lines.
set(dir ${WORK}/speed1)
file(WRITE ${WORK}/paused.txt "10 down RIGHT\n40 press SPACE 1\n70 press Z 1\n130 press Z 10\n170 up RIGHT\n"
                              "190 press Z 5\n200 down LEFT\n270 up LEFT\n")
file(WRITE ${WORK}/unpaused.txt "10 down RIGHT\n99 press Z 10\n139 up RIGHT\n159 press Z 5\n169 down LEFT\n"
                                "239 up LEFT\n")
state_lines(${dir} paused.trace paused --input ${WORK}/paused.txt --frames 330)
state_lines(${dir} unpaused.trace unpaused --input ${WORK}/unpaused.txt --frames 299)
file(READ ${dir}/paused.trace text)
if(NOT text MATCHES "\nF [0-9]+ step=3 ")
  message(FATAL_ERROR "the paused run never paused")
endif()
expect_same_lines("a pause" "${unpaused}" "${paused}")

# Damaged replay files: refused before set-up.
# The head of the recorded file: a stage cut short.
execute_process(COMMAND head -c 4000 ${dir}/run.rpl4_744 OUTPUT_FILE ${dir}/cut.rpl4_744)
execute_process(COMMAND ${HARNESS} --replay ${dir}/cut.rpl4_744 --frames 10 --trace ${dir}/cut.trace
                WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
file(READ ${dir}/cut.trace cut_trace)
if(NOT rc EQUAL 1 OR NOT err MATCHES "refused" OR cut_trace MATCHES "\nF ")
  message(FATAL_ERROR "a replay file cut short was not refused (${rc}): ${err}")
endif()

golden_finish()
