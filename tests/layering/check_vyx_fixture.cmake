# cmake -DROOT=<include root> -P check_vyx_fixture.cmake
# Runs the core library's part rules (vyx_layers.cmake) alone on ROOT and
# fails when they find something: the test "layering_vyx_broken" runs it on
# a tree broken on purpose and expects each broken include, and nothing else.
cmake_minimum_required(VERSION 3.16)
include(${CMAKE_CURRENT_LIST_DIR}/vyx_layers.cmake)
set(problems 0)
check_vyx_layers(${ROOT} fixture problems)
message("${problems} include(s) across the core library's parts")
if(problems GREATER 0)
  message(FATAL_ERROR "the core library's parts are not kept")
endif()
