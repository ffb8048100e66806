# Fails when a test of rules, parsers or stores is built with, or loads, more
# than the core layer: the simulator, tessera-run, the session helpers or the
# widgets. Run by ctest (pure_tests_link_core_only, tests/CMakeLists.txt).
#
#   cmake -DCLOSURES=FILE -DREADELF=PATH -DBINARIES=a;b -P pure_tests_check.cmake
#
# FILE holds one line per test, "name: target;target;...", every target the
# test is built with as the configure saw it.
cmake_minimum_required(VERSION 3.25)
set(forbidden tessera_ui tessera_test_sessions tessera-game-sim tessera_game_sim
              tessera-run tessera-run-core Qt6::Widgets)
set(failures "")

file(STRINGS "${CLOSURES}" lines)
if(NOT lines)
  message(FATAL_ERROR "no build closures in ${CLOSURES}")
endif()
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([^:]+): (.*)$" _ "${line}")
  set(test "${CMAKE_MATCH_1}")
  set(targets "${CMAKE_MATCH_2}")
  foreach(target IN LISTS forbidden)
    if(target IN_LIST targets)
      string(APPEND failures "${test} is built with ${target}: a pure test links tessera_test_core only\n")
    endif()
  endforeach()
endforeach()

foreach(binary IN LISTS BINARIES)
  execute_process(COMMAND "${READELF}" -d "${binary}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE rc)
  # An unreadable binary would otherwise pass as one that needs nothing.
  if(NOT rc EQUAL 0 OR NOT dynamic MATCHES "NEEDED")
    string(APPEND failures "could not read the libraries ${binary} needs\n")
  elseif(dynamic MATCHES "libQt6Widgets")
    string(APPEND failures "${binary} needs libQt6Widgets\n")
  endif()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "pure tests: built with the core layer alone, none needs libQt6Widgets")
