# tavo_source_paths(<source> <NAME="path">...)
#
# Definitions that carry paths of this checkout or build folder, given to the
# one source file that uses them (in the calling folder's targets): the other
# files of the target then compile alike in every clone and hit ccache.
function(tavo_source_paths source)
  set_property(SOURCE ${source} APPEND PROPERTY COMPILE_DEFINITIONS ${ARGN})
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
