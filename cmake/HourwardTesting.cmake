# hourward_add_gtest(NAME <name> SOURCES <files...> LIBRARIES <targets...>
#                    [MAIN plain|qt-core|qt-gui] [ENVIRONMENT <VAR=value>] [LABELS <label>])
#
# One GoogleTest executable whose cases CTest discovers when the tests run (not at build time, so
# building never needs a display or a keyring). MAIN chooses who owns main(): GoogleTest's own
# (plain, the default), or one that first creates a QCoreApplication or an offscreen
# QGuiApplication so coroutines, timers and sockets have an event loop.
function(hourward_add_gtest)
  if(NOT HOURWARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME;MAIN" "SOURCES;LIBRARIES;ENVIRONMENT;LABELS" ${ARGN})
  if(NOT T_MAIN)
    set(T_MAIN plain)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBRARIES} GTest::gtest GTest::gmock)
  if(T_MAIN STREQUAL "plain")
    target_link_libraries(${T_NAME} PRIVATE GTest::gtest_main)
  elseif(T_MAIN STREQUAL "qt-core")
    target_link_libraries(${T_NAME} PRIVATE hourward_test_main_core)
  elseif(T_MAIN STREQUAL "qt-gui")
    target_link_libraries(${T_NAME} PRIVATE hourward_test_main_gui)
  else()
    message(FATAL_ERROR "hourward_add_gtest: unknown MAIN ${T_MAIN}")
  endif()
  set(properties TIMEOUT 120)
  if(T_ENVIRONMENT)
    # One VAR=value; tests that need more set them in code.
    list(APPEND properties ENVIRONMENT "${T_ENVIRONMENT}")
  endif()
  if(T_LABELS)
    list(APPEND properties LABELS "${T_LABELS}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# hourward_add_benchmark(NAME <name> SOURCES <files...> LIBRARIES <targets...>)
# Benchmarks print figures; they are built with the tests and run by hand.
function(hourward_add_benchmark)
  if(NOT HOURWARD_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  set_target_properties(${B_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBRARIES} benchmark::benchmark)
endfunction()
