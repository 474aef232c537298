# agendafetch: the helper that reads Fantastical's cache and prints one JSON snapshot. Plain C++,
# no Qt, and nothing of the application linked in.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AGENDAFETCH_ICAL REQUIRED IMPORTED_TARGET libical)
pkg_check_modules(AGENDAFETCH_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)

add_library(agendafetch_lib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cache_meeting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ical_zones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ics_expander.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyed_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_list_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlite_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value.cpp
)
target_include_directories(agendafetch_lib PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(agendafetch_lib
  PUBLIC nlohmann_json::nlohmann_json
  PRIVATE agendafetch_lzfse PkgConfig::AGENDAFETCH_ICAL PkgConfig::AGENDAFETCH_PLIST SQLite::SQLite3
          OpenSSL::Crypto)

add_executable(agendafetch ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(agendafetch PRIVATE agendafetch_lib)
set_target_properties(agendafetch PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_RESOURCE_DIR}/agendafetch)
install(TARGETS agendafetch RUNTIME DESTINATION ${CMAKE_INSTALL_LIBDIR}/hourward/agendafetch)
