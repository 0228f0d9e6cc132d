# Shared by the harness scripts that play projects made with fixture switches.
#   harness_run_twice(name input frames out switches...)
#     makes WORK/<name> with `mkproject switches...`, plays it
#     twice for `frames` with `--objects` on the scripted `input`, fails when
#     the two traces differ, and returns the trace in `out` (the first run's
#     file is WORK/<name>/run1.trace).
#   harness_chara_at(text frame chara)
#     whole dots of character `chara`'s top-left corner at `frame` in x and y,
#     its facing in face.

function(harness_run_twice name input frames out)
  set(dir ${WORK}/${name})
  execute_process(COMMAND ${MKPROJECT} ${dir} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkproject ${ARGN} failed: ${rc}")
  endif()
  file(WRITE ${dir}/input.txt "${input}")
  foreach(n 1 2)
    execute_process(COMMAND ${HARNESS} --input ${dir}/input.txt --frames ${frames} --objects
                            --trace ${dir}/run${n}.trace
                    RESULT_VARIABLE rc WORKING_DIRECTORY ${dir})
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "play_harness failed (${rc}) on ${name}")
    endif()
    file(READ ${dir}/run${n}.trace text)
    if(n EQUAL 1)
      set(first "${text}")
    elseif(NOT first STREQUAL text)
      message(FATAL_ERROR "the second run of ${name} gave a different trace")
    endif()
  endforeach()
  set(${out} "${first}" PARENT_SCOPE)
endfunction()

function(harness_chara_at text frame chara)
  if(NOT text MATCHES "\nO ${frame} chara ${chara} key=[0-9]+ x=(-?[0-9]+)[^ ]* y=(-?[0-9]+)[^ ]* v=[^ ]+ face=([01])")
    message(FATAL_ERROR "no line of character ${chara} at frame ${frame}")
  endif()
  set(x ${CMAKE_MATCH_1} PARENT_SCOPE)
  set(y ${CMAKE_MATCH_2} PARENT_SCOPE)
  set(face ${CMAKE_MATCH_3} PARENT_SCOPE)
endfunction()
