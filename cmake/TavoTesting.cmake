# tavo_source_paths(<source> <NAME="path">...)
#
# Definitions that carry paths of this checkout or build folder, given to the
# one source file that uses them (in the calling folder's targets): the other
# files of the target then compile alike in every clone and hit ccache.
function(tavo_source_paths source)
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
endfunction()

# Meta-object code of the test programs. A test file declares its test
# classes itself and includes its "<file>.moc": moc runs on it as a step of
# its own, as CMake's automatic moc would, without the automatic moc's
# per-program set-up and the extra file it compiles in each of some 500
# programs. moc reads the file with the program's include folders and the
# compiler's predefined macros (taken once, when configuring), so that the
# code is the same, and runs again when one of the headers it read changes.
# Any other file of a test stays with the automatic moc.
#
# The paths in the dependency files moc writes are taken as they are.
cmake_policy(SET CMP0116 NEW)
function(_tavo_test_moc_macros out)
  set(file ${PROJECT_BINARY_DIR}/tavo_test_moc_predefs.h)
  get_property(done GLOBAL PROPERTY _tavo_test_moc_macros_done)
  if(NOT done)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dM -E -x c++ /dev/null
                    OUTPUT_FILE ${file}.new RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not read the compiler's predefined macros for the tests' meta-object code")
    endif()
    # Written again only when it changes: each test's moc step depends on it.
    configure_file(${file}.new ${file} COPYONLY)
    set_property(GLOBAL PROPERTY _tavo_test_moc_macros_done ON)
  endif()
  set(${out} ${file} PARENT_SCOPE)
endfunction()

function(_tavo_test_moc target)
  _tavo_test_moc_macros(macros)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target}_moc)
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  set(includes "$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>")
  set(all_own ON)
  foreach(source ${ARGN})
    get_filename_component(path ${source} ABSOLUTE)
    get_filename_component(base ${source} NAME_WE)
    set(own OFF)
    if(path MATCHES "\\.cpp$")
      file(STRINGS ${path} includes_moc REGEX "^#include \"${base}\\.moc\"")
      if(includes_moc)
        set(own ON)
      endif()
    endif()
    if(NOT own)
      set(all_own OFF)
      continue()
    endif()
    # The folder made first: Make, unlike Ninja, does not make it.
    add_custom_command(OUTPUT ${folder}/${base}.moc
                       COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
                       COMMAND Qt5::moc "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>"
                               "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
                               --include ${macros} -o ${folder}/${base}.moc ${path}
                               --output-dep-file --dep-file-path ${folder}/${base}.moc.d
                               --dep-file-rule-name ${folder}/${base}.moc
                       DEPFILE ${folder}/${base}.moc.d
                       DEPENDS ${path} ${macros} Qt5::moc
                       COMMENT "Meta-object code of ${source}"
                       COMMAND_EXPAND_LISTS VERBATIM)
    target_sources(${target} PRIVATE ${folder}/${base}.moc)
    set_source_files_properties(${path} PROPERTIES SKIP_AUTOMOC ON)
  endforeach()
  # Not an include folder of the program's: moc, reading the file again,
  # would find its own output and depend on it.
  target_compile_options(${target} PRIVATE -iquote ${folder})
  if(all_own)
    set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  endif()
endfunction()

# tavo_add_qtest(<name> SOURCES <files...> [LIBS <targets...>] [ENV <VAR=value...>])
#
# Builds a Qt Test executable and registers it with CTest. Each test runs
# headless through tests/run-isolated.sh, which gives it a private HOME and
# XDG folders, the offscreen platform and the software Qt Quick backend.
# Every test links tavo_test_support, the header-only helpers of tests/support.
function(tavo_add_qtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test tavo_test_support ${T_LIBS})
  _tavo_test_moc(${name} ${T_SOURCES})
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}>)
  set_tests_properties(${name} PROPERTIES TIMEOUT 120 ENVIRONMENT "${T_ENV}")
endfunction()

# tavo_add_quicktest(<name> QML_DIR <dir> [LIBS <targets...>])
#
# Runs the tst_*.qml documents of a folder with Qt Quick Test. The runner
# source is shared; it registers the program's QML types and resources first,
# and finds the web view and media libraries where the build puts them.
function(tavo_add_quicktest name)
  cmake_parse_arguments(T "" "QML_DIR" "LIBS;ENV" ${ARGN})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/tests/quick_test_main.cpp)
  target_link_libraries(${name} PRIVATE Qt5::QuickTest Qt5::Quick tavo_test_support tavo_ui ${T_LIBS})
  tavo_source_paths(${PROJECT_SOURCE_DIR}/tests/quick_test_main.cpp QUICK_TEST_SOURCE_DIR="${T_QML_DIR}"
                    TAVO_WEBVIEW_FOLDER="$<TARGET_FILE_DIR:tavowebview>")
  add_dependencies(${name} tavowebview tavoxmpptypes vyxmedia)
  add_test(NAME ${name}
           COMMAND ${PROJECT_SOURCE_DIR}/tests/run-isolated.sh $<TARGET_FILE:${name}> -input ${T_QML_DIR})
  set_tests_properties(${name} PROPERTIES TIMEOUT 180 ENVIRONMENT "${T_ENV}")
endfunction()
