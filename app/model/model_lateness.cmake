# The alert cycle's lateness under real conditions (a program that prints figures; it runs for a
# minute): scripts/with-keyring --no-keyring build/bench/lateness_bench
if(HOURWARD_BUILD_TESTS)
  add_executable(lateness_bench ${CMAKE_CURRENT_LIST_DIR}/bench/lateness_bench.cpp)
  set_target_properties(lateness_bench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(lateness_bench PRIVATE hourward_model hourward_model_fakes)
  target_compile_definitions(lateness_bench PRIVATE
    STUCK_SERVICE="$<TARGET_FILE:stuck_secret_service>")
  add_dependencies(lateness_bench stuck_secret_service)
endif()
