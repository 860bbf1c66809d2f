# cmake -DWORK=<scratch folder> -DTOP=<source folder> -P tst_layer_rules.cmake
# The layering check (check_layers.cmake) run on small trees written here,
# each with the program's own map of layers (ui/pc/layers.cmake): one that
# keeps the layers passes; a lower layer that includes a higher one, a file
# whose map entry puts it below the folder's layer and includes upward, a
# file the map has no layer for, and a map that names more than a few files
# on their own each fail and name the file or the files.
cmake_minimum_required(VERSION 3.16)
if(NOT WORK OR NOT TOP)
  message(FATAL_ERROR "usage: cmake -DWORK=<scratch folder> -DTOP=<source folder> -P tst_layer_rules.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/tree_cases.cmake)

# check_case(<name> PASS|FAIL [NAMED <layer> <file> ...] FILES <path under ui/pc> <includes> ...
#            EXPECT <text> ...): NAMED adds files named on their own to a
# layer of the map.
function(check_case name outcome)
  cmake_parse_arguments(CASE "" "" "NAMED;FILES;EXPECT" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/ui/pc)
  configure_file(${TOP}/ui/pc/layers.cmake ${root}/ui/pc/layers.cmake COPYONLY)
  if(CASE_NAMED)
    list(GET CASE_NAMED 0 named_layer)
    list(REMOVE_AT CASE_NAMED 0)
    string(REPLACE ";" " " named "${CASE_NAMED}")
    file(APPEND ${root}/ui/pc/layers.cmake "list(APPEND TAVO_LAYER_${named_layer} ${named})\n")
  endif()
  write_case_files(${root}/ui/pc ${CASE_FILES})
  run_tree_check(${name} ${outcome} SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake ROOT ${root}
                 PASSING "that keeps the layers" FAILING "against the layers" EXPECT ${CASE_EXPECT})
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
    media_engine_configurator.h "#include \"Dialogs/message_window.h\""
    Dialogs/message_window.h "#pragma once"
  EXPECT
    "upward include: ui/pc/media_engine_configurator.h (services) includes Dialogs/message_window.h (windows)")

# A file's folder tells its layer: a map that names more than five files on
# their own is refused, whatever the includes.
check_case(named_files FAIL
  NAMED windows Utils/one Utils/two Utils/three Utils/four Utils/five Utils/six
  FILES
    Utils/one.h "#pragma once"
  EXPECT
    "files named on their own in ui/pc/layers.cmake, at most 5"
    "Utils/six")

# A file in a folder the map does not know.
check_case(no_layer FAIL
  FILES
    Stray/stray.h "#pragma once"
  EXPECT "no layer: ui/pc/Stray/stray.h")
