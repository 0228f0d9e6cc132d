# Shared by the harness scripts that play projects made with fixture switches.
#   make_project(dir switches...)
#     mkproject into `dir`; fails on its error.
#   run_harness_times(dir out n args...)
#     n runs of play_harness in `dir` (the last of several under
#     MALLOC_PERTURB_=165) that must give the same trace, returned in `out`
#     (run1.trace holds it).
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
  make_project(${dir} ${ARGN})
  file(WRITE ${dir}/input.txt "${input}")
  run_harness_times(${dir} first 2 --input ${dir}/input.txt --frames ${frames} --objects)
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

function(make_project dir)
  execute_process(COMMAND ${MKPROJECT} ${dir} ${ARGN} RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "mkproject ${ARGN} failed: ${rc}")
  endif()
endfunction()

function(run_harness_times dir out times)
  foreach(n RANGE 1 ${times})
    set(cmd ${HARNESS} ${ARGN} --trace ${dir}/run${n}.trace)
    if(n GREATER 1 AND n EQUAL times)
      set(cmd ${CMAKE_COMMAND} -E env MALLOC_PERTURB_=165 ${cmd})
    endif()
    execute_process(COMMAND ${cmd} RESULT_VARIABLE rc WORKING_DIRECTORY ${dir})
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "play_harness failed (${rc}) in ${dir}: ${ARGN}")
    endif()
    file(READ ${dir}/run${n}.trace text)
    if(n EQUAL 1)
      set(first "${text}")
    elseif(NOT first STREQUAL text)
      message(FATAL_ERROR "run ${n} in ${dir} gave a different trace")
    endif()
  endforeach()
  set(${out} "${first}" PARENT_SCOPE)
endfunction()
