# The one map of the program's layers, bottom up: the paths (relative to
# ui/pc/, the include root) that belong to each. A path names a folder (ending
# in "/") or a file without its extension; the longest match decides, so a
# file has exactly one layer. The build reads it (../CMakeLists.txt puts every
# .h and .cpp under ui/pc/ into the library of its layer, tavo_<layer>), the
# test "layering" (tests/layering/check_layers.cmake) refuses an include of a
# higher layer and more than five files named on their own, and the test
# "layering_readme" holds the README's tables of layers against it.
set(TAVO_LAYERS foundation services menus windows shell)

# A file's folder tells its layer: where a folder holds more than one
# layer's code, each layer has a sub-folder of its own. The few files named
# on their own are exceptions, each with its reason (the README's table of
# them says it too).
set(TAVO_LAYER_foundation
  Widgets/
  libqml/window/
  libqml/style/
  libqml/items/
  libqml/config/
  Utils/
  Utils/Menu/Shortcuts/
)
set(TAVO_LAYER_services
  # The program's folder itself keeps this one file beside the folders.
  media_engine_configurator
  Utils/Services/
  Utils/Sounds/
  Notifications/
  Preferences/
  i18n/
  Models/
)
set(TAVO_LAYER_menus
  Utils/Menu/
  Providers/
)
set(TAVO_LAYER_windows
  # The windows (libqml/components/) and the registration of the QML types.
  libqml/
  Utils/Windows/
  Utils/Menu/Windows/
  Providers/Factory/
  Models/Banners/
  Dialogs/
  Widgets/Preferences/
  Tray/
  qml/
)
set(TAVO_LAYER_shell
  application/
)

# Files of a layer that are built into a target of their own rather than
# the layer's library (they keep their layer's rules for includes): the
# plug-in libraries loaded on demand and the program's main().
set(TAVO_LAYER_BUILT_APART
  libqml/items/webview/graphics_webview.h
  libqml/items/webview/graphics_webview.cpp
  libqml/items/webview/webkit_globals.h
  libqml/items/webview/webkit_globals.cpp
  libqml/items/webview/qdeclarative_webview.h
  libqml/items/webview/qdeclarative_webview.cpp
  libqml/items/webview/webview_log.h
  libqml/items/webview/webview_log.cpp
  libqml/items/webview/webview_types_plugin.cpp
  libqml/items/xmpp/xmpp_types_plugin.cpp
  application/main.cpp
)

# No path may name two layers.
set(_tavo_seen)
foreach(_layer ${TAVO_LAYERS})
  foreach(_path ${TAVO_LAYER_${_layer}})
    if(_path IN_LIST _tavo_seen)
      message(FATAL_ERROR "ui/pc/layers.cmake: ${_path} is named by two layers")
    endif()
    list(APPEND _tavo_seen ${_path})
  endforeach()
endforeach()
unset(_tavo_seen)

# tavo_layer_of(<path relative to ui/pc> <out>): the name of the path's
# layer, or "" when the map has none for it.
function(tavo_layer_of path out)
  set(best_len -1)
  set(best "")
  foreach(layer ${TAVO_LAYERS})
    foreach(prefix ${TAVO_LAYER_${layer}})
      string(LENGTH "${prefix}" len)
      if(len LESS_EQUAL best_len)
        continue()
      endif()
      string(SUBSTRING "${path}" 0 ${len} head)
      if(NOT head STREQUAL prefix)
        continue()
      endif()
      # A file prefix must match the whole name up to the extension.
      if(NOT prefix MATCHES "/$")
        string(SUBSTRING "${path}" ${len} -1 rest)
        if(NOT rest MATCHES "^\\.[a-z]+$")
          continue()
        endif()
      endif()
      set(best_len ${len})
      set(best ${layer})
    endforeach()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# tavo_layer_sources(<ui/pc folder>): sets TAVO_LAYER_SOURCES_<layer> in the
# caller to the absolute paths of the .h and .cpp files of each layer's
# library. A file the map has no layer for stops the configuration.
function(tavo_layer_sources pc)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${pc} ${pc}/*.h ${pc}/*.cpp)
  list(SORT files)
  foreach(layer ${TAVO_LAYERS})
    set(sources_${layer})
  endforeach()
  foreach(file ${files})
    if(file IN_LIST TAVO_LAYER_BUILT_APART)
      continue()
    endif()
    tavo_layer_of(${file} layer)
    if(layer STREQUAL "")
      message(FATAL_ERROR "ui/pc/${file} has no layer: add its folder or name to ui/pc/layers.cmake")
    endif()
    list(APPEND sources_${layer} ${pc}/${file})
  endforeach()
  foreach(layer ${TAVO_LAYERS})
    set(TAVO_LAYER_SOURCES_${layer} ${sources_${layer}} PARENT_SCOPE)
  endforeach()
endfunction()
