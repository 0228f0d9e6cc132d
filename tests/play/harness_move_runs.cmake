# play_harness on flat stages with characters that the movement commands
# move, each run twice giving one trace. Fails unless:
#  - the walker on the brick ledge (columns 10 to 14) never leaves it and
#    turns back at least once in 120 frames;
#  - the straight mover goes forward, then back past where it turned;
#  - the homing flyer ends nearer the hero than it started;
#  - each trace equals its golden file in tests/play/golden
#    (moves_ledge_and_straight, moves_homing_flyer).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# ---------------------------------------------------------------- the walkers
harness_run_twice(walkers "" 120 walkers --flat-stage --ledge-walker --straight-mover)
golden_check(moves_ledge_and_straight ${WORK}/walkers/run1.trace)
# The ledge spans map dots 640 to 799 (stage columns 10 to 14 after the margin).
set(turns 0)
harness_chara_at("${walkers}" 0 0)
set(last_face ${face})
foreach(f RANGE 0 119)
  harness_chara_at("${walkers}" ${f} 0)
  if(x LESS 640 OR x GREATER 799 OR y GREATER 600)
    message(FATAL_ERROR "the ledge walker left the ledge at frame ${f}: x=${x} y=${y}")
  endif()
  if(NOT face EQUAL last_face)
    math(EXPR turns "${turns} + 1")
    set(last_face ${face})
  endif()
endforeach()
if(turns EQUAL 0)
  message(FATAL_ERROR "the ledge walker never turned back")
endif()
harness_chara_at("${walkers}" 0 1)
set(start ${x})
harness_chara_at("${walkers}" 62 1)
set(turned ${x})
harness_chara_at("${walkers}" 119 1)
math(EXPR forward "${turned} - ${start}")
math(EXPR back "${turned} - ${x}")
if(forward LESS 60 OR back LESS 60)
  message(FATAL_ERROR "the straight mover went ${forward} dots forward and ${back} back")
endif()

# ---------------------------------------------------------------- the flyer
# The hero walks right for a second and stands; the flyer follows.
harness_run_twice(flyer "0 down RIGHT\n60 up RIGHT\n" 120 flyer --flat-stage --homing-flyer)
golden_check(moves_homing_flyer ${WORK}/flyer/run1.trace)
function(distance_at text frame out)
  string(REGEX MATCH "\nF ${frame} [^\n]* hero=(-?[0-9]+)[^,]*,(-?[0-9]+)" line "\n${text}")
  set(hx ${CMAKE_MATCH_1})
  set(hy ${CMAKE_MATCH_2})
  harness_chara_at("${text}" ${frame} 0)
  math(EXPR dx "${x} - ${hx}")
  math(EXPR dy "${y} - ${hy}")
  if(dx LESS 0)
    math(EXPR dx "-${dx}")
  endif()
  if(dy LESS 0)
    math(EXPR dy "-${dy}")
  endif()
  math(EXPR d "${dx} + ${dy}")
  set(${out} ${d} PARENT_SCOPE)
endfunction()
distance_at("${flyer}" 0 d0)
distance_at("${flyer}" 119 d1)
if(NOT d1 LESS d0)
  message(FATAL_ERROR "the homing flyer did not close in on the hero: ${d0} dots, then ${d1}")
endif()
golden_finish()
