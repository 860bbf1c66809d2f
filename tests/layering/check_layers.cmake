# cmake -DTOP=<source folder> -P check_layers.cmake
#
# Dependencies point down: no file of a layer includes a header of a higher
# layer (ui/pc/layers.cmake, the map the build reads), nothing under
# platform/ includes the program's headers, and the core library's
# client-facing code and its embedded service include only the back end of
# each other (vyx_layers.cmake). Every file under ui/pc/ must belong to a layer,
# and a file's folder tells its layer: the map names at most a few files on
# their own (the README says why each stands apart).
# Prints each offending include and fails when there is one.
cmake_minimum_required(VERSION 3.16)
if(NOT TOP)
  message(FATAL_ERROR "usage: cmake -DTOP=<source folder> -P check_layers.cmake")
endif()
set(PC ${TOP}/ui/pc)
include(${PC}/layers.cmake)

# The rank of the layer of a path relative to ui/pc (-1 when none), by the
# map the build reads.
function(layer_of path out_rank out_name)
  tavo_layer_of("${path}" name)
  if(name STREQUAL "")
    set(rank -1)
  else()
    list(FIND TAVO_LAYERS ${name} rank)
  endif()
  set(${out_rank} ${rank} PARENT_SCOPE)
  set(${out_name} "${name}" PARENT_SCOPE)
endfunction()

set(problems 0)

# The includes of a file that name files under ui/pc, as paths relative to it.
function(program_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(dir ${file} DIRECTORY)
  set(result)
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
    if(EXISTS ${dir}/${name})
      set(target ${dir}/${name})
    elseif(EXISTS ${PC}/${name})
      set(target ${PC}/${name})
    else()
      continue()
    endif()
    get_filename_component(target ${target} ABSOLUTE)
    file(RELATIVE_PATH rel ${PC} ${target})
    if(NOT rel MATCHES "^\\.\\./")
      list(APPEND result ${rel})
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

set(most_named_files 5)
set(named_files)
foreach(layer ${TAVO_LAYERS})
  foreach(path ${TAVO_LAYER_${layer}})
    if(NOT path MATCHES "/$")
      list(APPEND named_files ${path})
    endif()
  endforeach()
endforeach()
list(LENGTH named_files named_count)
if(named_count GREATER most_named_files)
  string(REPLACE ";" ", " named_list "${named_files}")
  message("${named_count} files named on their own in ui/pc/layers.cmake, at most ${most_named_files}: "
          "put a file in a folder of its layer instead (${named_list})")
  math(EXPR problems "${problems} + 1")
endif()

file(GLOB_RECURSE sources RELATIVE ${PC} ${PC}/*.h ${PC}/*.cpp)
foreach(source ${sources})
  layer_of(${source} rank name)
  if(rank LESS 0)
    message("no layer: ui/pc/${source} (add its folder to ui/pc/layers.cmake)")
    math(EXPR problems "${problems} + 1")
    continue()
  endif()
  program_includes(${PC}/${source} includes)
  foreach(inc ${includes})
    layer_of(${inc} inc_rank inc_name)
    if(inc_rank GREATER rank)
      message("upward include: ui/pc/${source} (${name}) includes ${inc} (${inc_name})")
      math(EXPR problems "${problems} + 1")
    endif()
  endforeach()
endforeach()

file(GLOB_RECURSE platform_sources ${TOP}/platform/*.h ${TOP}/platform/*.cpp)
foreach(source ${platform_sources})
  program_includes(${source} includes)
  foreach(inc ${includes})
    file(RELATIVE_PATH rel ${TOP} ${source})
    message("upward include: ${rel} (platform) includes ${inc}")
    math(EXPR problems "${problems} + 1")
  endforeach()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/vyx_layers.cmake)
check_vyx_layers(${TOP}/platform/vyx platform/vyx problems)

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} include(s) against the layers")
endif()
list(LENGTH sources count)
message("layers kept by ${count} files")
