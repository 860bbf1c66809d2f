# How the build keeps within a CI machine's two cores. Some 500 test
# programs each compile a test file of Qt Test and the program's headers and
# link the whole program statically; their compiling and linking is most of a
# clean build. So:
#
# - the program's largest libraries and the test programs read Qt's headers
#   from precompiled headers (cmake/precompiled/), each compiled once: the
#   test programs reuse the one of a donor program with the same compile
#   options; a program whose options differ from every donor's compiles
#   without one;
# - the test programs' own files are compiled for debugging (-Og): the
#   program's code they test keeps the build type's optimisation;
# - the test programs link with lld where it is installed, some four times
#   faster than the default linker on these programs (the program itself and
#   the benchmarks keep the default linker, which packs their relocations).
#
# - the test programs link without debug information (it was a third of
#   their link's time, spent compressing it, and half their disk): a failing
#   test still names the file and line of its check, and a crashing or stuck
#   one the functions on its stack. Debug builds, the sanitizer builds (whose
#   reports name lines) and -DTAVO_TEST_DEBUG_INFO=ON keep it.
#
# -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds without precompiled headers,
# as a check that every file includes what it uses.

include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TAVO_LINKER_LLD)

option(TAVO_TEST_DEBUG_INFO "Keep debug information in the test programs" OFF)

set(_tavo_precompiled ${CMAKE_CURRENT_LIST_DIR}/precompiled)
# A Debug build compiles everything without optimisation already.
set(_tavo_test_optimisation $<$<NOT:$<CONFIG:Debug>>:-Og>)
if(TAVO_TEST_DEBUG_INFO OR TAVO_SANITIZE OR TAVO_TSAN OR TAVO_FUZZ)
  set(_tavo_test_link_debug "")
else()
  set(_tavo_test_link_debug $<$<NOT:$<CONFIG:Debug>>:LINKER:--strip-debug>)
endif()

# tavo_precompile(<header> <target> [<target>...]): the first target compiles
# cmake/precompiled/<header>, the others reuse it. All must compile with the
# same options and definitions.
function(tavo_precompile header donor)
  target_precompile_headers(${donor} PRIVATE ${_tavo_precompiled}/${header})
  foreach(target ${ARGN})
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endforeach()
endfunction()

# The donors of the test programs' precompiled headers: programs that link
# what the tests link and are never run.
function(_tavo_test_donor name header)
  add_executable(${name} ${_tavo_precompiled}/donor_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARGN})
  target_precompile_headers(${name} PRIVATE ${_tavo_precompiled}/${header})
  # Every macro the header is compiled with must be defined alike where it is
  # used: no <name>_EXPORTS of the donor's own.
  set_target_properties(${name} PROPERTIES ENABLE_EXPORTS OFF)
endfunction()

set(_tavo_test_donor_links Qt5::Test Qt5::Widgets Qt5::Network Qt5::Xml)
set(_tavo_quick_test_donor_links ${_tavo_test_donor_links} Qt5::Qml Qt5::Quick Qt5::QuickWidgets)

# _tavo_links(<target> <out>): every target <target> links, directly or
# through others (generator expressions and plain library names skipped).
function(_tavo_links target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND links ${direct})
      endif()
    endif()
    get_target_property(interface ${current} INTERFACE_LINK_LIBRARIES)
    if(interface)
      list(APPEND links ${interface})
    endif()
    foreach(link ${links})
      if(NOT link MATCHES "^\\$<" AND TARGET ${link})
        list(APPEND queue ${link})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# _tavo_speed_up_test(<target>): the settings above on one test program.
function(_tavo_speed_up_test target)
  target_compile_options(${target} PRIVATE ${_tavo_test_optimisation})
  target_link_options(${target} PRIVATE ${_tavo_test_link_debug})
  if(TAVO_LINKER_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
  # A switch of Qt's of the program's own (QT_MESSAGELOGCONTEXT) changes
  # what Qt's headers hold: no donor has it.
  get_target_property(definitions ${target} COMPILE_DEFINITIONS)
  if(definitions)
    list(REMOVE_ITEM definitions ${TAVO_COMPILE_DEFINITIONS})
    if(definitions MATCHES "(^|;)QT_")
      return()
    endif()
  endif()
  # A donor whose every library the program links too: the program then
  # has the donor's definitions (Qt's QT_<module>_LIB among them).
  _tavo_links(${target} links)
  foreach(donor tavo_quick_test_donor tavo_test_donor)
    set(takes ON)
    foreach(link ${_${donor}_links})
      if(NOT link IN_LIST links)
        set(takes OFF)
      endif()
    endforeach()
    if(takes)
      target_precompile_headers(${target} REUSE_FROM ${donor})
      # A test's generated file of meta-object code is empty (the test
      # includes its own): reading the header would be all its work.
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_property(SOURCE ${binary_dir}/${target}_autogen/mocs_compilation.cpp TARGET_DIRECTORY ${target}
                   PROPERTY SKIP_PRECOMPILE_HEADERS ON)
      return()
    endif()
  endforeach()
endfunction()

# tavo_speed_up_tests(<dir>): the settings above on every test program
# defined in <dir> and the folders below it. Called once, at the end of the
# top CMakeLists.txt.
function(tavo_speed_up_tests dir)
  _tavo_test_donor(tavo_test_donor qt_tests.h ${_tavo_test_donor_links})
  _tavo_test_donor(tavo_quick_test_donor qt_quick_tests.h ${_tavo_quick_test_donor_links})
  foreach(donor tavo_test_donor tavo_quick_test_donor)
    target_compile_options(${donor} PRIVATE ${_tavo_test_optimisation})
    target_link_options(${donor} PRIVATE ${_tavo_test_link_debug})
    if(TAVO_LINKER_LLD)
      target_link_options(${donor} PRIVATE -fuse-ld=lld)
    endif()
  endforeach()
  tavo_targets_below(${dir} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      _tavo_speed_up_test(${target})
    endif()
  endforeach()
endfunction()

# tavo_unity_libraries(<dir>...): the libraries defined in each <dir> and
# the folders below it compile their files eight at a time, each eight as
# one file (a unity build): the headers they share are read, and the
# templates they share instantiated, once per eight. A file-local name
# (in an unnamed namespace) must then be unique within its library. The
# generated resource files, which all define the same names, compile alone.
# -DTAVO_UNITY_BUILD=OFF compiles each file alone, as a check that each
# includes what it uses.
option(TAVO_UNITY_BUILD "Compile the program's libraries eight files at a time" ON)
function(tavo_unity_libraries)
  if(NOT TAVO_UNITY_BUILD)
    return()
  endif()
  foreach(dir ${ARGN})
    tavo_targets_below(${dir} targets)
    foreach(target ${targets})
      get_target_property(type ${target} TYPE)
      if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
        continue()
      endif()
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
      get_target_property(sources ${target} SOURCES)
      foreach(source ${sources})
        if(source MATCHES "(^|/)qrc_|qmlcache|\\.qrc$")
          set_property(SOURCE ${source} TARGET_DIRECTORY ${target} PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endforeach()
  endforeach()
endfunction()
