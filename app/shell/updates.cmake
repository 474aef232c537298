# The update manager and its updater backends. HOURWARD_UPDATES chooses the backend the program
# uses: "none" (a build-tree run has no updater) or "packagekit" (the packaged build). The
# PackageKit backend is built and tested either way.
set(HOURWARD_UPDATES none CACHE STRING "Update backend of the program: none or packagekit")
set_property(CACHE HOURWARD_UPDATES PROPERTY STRINGS none packagekit)
if(NOT HOURWARD_UPDATES MATCHES "^(none|packagekit)$")
  message(FATAL_ERROR "HOURWARD_UPDATES must be none or packagekit, not ${HOURWARD_UPDATES}")
endif()
# The build number shown beside the version; packaging passes its own (debian/rules: the number
# of releases in debian/changelog), a developer build has none.
set(HOURWARD_BUILD_NUMBER "" CACHE STRING "Build number shown beside the version")

find_package(Qt6 REQUIRED COMPONENTS DBus Test)
find_package(QCoro6 REQUIRED COMPONENTS DBus)

add_library(hourward_updates STATIC
  ${CMAKE_CURRENT_LIST_DIR}/updater.h
  ${CMAKE_CURRENT_LIST_DIR}/update_manager.h
  ${CMAKE_CURRENT_LIST_DIR}/update_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_services.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_timers.h
  ${CMAKE_CURRENT_LIST_DIR}/update_timers.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_preferences.h
  ${CMAKE_CURRENT_LIST_DIR}/update_preferences.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_relaunch.h
  ${CMAKE_CURRENT_LIST_DIR}/update_relaunch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/executable_watch.h
  ${CMAKE_CURRENT_LIST_DIR}/executable_watch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packagekit_transaction.h
  ${CMAKE_CURRENT_LIST_DIR}/packagekit_transaction.cpp
  ${CMAKE_CURRENT_LIST_DIR}/packagekit_updater.h
  ${CMAKE_CURRENT_LIST_DIR}/packagekit_updater.cpp)
set_target_properties(hourward_updates PROPERTIES AUTOMOC ON)
target_include_directories(hourward_updates PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_updates
  PUBLIC hourward_model HourwardCore Qt6::Core Qt6::DBus QCoro6::Core QCoro6::DBus)
target_compile_definitions(hourward_updates PRIVATE
  HOURWARD_VERSION="${PROJECT_VERSION}" HOURWARD_BUILD_NUMBER="${HOURWARD_BUILD_NUMBER}")
if(HOURWARD_UPDATES STREQUAL "packagekit")
  target_compile_definitions(hourward_updates PRIVATE HOURWARD_UPDATES_PACKAGEKIT)
endif()

# A private bus with the PackageKit stand-in daemon, for the tests of the backend and of the
# manager over it.
if(HOURWARD_BUILD_TESTS)
  add_library(hourward_packagekit_standin STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/packagekit_standin.h
    ${CMAKE_CURRENT_LIST_DIR}/tests/support/packagekit_standin.cpp)
  target_include_directories(hourward_packagekit_standin
    PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests/support)
  target_link_libraries(hourward_packagekit_standin PUBLIC Qt6::Core Qt6::DBus)
  target_compile_definitions(hourward_packagekit_standin PRIVATE
    HOURWARD_PACKAGEKIT_STANDIN="${CMAKE_CURRENT_LIST_DIR}/tests/support/packagekit_standin.py")
endif()

# The manager over a real model with stand-in services: a fake updater on manual time, and the
# PackageKit backend over the stand-in for a program replaced on disk.
hourward_add_gtest(NAME update_manager_test
  SOURCES ${PROJECT_SOURCE_DIR}/app/model/tests/model_harness.h
          ${PROJECT_SOURCE_DIR}/app/model/tests/model_harness.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/update_manager_test.cpp
  LIBRARIES hourward_updates hourward_packagekit_standin hourward_model_fakes
            hourward_test_https agendafetch_test_support Qt6::Test
  MAIN qt-core)
if(TARGET update_manager_test)
  set_target_properties(update_manager_test PROPERTIES AUTOMOC ON)
  # What the shared manager of this build must show.
  if(HOURWARD_UPDATES STREQUAL "none")
    set(expects_updater false)
  else()
    set(expects_updater true)
  endif()
  target_compile_definitions(update_manager_test PRIVATE
    HOURWARD_EXPECTED_VERSION="${PROJECT_VERSION}"
    HOURWARD_EXPECTED_BUILD_NUMBER="${HOURWARD_BUILD_NUMBER}"
    HOURWARD_EXPECTS_UPDATER=${expects_updater})
endif()

# The PackageKit backend against the stand-in daemon, and the watch on the program with real
# files.
hourward_add_gtest(NAME packagekit_updater_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/packagekit_updater_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/update_executable_watch_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/update_relaunch_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/update_timers_test.cpp
  LIBRARIES hourward_updates hourward_packagekit_standin Qt6::Test
  MAIN qt-core)
if(TARGET packagekit_updater_test)
  # A real process replacing itself, as the relaunch does.
  add_executable(update_relaunch_probe ${CMAKE_CURRENT_LIST_DIR}/tests/support/update_relaunch_probe.cpp)
  set_target_properties(update_relaunch_probe PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_TEST_OUTPUT_DIR})
  target_link_libraries(update_relaunch_probe PRIVATE hourward_updates)
  target_compile_definitions(packagekit_updater_test PRIVATE
    HOURWARD_RELAUNCH_PROBE="$<TARGET_FILE:update_relaunch_probe>")
  add_dependencies(packagekit_updater_test update_relaunch_probe)
endif()

# What the package build hands CMake: debian/rules must pass a build number.
find_program(HOURWARD_DPKG_PARSECHANGELOG dpkg-parsechangelog)
if(HOURWARD_BUILD_TESTS AND HOURWARD_DPKG_PARSECHANGELOG)
  add_test(NAME Updates.PackageBuildNumber
    COMMAND ${CMAKE_CURRENT_LIST_DIR}/tests/package_build_number.sh ${PROJECT_SOURCE_DIR})
  set_tests_properties(Updates.PackageBuildNumber PROPERTIES TIMEOUT 60)
endif()
