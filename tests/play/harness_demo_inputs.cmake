# The demo's per-stage input scripts, tests/play/demo_inputs/<name>.input: a
# play_harness input script for the stage data\stg4\<name>.stg4, played as a
# story stage (as the scripts are written to clear it), whose comment lines
# may also say how the stage is run:
#   # frames N    presented frames to run (required)
#   # lives N     lives the play starts with (default 0)
#   # seed N      the stage seed (default 1)
# Used by the coverage and golden replay scripts of the demo.

# demo_input_args(input out_name out_args): the stage's name and the
# harness arguments of the run (stage, input, frames, lives, seed, story).
function(demo_input_args input out_name out_args)
  get_filename_component(file ${input} NAME)
  string(REGEX REPLACE "\\.input$" "" name "${file}")
  file(STRINGS ${input} lines)
  set(frames "")
  set(lives 0)
  set(seed 1)
  foreach(line IN LISTS lines)
    if(line MATCHES "^#[ \t]*frames[ \t]+([0-9]+)[ \t]*$")
      set(frames ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#[ \t]*lives[ \t]+([0-9]+)[ \t]*$")
      set(lives ${CMAKE_MATCH_1})
    elseif(line MATCHES "^#[ \t]*seed[ \t]+([0-9]+)[ \t]*$")
      set(seed ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(frames STREQUAL "" OR frames EQUAL 0)
    message(FATAL_ERROR "${input}: no \"# frames N\" line (how many frames to run)")
  endif()
  set(${out_name} "${name}" PARENT_SCOPE)
  set(${out_args} --stage "data\\stg4\\${name}.stg4" --input ${input} --frames ${frames} --lives ${lives}
                  --seed ${seed} --story PARENT_SCOPE)
endfunction()

# make_demo(dir): the demo project, written by mkproject into `dir`.
function(make_demo dir)
  file(REMOVE_RECURSE ${dir})
  execute_process(COMMAND ${MKPROJECT} ${dir} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkproject ${dir} failed: ${rc}")
  endif()
endfunction()
