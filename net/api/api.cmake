# The server protocol's records, both ways: what the desktop sends and the server decodes, what the
# server answers and the desktop decodes. QtCore only, so both programs link the same code.
add_library(hourward_api STATIC
  ${CMAKE_CURRENT_LIST_DIR}/meeting_record_check.h
  ${CMAKE_CURRENT_LIST_DIR}/meeting_record_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/record_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/record_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_endpoint.h
  ${CMAKE_CURRENT_LIST_DIR}/server_endpoint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_replies.h
  ${CMAKE_CURRENT_LIST_DIR}/server_replies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/server_requests.h
  ${CMAKE_CURRENT_LIST_DIR}/server_requests.cpp)
target_include_directories(hourward_api PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(hourward_api PUBLIC Qt6::Core HourwardCore)

hourward_add_gtest(NAME api_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/server_replies_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/server_requests_test.cpp
  LIBRARIES hourward_api
  MAIN plain)

hourward_add_fuzzer(NAME api_request_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/request_decoding_fuzz.cpp
  LIBRARIES hourward_api)
