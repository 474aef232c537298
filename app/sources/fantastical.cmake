# The Fantastical bridge: the folder grant, and one run of the calendar cache reader program per
# read with its time and size limits. QtCore and QCoro only; the desktop folder dialog is a target
# of its own so nothing else here needs widgets.
add_library(hourward_fantastical STATIC
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_access.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_access.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_helper_run.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_helper_run.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_read_error.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_read_error.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_read_failure.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_read_reuse.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_read_reuse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_snapshot.h
  ${CMAKE_CURRENT_LIST_DIR}/fantastical_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/folder_chooser.h
  ${CMAKE_CURRENT_LIST_DIR}/source_texts.h)
target_include_directories(hourward_fantastical PUBLIC ${PROJECT_SOURCE_DIR})
# hourward_calendar for its FileStamp, which tells an unchanged cache.
target_link_libraries(hourward_fantastical PUBLIC Qt6::Core QCoro6::Core hourward_platform HourwardCore
  hourward_calendar)

hourward_add_gtest(NAME fantastical_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fantastical_access_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/fantastical_reader_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/fantastical_read_reuse_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/fantastical_snapshot_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/support/read_error.h
  LIBRARIES hourward_fantastical hourward_test_waits hourward_test_home
  MAIN qt-core)

# The shipped reader program on cache files written with the helper's own cache writer; built with
# the test so it is never stale.
if(TARGET agendafetch)
  hourward_add_gtest(NAME fantastical_agendafetch_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fantastical_agendafetch_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/tests/support/read_error.h
    LIBRARIES hourward_fantastical hourward_test_waits agendafetch_test_support
    MAIN qt-core)
  if(TARGET fantastical_agendafetch_test)
    add_dependencies(fantastical_agendafetch_test agendafetch)
  endif()
endif()

if(TARGET agendafetch_test_support)
  hourward_add_benchmark(NAME fantastical_refresh_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/fantastical_refresh_bench.cpp
    LIBRARIES hourward_fantastical agendafetch_test_support GTest::gtest)
  add_dependencies(fantastical_refresh_bench agendafetch)
endif()
