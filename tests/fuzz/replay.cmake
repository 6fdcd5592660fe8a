# Replays every fuzz target's corpus in the ordinary build: each target's entry point built
# without libFuzzer, run once over every file of its corpus as a CTest test.
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
foreach(target ${flightsim_fuzz_targets})
  add_executable(replay_${target} ${CMAKE_CURRENT_LIST_DIR}/${target}_fuzz.cpp
                                  ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_include_directories(replay_${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(replay_${target} PRIVATE harness host_common window_support)
  add_test(NAME fuzz.replay.${target}
           COMMAND replay_${target} ${CMAKE_CURRENT_LIST_DIR}/corpus/${target})
  set_tests_properties(fuzz.replay.${target} PROPERTIES LABELS replay TIMEOUT 300)
endforeach()
