# cmake -DWORK=<scratch folder> -DTOP=<source folder> -P tst_layer_rules.cmake
# The layering check (check_layers.cmake) run on small trees written here,
# each with the program's own map of layers (ui/pc/layers.cmake): one that
# keeps the layers passes; a lower layer that includes a higher one, a file
# whose map entry puts it below the folder's layer and includes upward, and a
# file the map has no layer for each fail and name the file.
cmake_minimum_required(VERSION 3.16)
if(NOT WORK OR NOT TOP)
  message(FATAL_ERROR "usage: cmake -DWORK=<scratch folder> -DTOP=<source folder> -P tst_layer_rules.cmake")
endif()

# check_case(<name> PASS|FAIL FILES <path under ui/pc> <includes> ... EXPECT <text> ...)
function(check_case name outcome)
  cmake_parse_arguments(CASE "" "" "FILES;EXPECT" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/ui/pc)
  configure_file(${TOP}/ui/pc/layers.cmake ${root}/ui/pc/layers.cmake COPYONLY)
  list(LENGTH CASE_FILES n)
  math(EXPR last "${n} - 1")
  foreach(i RANGE 0 ${last} 2)
    math(EXPR j "${i} + 1")
    list(GET CASE_FILES ${i} path)
    list(GET CASE_FILES ${j} includes)
    string(REPLACE "|" "\n" text "${includes}")
    file(WRITE ${root}/ui/pc/${path} "${text}\n")
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -DTOP=${root} -P ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(report "${out}${err}")
  if(outcome STREQUAL "PASS" AND NOT result EQUAL 0)
    message(SEND_ERROR "case ${name}: the check failed on a tree that keeps the layers:\n${report}")
    return()
  elseif(outcome STREQUAL "FAIL" AND result EQUAL 0)
    message(SEND_ERROR "case ${name}: the check passed a tree against the layers:\n${report}")
    return()
  endif()
  foreach(expected ${CASE_EXPECT})
    string(FIND "${report}" "${expected}" at)
    if(at LESS 0)
      message(SEND_ERROR "case ${name}: the report lacks \"${expected}\":\n${report}")
      return()
    endif()
  endforeach()
  message("case ${name}: ${outcome} as expected")
endfunction()

# Includes that point down, across every layer, and within a layer.
check_case(kept PASS
  FILES
    Widgets/window.h "#pragma once"
    Utils/string_helper.h "#include \"Widgets/window.h\""
    Notifications/notification_manager.h "#include \"Utils/string_helper.h\""
    Utils/Menu/menu_bar.h "#include \"Notifications/notification_manager.h\""
    Dialogs/message_window.h "#include \"Utils/Menu/menu_bar.h\"|#include <QString>"
    application/application.cpp "#include \"Dialogs/message_window.h\"|#include \"Widgets/window.h\""
  EXPECT "layers kept by 6 files")

# The foundation includes the shell, the services a window: both refused.
check_case(upward FAIL
  FILES
    Widgets/window.h "#include \"application/application.h\""
    application/application.h "#pragma once"
    Preferences/preferences_watcher.cpp "#include \"../Dialogs/message_window.h\""
    Dialogs/message_window.h "#pragma once"
  EXPECT
    "upward include: ui/pc/Widgets/window.h (foundation) includes application/application.h (shell)"
    "upward include: ui/pc/Preferences/preferences_watcher.cpp (services) includes Dialogs/message_window.h (windows)"
    "2 include(s) against the layers")

# A file the map names on its own keeps its own layer, not its folder's.
check_case(named_file FAIL
  FILES
    libqml/components/communicationswindow/communications_session_state.h
      "#include \"libqml/components/communicationswindow/communications_window.h\""
    libqml/components/communicationswindow/communications_window.h "#pragma once"
  EXPECT
    "upward include: ui/pc/libqml/components/communicationswindow/communications_session_state.h (foundation) includes libqml/components/communicationswindow/communications_window.h (windows)")

# A file in a folder the map does not know.
check_case(no_layer FAIL
  FILES
    Stray/stray.h "#pragma once"
  EXPECT "no layer: ui/pc/Stray/stray.h")
