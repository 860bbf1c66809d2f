# TAVO_SANITIZE=ON builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (leak detection comes with the former). The
# tests then run with tests/sanitizers/ (suppressions and options), through
# the environment tests/run-isolated.sh sets when TAVO_SANITIZERS is set.
#
# TAVO_FUZZ=ON (clang only) adds the libFuzzer targets of tests/fuzz; the
# libraries are then built with fuzzer coverage and the same sanitizers.
option(TAVO_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TAVO_FUZZ "Build the libFuzzer targets (clang)" OFF)
# TAVO_TSAN=ON builds everything with ThreadSanitizer instead (it cannot be
# joined with the address sanitizer); scripts/sanitize.sh --thread.
option(TAVO_TSAN "Build with ThreadSanitizer" OFF)

if(TAVO_TSAN AND (TAVO_SANITIZE OR TAVO_FUZZ))
  message(FATAL_ERROR "TAVO_TSAN cannot be joined with TAVO_SANITIZE or TAVO_FUZZ")
endif()
if(TAVO_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(TAVO_FUZZ AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "TAVO_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()

if(TAVO_SANITIZE OR TAVO_FUZZ)
  set(_tavo_sanitize -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # Calls through Qt's plug-in and meta-object machinery trip the vptr and
  # function checks on types from libraries built without the sanitizers.
  list(APPEND _tavo_sanitize -fno-sanitize=vptr)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    list(APPEND _tavo_sanitize -fno-sanitize=function)
  endif()
  add_compile_options(${_tavo_sanitize})
  add_link_options(-fsanitize=address,undefined)
endif()

if(TAVO_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
