# Golden traces for the CMake scripts that run play_harness or the player
# headless: each scenario's trace is compared with its committed file
# GOLDEN_DIR/<name>.trace, line for line.
#   golden_check(name trace)  after a scenario's run; a difference is reported
#                             at once (a short unified diff and the path of the
#                             new trace) and fails the script at its end, so
#                             the later scenarios and property checks still run.
#   golden_finish()           at the end of the script. With BLESS on, the new
#                             traces are written over the golden files here,
#                             and only here: a script stopped by a failed
#                             property check blesses nothing.
# GOLDEN_DIR and BLESS (the cache option KV_BLESS_TRACES) come from the test's
# command line.
if(NOT GOLDEN_DIR)
  message(FATAL_ERROR "GOLDEN_DIR is not set")
endif()
set(golden_diff_lines 40)

function(golden_check name trace)
  set(golden ${GOLDEN_DIR}/${name}.trace)
  if(BLESS)
    set_property(GLOBAL APPEND PROPERTY golden_bless "${trace}" "${golden}")
    return()
  endif()
  if(NOT EXISTS ${golden})
    message(SEND_ERROR "no golden trace ${golden}\n  new trace: ${trace}\n"
                       "  (scripts/bless-traces writes it; read the diff before committing)")
    return()
  endif()
  file(READ ${golden} want)
  file(READ ${trace} got)
  if(want STREQUAL got)
    return()
  endif()
  execute_process(COMMAND diff -u --label golden/${name}.trace --label ${trace} ${golden} ${trace}
                  OUTPUT_VARIABLE diff)
  # The first lines of the diff: its two header lines and golden_diff_lines more.
  math(EXPR keep "${golden_diff_lines} + 2")
  execute_process(COMMAND diff -u --label golden/${name}.trace --label ${trace} ${golden} ${trace}
                  COMMAND head -n ${keep} OUTPUT_VARIABLE shown)
  string(REGEX MATCHALL "\n" ends "${diff}")
  list(LENGTH ends total)
  if(total GREATER keep)
    math(EXPR more "${total} - ${keep}")
    string(APPEND shown "... (${more} more lines of diff)\n")
  endif()
  # The diff goes out as it is (an error message would be re-wrapped).
  message(NOTICE "${shown}")
  message(SEND_ERROR "trace ${name} differs from its golden file ${golden} (diff above)\n"
                     "  new trace: ${trace}\n"
                     "  (if the change is meant: scripts/bless-traces, and read the diff)")
endfunction()

function(golden_finish)
  if(NOT BLESS)
    return()
  endif()
  get_property(pairs GLOBAL PROPERTY golden_bless)
  file(MAKE_DIRECTORY ${GOLDEN_DIR})
  while(pairs)
    list(POP_FRONT pairs trace golden)
    file(COPY_FILE ${trace} ${golden} ONLY_IF_DIFFERENT)
    message(STATUS "blessed ${golden}")
  endwhile()
endfunction()
