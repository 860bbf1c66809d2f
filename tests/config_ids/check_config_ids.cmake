# cmake -DTOP=<source folder> -P check_config_ids.cmake
#
# Server configuration values are read by name: every number a class reads
# comes from a table of named ids (Vyx/Utils/ConfigurationIds.h for the core
# library, a <class>_config_ids.h header beside a window or class of the
# program). This check scans the C++ and QML sources under ui/ and platform/
# for a configuration accessor called with a bare number (isSet(372),
# getInt(404, 0), config->value(72), m_Config->contains(6), also with the
# number on the next line) and fails naming each file and line.
cmake_minimum_required(VERSION 3.16)
if(NOT TOP)
  message(FATAL_ERROR "usage: cmake -DTOP=<source folder> -P check_config_ids.cmake")
endif()

# Accessors of the configuration whose names say what they read.
set(accessor "(isSet|getValue|getInt|getString|getBool)")
# value() and contains() are everyday container calls: only on something
# named like a configuration.
set(on_config "[Cc]onfig[A-Za-z_]*(\\(\\))?(->|\\.)(value|contains)")
set(call_with_number "((^|[^A-Za-z0-9_])${accessor}|${on_config})\\([ \t]*[0-9]")
set(call_open "((^|[^A-Za-z0-9_])${accessor}|${on_config})\\([ \t]*$")
set(number_first "^[ \t]*[0-9]+[ \t]*[,)]")

set(files)
foreach(root ui platform)
  if(EXISTS ${TOP}/${root})
    file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE ${TOP} ${TOP}/${root}/*.cpp ${TOP}/${root}/*.h
         ${TOP}/${root}/*.qml ${TOP}/${root}/*.js)
    list(APPEND files ${found})
  endif()
endforeach()
list(SORT files)

set(problems 0)
list(LENGTH files scanned)
foreach(file ${files})
  file(READ ${TOP}/${file} content)
  # Cheap test first: most files have no such call at all.
  string(REGEX MATCH "(${accessor}|${on_config})\\([ \t\r\n]*[0-9]" any "${content}")
  if(any STREQUAL "")
    continue()
  endif()
  # One list element per line: characters that mean something to CMake's
  # lists are taken out first.
  string(REPLACE ";" "<semicolon>" content "${content}")
  string(REPLACE "[" "<open>" content "${content}")
  string(REPLACE "]" "<close>" content "${content}")
  string(REPLACE "\\" "<backslash>" content "${content}")
  string(REPLACE "\n" ";" lines "${content}")
  set(number 0)
  set(previous "")
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    set(hit FALSE)
    if(line MATCHES "${call_with_number}")
      set(hit TRUE)
    elseif(line MATCHES "${number_first}" AND previous MATCHES "${call_open}")
      set(hit TRUE)
    endif()
    if(hit)
      string(STRIP "${line}" shown)
      string(REPLACE "<semicolon>" ";" shown "${shown}")
      string(REPLACE "<open>" "[" shown "${shown}")
      string(REPLACE "<close>" "]" shown "${shown}")
      string(REPLACE "<backslash>" "\\" shown "${shown}")
      message("${file}:${number}: configuration value read by a bare number: ${shown}")
      math(EXPR problems "${problems} + 1")
    endif()
    set(previous "${line}")
  endforeach()
endforeach()

if(problems GREATER 0)
  message(FATAL_ERROR "${problems} configuration reads by a bare number; name the id in the class's table of "
                      "configuration ids (<class>_config_ids.h, or Vyx/Utils/ConfigurationIds.h in the core library)")
endif()
message("configuration ids named in ${scanned} files")
