# cmake -DWORK=<scratch folder> -P tst_config_ids.cmake
# The check of configuration reads by number (check_config_ids.cmake) run on
# small trees written here: reads through named ids and everyday container
# calls with numbers pass; each accessor called with a bare number fails and
# is named with its file and line.
cmake_minimum_required(VERSION 3.16)
if(NOT WORK)
  message(FATAL_ERROR "usage: cmake -DWORK=<scratch folder> -P tst_config_ids.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/../support/tree_cases.cmake)

# check_case(<name> PASS|FAIL FILES <path> <text, lines split by |> ... EXPECT <text> ... ABSENT <text> ...)
function(check_case name outcome)
  cmake_parse_arguments(CASE "" "" "FILES;EXPECT;ABSENT" ${ARGN})
  set(root ${WORK}/${name})
  file(REMOVE_RECURSE ${root})
  file(MAKE_DIRECTORY ${root}/ui ${root}/platform)
  write_case_files(${root} ${CASE_FILES})
  run_tree_check(${name} ${outcome} SCRIPT ${CMAKE_CURRENT_LIST_DIR}/check_config_ids.cmake ROOT ${root}
                 PASSING "without bare reads" FAILING "with bare reads" EXPECT ${CASE_EXPECT} ABSENT ${CASE_ABSENT})
endfunction()

# Named ids, and numbers given to lists, hashes and sets that are no
# configuration.
check_case(named PASS
  FILES
    ui/pc/window.cpp
    "#include \"window_config_ids.h\"||bool banner(const Config* config)|{|    return config && config->isSet(WindowConfig::Banner)<semicolon>|}"
    ui/pc/window_config_ids.h "namespace WindowConfig {|constexpr int Banner = 402<semicolon>|}"
    platform/vyx/list.cpp "int first(const QList<int>& list) { return list.value(0)<semicolon> }|bool own(const QList<int>& codes) { return codes.contains(110)<semicolon> }"
    ui/pc/Item.qml "Item {|    width: values.value(3)|}"
  EXPECT "configuration ids named in 4 files")

# Every accessor with a bare number, in the program and in the core library,
# also with the number on the line after the call.
check_case(bare FAIL
  FILES
    ui/pc/window.cpp
    "void f(const Config* config)|{|    if (config && config->isSet(372))|        g(config->getInt(404, 0))<semicolon>|    h(config->getString( 131))<semicolon>|}"
    ui/pc/other.cpp
    "QVariant v = client->getConfig()->getValue(72)<semicolon>|bool b = m_Config->contains(6)<semicolon>|QVariant w = configuration.value(23)<semicolon>|bool c = isSet(|    186)<semicolon>"
    platform/vyx/Vyx/core.cpp "bool on = m_Config->isSet(1005)<semicolon>"
    ui/pc/clean.cpp "int n = list.value(1)<semicolon>"
  EXPECT "ui/pc/window.cpp:3:" "ui/pc/window.cpp:4:" "ui/pc/window.cpp:5:" "ui/pc/other.cpp:1:" "ui/pc/other.cpp:2:"
         "ui/pc/other.cpp:3:" "ui/pc/other.cpp:5:" "platform/vyx/Vyx/core.cpp:1:" "config->isSet(372)"
         "g(config->getInt(404, 0))" "8 configuration reads by a bare number"
  ABSENT "clean.cpp" "ui/pc/other.cpp:4:")
