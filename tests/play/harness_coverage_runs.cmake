# play_harness --coverage on fixtures of known content. Fails unless, for
# each run:
#  - the trace is the same as without counting (play and its hashes do not
#    change);
#  - its flow kinds are those of the trace's command starts (a loop, expanded
#    before play, starts no command);
#  - it holds the kinds the fixture is made of.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# name, mkproject switches (a list), input script, frames, then "category:kind" expected.
function(coverage_run name switches input frames)
  set(dir ${WORK}/${name})
  execute_process(COMMAND ${MKPROJECT} ${dir} ${switches} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${name}: mkproject ${switches} failed: ${rc}")
  endif()
  file(WRITE ${dir}/input.txt "${input}")
  set(args --input ${dir}/input.txt --frames ${frames} --objects --state-lines)
  foreach(counted OFF ON)
    set(extra "")
    if(counted)
      set(extra --coverage ${dir}/coverage.txt)
    endif()
    execute_process(COMMAND ${HARNESS} ${args} ${extra} --trace ${dir}/counted_${counted}.trace
                    WORKING_DIRECTORY ${dir} RESULT_VARIABLE rc ERROR_VARIABLE err)
    if(NOT (rc EQUAL 0 OR rc EQUAL 2))
      message(FATAL_ERROR "${name}: play_harness failed (${rc}): ${err}")
    endif()
  endforeach()
  file(READ ${dir}/counted_OFF.trace plain)
  file(READ ${dir}/counted_ON.trace counted)
  if(NOT plain STREQUAL counted)
    message(FATAL_ERROR "${name}: counting changed the trace (${dir}/counted_OFF.trace, counted_ON.trace)")
  endif()

  file(STRINGS ${dir}/coverage.txt lines)
  set(reached "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([a-z]+) (.*)$" AND NOT CMAKE_MATCH_1 STREQUAL "missing")
      set(category ${CMAKE_MATCH_1})
      string(REPLACE " " ";" kinds "${CMAKE_MATCH_2}")
      foreach(kind IN LISTS kinds)
        list(APPEND reached ${category}:${kind})
      endforeach()
    endif()
  endforeach()

  file(STRINGS ${dir}/counted_ON.trace starts REGEX "^E [0-9]+ command chara ")
  set(started "")
  foreach(line IN LISTS starts)
    string(REGEX MATCH "kind ([0-9]+)$" _ "${line}")
    list(APPEND started flow:${CMAKE_MATCH_1})
  endforeach()
  list(REMOVE_DUPLICATES started)
  list(SORT started COMPARE NATURAL)
  set(flows ${reached})
  list(FILTER flows INCLUDE REGEX "^flow:")
  list(REMOVE_ITEM flows flow:39)
  list(SORT flows COMPARE NATURAL)
  if(NOT flows STREQUAL started)
    message(FATAL_ERROR "${name}: counted flow kinds ${flows}, but the trace starts ${started}")
  endif()
  foreach(want IN LISTS ARGN)
    if(NOT want IN_LIST reached)
      message(FATAL_ERROR "${name}: ${want} not counted; counted ${reached}")
    endif()
  endforeach()
endfunction()

# The hero walks into the coin: the item's status operation.
coverage_run(coin "--coin-item" "0 down RIGHT\n" 100 item:7 flow:2 move:2)
# The pot fires three shots spread apart, moving straight.
coverage_run(spread "--spread-shooter" "" 200 flow:11 formation:2 shotmove:0 flow:1)
# The hero plays an effect that holds the game.
coverage_run(effect "--flat-stage;--display-flow=effect" "" 140 flow:29)
coverage_run(picture "--flat-stage;--display-flow=picture" "" 140 flow:32)
