# The core library's three parts (platform/vyx/CMakeLists.txt), as folders
# of its include root:
#   back end  Vyx/Backend/ and Vyx/Utils/ConfigurationIds.h: includes neither
#             of the others;
#   service   Vyx/Service/: includes the back end only;
#   client    everything else under Vyx/: includes the back end, never the
#             service.
# check_vyx_layers(<include root> <label> <out count>) prints each include
# against these rules (the label names the root in the message), adds their
# number to <out count> and lists them, as "<file> -> <include>", in
# VYX_LAYER_FINDINGS.

# The part a path relative to the include root belongs to.
function(vyx_part_of path out)
  if(path MATCHES "^Vyx/Backend/" OR path STREQUAL "Vyx/Utils/ConfigurationIds.h")
    set(${out} backend PARENT_SCOPE)
  elseif(path MATCHES "^Vyx/Service/")
    set(${out} service PARENT_SCOPE)
  else()
    set(${out} client PARENT_SCOPE)
  endif()
endfunction()

function(check_vyx_layers root label out_count)
  set(count ${${out_count}})
  set(findings)
  file(GLOB_RECURSE files RELATIVE ${root} ${root}/Vyx/*.h ${root}/Vyx/*.cpp)
  foreach(file ${files})
    vyx_part_of(${file} part)
    file(STRINGS ${root}/${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    get_filename_component(dir ${file} DIRECTORY)
    foreach(line ${lines})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"].*" "\\1" name "${line}")
      if(name MATCHES "^Vyx/")
        set(target ${name})
      elseif(EXISTS ${root}/${dir}/${name})
        # A relative include may climb out of its part: the part is that of
        # the file it names.
        get_filename_component(absolute ${root}/${dir}/${name} ABSOLUTE)
        file(RELATIVE_PATH target ${root} ${absolute})
      else()
        continue()
      endif()
      vyx_part_of(${target} target_part)
      if(target_part STREQUAL part OR target_part STREQUAL "backend")
        continue()
      endif()
      message("across the core library's parts: ${label}/${file} (${part}) includes ${name} (${target_part})")
      math(EXPR count "${count} + 1")
      list(APPEND findings "${file} -> ${name}")
    endforeach()
  endforeach()
  set(${out_count} ${count} PARENT_SCOPE)
  set(VYX_LAYER_FINDINGS "${findings}" PARENT_SCOPE)
endfunction()
