# play_harness --objects on the play fixtures of mkproject (items, summons,
# placement, shots, a sword, a moving character). Each run is made twice and must give the same
# trace, must show what its fixture is for (checked below, line by line) and
# must equal its golden file in tests/play/golden.
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Makes the fixture's project, plays it twice and leaves the trace in `out`.
function(run_fixture name switches input frames out)
  harness_run_twice(${name} "${input}" ${frames} first ${switches})
  golden_check(${name} ${WORK}/${name}/run1.trace)
  set(${out} "\n${first}" PARENT_SCOPE)
endfunction()

function(count_lines text regex out)
  string(REGEX MATCHALL "\n${regex}[^\n]*" found "${text}")
  list(LENGTH found n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

# The frame of the first line matching `regex` (after "\n"); -1 without one.
function(first_frame text regex out)
  if("${text}" MATCHES "\n[A-Z] ([0-9]+) ${regex}")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} -1 PARENT_SCOPE)
  endif()
endfunction()

# The hero's x in the F line of `frame` (as the trace writes it, two decimals).
function(hero_x text frame out)
  if(NOT "${text}" MATCHES "\nF ${frame} [^\n]* hero=([0-9.-]+),")
    message(FATAL_ERROR "no F line for frame ${frame}")
  endif()
  set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()

function(fail name why text)
  message(FATAL_ERROR "${name}: ${why}\n${text}")
endfunction()

# A coin taken on touch: its sound and score in one frame, its line gone from
# that frame on.
run_fixture(coin_item --coin-item "0 down RIGHT\n" 100 t)
first_frame("${t}" "score=50" taken)
if(taken LESS 1)
  fail(coin_item "no score for the coin" "${t}")
endif()
math(EXPR before "${taken} - 1")
count_lines("${t}" "O [0-9]+ item 1 key=1 " lines)
if(NOT t MATCHES "\nO ${before} item 1 key=1 " OR NOT lines EQUAL taken OR NOT t MATCHES "\nE ${taken} se 18\n")
  fail(coin_item "the coin's line should end in frame ${before} (${lines} lines), with its sound" "${t}")
endif()
count_lines("${t}" "V [0-9]+ score=" scores)
if(NOT scores EQUAL 1)
  fail(coin_item "${scores} score lines for one coin" "${t}")
endif()

# A spring kept on touch: once while the hero stays on it, again when the
# hero comes back after leaving it.
run_fixture(spring_item --spring-item "0 down RIGHT\n100 up RIGHT\n100 down LEFT\n" 200 t)
string(REGEX MATCHALL "\nV [0-9]+ score=[0-9]+" scores "${t}")
string(REGEX REPLACE "\nV ([0-9]+) score=([0-9]+)" "\\2@\\1" scores "${scores}")
list(LENGTH scores n)
list(GET scores 0 once)
list(GET scores -1 twice)
string(REGEX MATCH "^10@([0-9]+)" _ "${once}")
set(f1 ${CMAKE_MATCH_1})
string(REGEX MATCH "^20@([0-9]+)" _ "${twice}")
set(f2 ${CMAKE_MATCH_1})
if(NOT n EQUAL 2 OR NOT f1 OR NOT f2 OR f2 LESS 100)
  fail(spring_item "the spring should apply once on the way there, once on the way back: ${scores}" "${t}")
endif()
if(NOT t MATCHES "\nO 199 item 1 key=1 ")
  fail(spring_item "the spring is kept" "${t}")
endif()

# A pot summons a brick in front of itself in toggle mode, and later takes
# it again: the hero walking right stops at the brick, and walks on once it
# has gone.
run_fixture(toggle_summon --toggle-summon "0 down RIGHT\n" 220 t)
count_lines("${t}" "E [0-9]+ command chara 1 flow 0 command [02] kind 13" summons)
first_frame("${t}" "command chara 1 flow 0 command 2 kind 13" again)
if(NOT summons EQUAL 2 OR again LESS 100)
  fail(toggle_summon "two summons, the second after the hero arrived (${summons}, ${again})" "${t}")
endif()
# Pressed against the brick the hero keeps within a dot of where it stopped.
math(EXPR stall "${again} - 15")
math(EXPR last "${again} - 1")
math(EXPR later "${again} + 20")
hero_x("${t}" ${stall} x1)
hero_x("${t}" ${last} x2)
hero_x("${t}" ${later} x3)
string(REGEX REPLACE "[.].*" "" i1 "${x1}")
string(REGEX REPLACE "[.].*" "" i2 "${x2}")
string(REGEX REPLACE "[.].*" "" i3 "${x3}")
math(EXPR crept "${i2} - ${i1}")
math(EXPR walked "${i3} - ${i2}")
if(crept GREATER 1 OR crept LESS -1 OR walked LESS 20)
  fail(toggle_summon "the hero should stand at the brick (${x1}, ${x2}) and go on after it has gone (${x3})" "${t}")
endif()

# Copies of one placement: three inside the stage, three columns apart; the
# fourth, off the stage, is not made and takes no key, so the next placed
# character has key 4.
run_fixture(copy_placement --copy-placement "" 10 t)
foreach(want "chara 0 key=1 x=1320.5 " "chara 1 key=2 x=1416.5 " "chara 2 key=3 x=1512.5 "
             "chara 3 key=4 x=968.5 ")
  if(NOT t MATCHES "\nO 9 ${want}")
    fail(copy_placement "no line O 9 ${want}" "${t}")
  endif()
endforeach()
if(t MATCHES "\nO [0-9]+ chara [0-9]+ key=5 ")
  fail(copy_placement "the copy off the stage was made" "${t}")
endif()

# A pot fires three shots spread 30 degrees apart at the hero, who stands:
# the lower one meets the ground, the middle one takes the hero's 3 HP at once.
run_fixture(spread_shooter --spread-shooter "" 120 t)
first_frame("${t}" "shot 0 key=0 " fired)
count_lines("${t}" "O ${fired} shot [0-9]+ key=[0-2] [^\n]* owner=1 kind=shot" volley)
if(fired LESS 0 OR NOT volley EQUAL 3)
  fail(spread_shooter "the first volley should be three shots of the pot (${volley})" "${t}")
endif()
first_frame("${t}" "Dead hit" died)
math(EXPR before "${died} - 1")
count_lines("${t}" "O ${before} shot " flying)
if(died LESS 0 OR NOT t MATCHES "\nF ${before} [^\n]* hp=3 " OR NOT t MATCHES "\nF ${died} [^\n]* hp=0 "
   OR NOT flying EQUAL 2)
  fail(spread_shooter "one shot should take the hero from 3 HP to 0, with two shots left (${flying})" "${t}")
endif()

# The hero swings a sword at the pot in front of it: the pot dies in the
# swing's first frame and, without a death effect, goes at once (its score,
# a spark where the sword hit stays); the
# sword, two frames of a tenth of a second, is gone after 12 frames.
run_fixture(sword_swing --sword-swing "10 press X 1\n" 40 t)
first_frame("${t}" "shot 0 key=0 [^\n]* owner=0 kind=sword" swung)
count_lines("${t}" "O [0-9]+ shot 0 key=0 [^\n]* kind=sword" frames)
if(swung LESS 0 OR NOT frames EQUAL 12)
  fail(sword_swing "the sword should be there for 12 frames (${frames})" "${t}")
endif()
math(EXPR before "${swung} - 1")
if(NOT t MATCHES "\nV ${swung} score=100\n" OR NOT t MATCHES "\nO ${before} chara 0 key=1 [^\n]* dead=0 "
   OR t MATCHES "\nO ${swung} chara " OR NOT t MATCHES "\nO ${swung} effect 0 [^\n]* number=1 size=32x32\n")
  fail(sword_swing "the pot should die and go at the first frame of the swing, with its score and a spark" "${t}")
endif()

# A character its flow moves and an item the hero takes, in one run: the
# mover's x goes forward a second and back, the coin's line ends when the
# score rises.
run_fixture(mover_and_coin "--coin-item;--straight-mover" "0 down RIGHT\n" 100 t)
foreach(f 10 58 99)
  if(NOT t MATCHES "\nO ${f} chara 0 key=1 x=([0-9]+)")
    fail(mover_and_coin "no mover in frame ${f}" "${t}")
  endif()
  set(mover${f} ${CMAKE_MATCH_1})
endforeach()
if(NOT mover58 GREATER mover10 OR NOT mover99 LESS mover58)
  fail(mover_and_coin "the mover should go forward and back (${mover10}, ${mover58}, ${mover99})" "${t}")
endif()
first_frame("${t}" "score=50" taken)
math(EXPR before "${taken} - 1")
if(taken LESS 1 OR NOT t MATCHES "\nO ${before} item 1 key=1 " OR t MATCHES "\nO ${taken} item 1 ")
  fail(mover_and_coin "the coin's line should end with the score (${taken})" "${t}")
endif()

golden_finish()
