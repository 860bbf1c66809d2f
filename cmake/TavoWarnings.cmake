# The warnings and compile definitions of the project's own code, given to
# each target (not to a whole folder).
set(TAVO_WARNINGS -Wall -Wextra -Wno-unused-parameter)
set(TAVO_COMPILE_DEFINITIONS QT_DEPRECATED_WARNINGS QT_NO_CAST_FROM_BYTEARRAY)

# tavo_target_warnings(<target>...): the project's warnings and compile
# definitions on these targets.
function(tavo_target_warnings)
  foreach(target ${ARGN})
    target_compile_options(${target} PRIVATE ${TAVO_WARNINGS})
    target_compile_definitions(${target} PRIVATE ${TAVO_COMPILE_DEFINITIONS})
  endforeach()
endfunction()

# tavo_targets_below(<dir> <out>): the targets defined in <dir> and the
# folders below it.
function(tavo_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    tavo_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# tavo_apply_warnings(<dir>): the project's warnings and definitions on every
# compiled target defined in <dir> and the folders below it. Called once, at
# the end of the top CMakeLists.txt.
function(tavo_apply_warnings dir)
  tavo_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      tavo_target_warnings(${target})
    endif()
  endforeach()
endfunction()
