# A stress test of its own label ("stress"), so that CI may run it with fewer runs
# (AGENDAFETCH_STRESS_RUNS) or leave it out with -LE stress.
if(HOURWARD_BUILD_TESTS)
  hourward_add_gtest(NAME agendafetch_stress_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/stress_test.cpp
    LIBRARIES agendafetch_test_support
    LABELS stress)
  target_compile_definitions(agendafetch_stress_tests PRIVATE
    AGENDAFETCH_BINARY="$<TARGET_FILE:agendafetch>")
  add_dependencies(agendafetch_stress_tests agendafetch)
  set_target_properties(agendafetch_stress_tests PROPERTIES AUTOMOC OFF)
endif()

if(HOURWARD_BUILD_TESTS)
  # Writes a generated cache to a file, for timing and profiling the program by hand.
  add_executable(agendafetch_make_cache ${CMAKE_CURRENT_LIST_DIR}/tools/make_cache.cpp)
  set_target_properties(agendafetch_make_cache PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools AUTOMOC OFF)
  target_link_libraries(agendafetch_make_cache PRIVATE agendafetch_test_support)
endif()
