# What the tests of the source-tree checks share: each case writes a small
# tree of files, runs one check script on it and compares the outcome and
# the report with what the case expects.

# write_case_files(<root> <path> <text> ...): each text's lines are split by
# "|"; "<semicolon>" stands for ";", which a CMake list cannot hold.
function(write_case_files root)
  set(files ${ARGN})
  list(LENGTH files n)
  if(n EQUAL 0)
    return()
  endif()
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET files ${i} path)
    list(GET files ${j} text)
    string(REPLACE "|" "\n" text "${text}")
    string(REPLACE "<semicolon>" ";" text "${text}")
    file(WRITE ${root}/${path} "${text}\n")
  endforeach()
endfunction()

# run_tree_check(<name> PASS|FAIL SCRIPT <check script> ROOT <tree>
#                PASSING <what a tree that passes is> FAILING <what one that fails is>
#                EXPECT <text> ... ABSENT <text> ...)
# Runs `cmake -DTOP=<tree> -P <script>`: the outcome must be the one named,
# the report must hold every EXPECT text and no ABSENT one.
function(run_tree_check name outcome)
  cmake_parse_arguments(RUN "" "SCRIPT;ROOT;PASSING;FAILING" "EXPECT;ABSENT" ${ARGN})
  execute_process(COMMAND ${CMAKE_COMMAND} -DTOP=${RUN_ROOT} -P ${RUN_SCRIPT}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    message(SEND_ERROR "case ${name}: the check failed on a tree ${RUN_PASSING}:\n${report}")
    return()
  elseif(outcome STREQUAL "FAIL" AND result EQUAL 0)
    message(SEND_ERROR "case ${name}: the check passed a tree ${RUN_FAILING}:\n${report}")
    return()
  endif()
  foreach(expected ${RUN_EXPECT})
    string(FIND "${report}" "${expected}" at)
    if(at LESS 0)
      message(SEND_ERROR "case ${name}: the report lacks \"${expected}\":\n${report}")
      return()
    endif()
  endforeach()
  foreach(unexpected ${RUN_ABSENT})
    string(FIND "${report}" "${unexpected}" at)
    if(NOT at LESS 0)
      message(SEND_ERROR "case ${name}: the report names \"${unexpected}\":\n${report}")
      return()
    endif()
  endforeach()
  message("case ${name}: ${outcome} as expected")
endfunction()
