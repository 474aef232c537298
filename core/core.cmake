# HourwardCore: the pure scheduling rules (meeting record, link safety and detection, alert policy,
# the phone's push stages and retries,
# selection, the limits of a meeting added by hand, the stored choices and added meetings, the
# agenda's range, the schedule's merge with the server's copy, the server health rule, update
# deferral). QtCore only: no GUI, no files, no network. meeting_host_names.h is plain C++, shared
# with agendafetch.
add_library(HourwardCore STATIC
  ${CMAKE_CURRENT_LIST_DIR}/alert_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/alert_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/canonical_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/link_detector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting_hosts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting_selection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/new_meeting_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/phone_cadence.cpp
  ${CMAKE_CURRENT_LIST_DIR}/schedule_merge.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_health_rule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_schedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_policy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/whole_seconds.cpp
)
target_include_directories(HourwardCore PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(HourwardCore PUBLIC Qt6::Core)

hourward_add_gtest(NAME core_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/alert_policy_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/clock_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/link_detector_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/link_safety_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/meeting_hosts_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/meeting_selection_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/meeting_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/new_meeting_rule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/phone_cadence_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/schedule_merge_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/server_health_rule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/stored_schedule_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/upcoming_range_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/update_policy_test.cpp
  LIBRARIES HourwardCore
  MAIN plain)

hourward_add_benchmark(NAME core_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/core_bench.cpp
  LIBRARIES HourwardCore)

hourward_add_fuzzer(NAME core_link_detector_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/link_detector_fuzz.cpp
  LIBRARIES HourwardCore)
