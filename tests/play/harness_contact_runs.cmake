# play_harness on flat stages where characters meet the hero, each run twice
# giving one trace. Fails unless:
#  - the floating platform carries the hero: once the hero has landed on it
#    the hero's top stays the same distance above the platform's while the
#    platform moves right and then up, and the hero moves right with it;
#  - the hero dies crushed ("Dead 6") with its top against the brick
#    ceiling, and by nothing else;
#  - the slime carrying a coin is not an item of its own, and when the hero
#    walks into it the slime goes, the score grows by the slime's 100 and the
#    coin's 50 in that one frame, the coin's stage variable becomes 5 and its
#    take sound plays, and the hero lives on;
#  - each trace equals its golden file in tests/play/golden
#    (contacts_crushing_platform, contacts_coin_carrier).
include(${CMAKE_CURRENT_LIST_DIR}/../golden_trace.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/harness_run_twice.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# Whole dots of the hero's top-left corner at `frame` in hx, hy.
function(hero_at text frame)
  if(NOT text MATCHES "\nF ${frame} [^\n]* x=(-?[0-9]+)[^ ]* y=(-?[0-9]+)")
    message(FATAL_ERROR "no hero line at frame ${frame}")
  endif()
  set(hx ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(hy ${CMAKE_MATCH_2} PARENT_SCOPE)
endfunction()
function(expect_near what got want)
  math(EXPR d "${got} - ${want}")
  if(d LESS -1 OR d GREATER 1)
    message(FATAL_ERROR "${what}: ${got}, not ${want}")
  endif()
endfunction()

# ---------------------------------------------------------------- the platform
# The hero drops onto the platform, which waits a second, moves right for a
# second, then up into the ceiling (brick row 4: its bottom dot is 479).
harness_run_twice(platform "" 300 platform --flat-stage --crushing-platform)
golden_check(contacts_crushing_platform ${WORK}/platform/run1.trace)
string(REGEX MATCHALL "\nE [0-9]+ Dead [0-9]+" deaths "${platform}")
if(NOT deaths MATCHES "^\nE ([0-9]+) Dead 6$")
  message(FATAL_ERROR "the hero was not crushed once, and only crushed: ${deaths}")
endif()
set(crushed ${CMAKE_MATCH_1})
hero_at("${platform}" ${crushed})
expect_near("the crushed hero's top" ${hy} 480)
# Landed by frame 40: from then on the hero rides.
set(landed 40)
harness_chara_at("${platform}" ${landed} 0)
hero_at("${platform}" ${landed})
math(EXPR above "${y} - ${hy}")
math(EXPR beside "${hx} - ${x}")
if(above LESS 16 OR above GREATER 40)
  message(FATAL_ERROR "the hero is not standing on the platform at frame ${landed}: ${above} dots above it")
endif()
set(platform_x0 ${x})
set(platform_y0 ${y})
math(EXPR last "${crushed} - 1")
foreach(f RANGE ${landed} ${last})
  harness_chara_at("${platform}" ${f} 0)
  hero_at("${platform}" ${f})
  math(EXPR a "${y} - ${hy}")
  expect_near("the hero's height above the platform at frame ${f}" ${a} ${above})
  math(EXPR b "${hx} - ${x}")
  expect_near("the hero's place on the platform at frame ${f}" ${b} ${beside})
endforeach()
math(EXPR right "${x} - ${platform_x0}")
math(EXPR up "${platform_y0} - ${y}")
if(right LESS 50 OR up LESS 100)
  message(FATAL_ERROR "the platform moved ${right} dots right and ${up} up before the crush")
endif()

# ---------------------------------------------------------------- the carrier
# The slime walks away at half the hero's pace; they meet after about two seconds.
harness_run_twice(carrier "0 down RIGHT\n" 150 carrier --flat-stage --coin-carrier)
golden_check(contacts_coin_carrier ${WORK}/carrier/run1.trace)
harness_chara_at("${carrier}" 0 0)
if(x LESS 512 OR x GREATER 543)
  message(FATAL_ERROR "no slime in column 6 at the start: x=${x}")
endif()
if(carrier MATCHES "\nO 0 item 1 ")
  message(FATAL_ERROR "the carried coin lies in the stage as an item of its own")
endif()
string(REGEX MATCHALL "\nV [0-9]+ score=[0-9]+" scores "${carrier}")
if(NOT scores MATCHES "^\nV ([0-9]+) score=150$")
  message(FATAL_ERROR "the score did not go to 100 + 50 at once: ${scores}")
endif()
set(killed ${CMAKE_MATCH_1})
if(NOT carrier MATCHES "\nV ${killed} stage\\[3\\]=5\n")
  message(FATAL_ERROR "the coin's stage variable did not become 5 at frame ${killed}")
endif()
# Entry 2 of the Sound database, the coin's take sound.
if(NOT carrier MATCHES "\nE ${killed} se 18\n")
  message(FATAL_ERROR "the coin's take sound did not play at frame ${killed}")
endif()
if(carrier MATCHES "\nO ${killed} chara 0 [^\n]* dead=0 ")
  message(FATAL_ERROR "the slime still lives at frame ${killed}")
endif()
if(carrier MATCHES "\nE [0-9]+ Dead ")
  message(FATAL_ERROR "the hero died")
endif()
golden_finish()
