# agendafetch: the helper that reads Fantastical's cache and prints one JSON snapshot. Plain C++,
# no Qt, and nothing of the application linked in (the iCalendar defences it shares with the
# application are their own plain library, hourward_icalendar).
find_package(PkgConfig REQUIRED)
pkg_check_modules(AGENDAFETCH_ICAL REQUIRED IMPORTED_TARGET libical)
pkg_check_modules(AGENDAFETCH_PLIST REQUIRED IMPORTED_TARGET libplist-2.0)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(Threads REQUIRED)

add_library(agendafetch_lib STATIC
  ${CMAKE_CURRENT_LIST_DIR}/cache_meeting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cache_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/command.cpp
  ${CMAKE_CURRENT_LIST_DIR}/failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ical_zones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ics_expander.cpp
  ${CMAKE_CURRENT_LIST_DIR}/json_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/keyed_archive.cpp
  ${CMAKE_CURRENT_LIST_DIR}/library_setup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/links.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting.cpp
  ${CMAKE_CURRENT_LIST_DIR}/meeting_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/property_list_guard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sqlite_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/utf8_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/value.cpp
)
target_include_directories(agendafetch_lib PUBLIC ${PROJECT_SOURCE_DIR})
# Nothing here is Qt: no moc pass.
set_target_properties(agendafetch_lib PROPERTIES AUTOMOC OFF)
target_link_libraries(agendafetch_lib
  PUBLIC nlohmann_json::nlohmann_json Threads::Threads
  PRIVATE agendafetch_lzfse hourward_icalendar PkgConfig::AGENDAFETCH_ICAL PkgConfig::AGENDAFETCH_PLIST
          SQLite::SQLite3 OpenSSL::Crypto)

add_executable(agendafetch ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(agendafetch PRIVATE agendafetch_lib)
set_target_properties(agendafetch PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${HOURWARD_RESOURCE_DIR}/agendafetch
  AUTOMOC OFF)
# Fixed "lib", not CMAKE_INSTALL_LIBDIR: the application looks for the helper at
# ../lib/hourward from its own folder, and a multiarch library folder (lib/x86_64-linux-gnu on
# Debian) would part them.
install(TARGETS agendafetch RUNTIME DESTINATION lib/hourward/agendafetch)

if(HOURWARD_BUILD_TESTS)
  # Builds real caches in temporary folders: keyed archives written with libplist into the two
  # tables, and runs of the built program as a child process.
  add_library(agendafetch_test_support STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/archive_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/cache_fixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/child_process.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/generated_cache.cpp
  )
  target_link_libraries(agendafetch_test_support
    PUBLIC agendafetch_lib
    PRIVATE PkgConfig::AGENDAFETCH_PLIST SQLite::SQLite3)
  set_target_properties(agendafetch_test_support PROPERTIES AUTOMOC OFF)

  hourward_add_gtest(NAME agendafetch_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/cache_reader_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/command_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/ics_expander_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/keyed_archive_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/links_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/meeting_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/ordered_work_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/snapshot_output_test.cpp
    LIBRARIES agendafetch_test_support SQLite::SQLite3)
  target_compile_definitions(agendafetch_tests PRIVATE
    AGENDAFETCH_BINARY="$<TARGET_FILE:agendafetch>"
    AGENDAFETCH_LZFSE_FIXTURES="${HOURWARD_SHARED_FIXTURES}/lzfse")
  add_dependencies(agendafetch_tests agendafetch)
  set_target_properties(agendafetch_tests PROPERTIES AUTOMOC OFF)
endif()

if(HOURWARD_BUILD_TESTS)
  hourward_add_benchmark(NAME agendafetch_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench/agendafetch_bench.cpp
    LIBRARIES agendafetch_test_support)
  target_compile_definitions(agendafetch_bench PRIVATE AGENDAFETCH_BINARY="$<TARGET_FILE:agendafetch>")
  add_dependencies(agendafetch_bench agendafetch)
  set_target_properties(agendafetch_bench PROPERTIES AUTOMOC OFF)
endif()


# Fuzzers (clang, -DHOURWARD_FUZZ=ON; scripts/fuzz-smoke runs them): seeds under fuzz/corpus.
hourward_add_fuzzer(NAME archive_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/archive_fuzz.cpp
  LIBRARIES agendafetch_lib)
hourward_add_fuzzer(NAME expand_ics_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/expand_ics_fuzz.cpp
  LIBRARIES agendafetch_lib)
foreach(fuzzer IN ITEMS archive_fuzz expand_ics_fuzz)
  if(TARGET ${fuzzer})
    set_target_properties(${fuzzer} PROPERTIES AUTOMOC OFF)
  endif()
endforeach()
