# hourward_icalendar: the defences around libical that the helper and the application share
# (owning handles, the nesting check before parsing, the cost of a recurrence rule, the parser's
# notes on properties it dropped). Plain C++ on libical and the standard library: no Qt, so the
# helper may link it and still link nothing of the application.
find_package(PkgConfig REQUIRED)
pkg_check_modules(HOURWARD_ICAL REQUIRED IMPORTED_TARGET GLOBAL libical)

add_library(hourward_icalendar STATIC
  ${CMAKE_CURRENT_LIST_DIR}/component_nesting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/document.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ical_handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/recurrence_expansion.cpp
  ${CMAKE_CURRENT_LIST_DIR}/removed_properties.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rule_cost.cpp
)
target_include_directories(hourward_icalendar PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_icalendar PUBLIC PkgConfig::HOURWARD_ICAL)
# Nothing here is Qt: no code generators.
set_target_properties(hourward_icalendar PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

hourward_add_gtest(NAME icalendar_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/component_nesting_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/document_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/recurrence_expansion_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/removed_properties_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/rule_cost_test.cpp
  LIBRARIES hourward_icalendar)
if(TARGET icalendar_tests)
  set_target_properties(icalendar_tests PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
endif()
