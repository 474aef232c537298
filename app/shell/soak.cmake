# The program itself over a run with meetings falling due and faults injected (scripts/soak). Its
# own label ("soak"), as it takes about six minutes and must have the machine to itself:
# scripts/test runs it after the other tests.
if(HOURWARD_BUILD_TESTS AND TARGET hourward)
  add_test(NAME Soak.FiveMinutes
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/soak --minutes 5 --build ${CMAKE_BINARY_DIR})
  set_tests_properties(Soak.FiveMinutes PROPERTIES LABELS soak TIMEOUT 900 RUN_SERIAL TRUE)
endif()
