# cmake -DWORK=<scratch folder> -P tst_vyx_layer_rules.cmake
# The rules between the core library's parts (vyx_layers.cmake), tried on
# small trees written here: each case gives its files (path, then the lines
# of its includes, "|" between lines) and exactly the includes the rules must
# report. Fails naming the case when the report differs.
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/vyx_layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/../support/tree_cases.cmake)
if(NOT WORK)
  message(FATAL_ERROR "WORK, the scratch folder, is not given")
endif()

set(failed 0)
# check_case(<name> FILES <path> <includes> ... EXPECT <file -> include> ...)
function(check_case name)
  cmake_parse_arguments(CASE "" "" "FILES;EXPECT" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  write_case_files(${root} ${CASE_FILES})
  set(count 0)
  check_vyx_layers(${root} ${name} count)
  set(found "${VYX_LAYER_FINDINGS}")
  set(expected "${CASE_EXPECT}")
  list(SORT found)
  list(SORT expected)
  list(LENGTH expected want)
  if(NOT "${found}" STREQUAL "${expected}" OR NOT count EQUAL want)
    message(SEND_ERROR "case ${name}: reported [${found}] (${count}), expected [${expected}] (${want})")
  else()
    message("case ${name}: ${count} include(s) across the parts, as expected")
  endif()
endfunction()

# Every part including what it may: the back end and ConfigurationIds.h
# from anywhere, a part's own files, relative includes inside a part.
check_case(kept
  FILES
    Vyx/Backend/Session.h "#include <Vyx/Backend/Channel.h>|#include <Vyx/Utils/ConfigurationIds.h>"
    Vyx/Backend/Channel.h "#pragma once"
    Vyx/Utils/ConfigurationIds.h "#pragma once"
    Vyx/Service/World.h "#pragma once"
    Vyx/Service/Service.h "#include \"World.h\"|#include <Vyx/Backend/Session.h>|#include <Vyx/Utils/ConfigurationIds.h>"
    Vyx/Client.cpp "#include <Vyx/Backend/Session.h>|#include <Vyx/Contacts/Contacts.h>|#include <QString>"
    Vyx/Contacts/Contacts.h "#include <Vyx/Backend/Channel.h>"
  EXPECT)

# Each part broken once: the client includes the service, the service a
# client file, the back end the service; the includes that keep the rules
# beside them are not reported.
check_case(broken
  FILES
    Vyx/Backend/Session.h "#include <Vyx/Service/World.h>"
    Vyx/Service/World.h "#pragma once"
    Vyx/Service/Service.h "#include \"World.h\"|#include <Vyx/Backend/Session.h>|#include <Vyx/Contacts/Contacts.h>|#include <Vyx/Utils/ConfigurationIds.h>"
    Vyx/Client.cpp "#include <Vyx/Backend/Session.h>|#include <Vyx/Service/Service.h>"
    Vyx/Contacts/Contacts.h "#include <Vyx/Backend/Session.h>"
  EXPECT
    "Vyx/Backend/Session.h -> Vyx/Service/World.h"
    "Vyx/Client.cpp -> Vyx/Service/Service.h"
    "Vyx/Service/Service.h -> Vyx/Contacts/Contacts.h")

# A relative include that climbs out of the service into the client.
check_case(relative
  FILES
    Vyx/Service/Areas/Area.h "#include \"../../Contacts/Contacts.h\""
    Vyx/Contacts/Contacts.h "#pragma once"
  EXPECT
    "Vyx/Service/Areas/Area.h -> ../../Contacts/Contacts.h")
