# The LZFSE decoder of the cache reader: calendar items are stored compressed.
add_library(agendafetch_lzfse STATIC
  ${CMAKE_CURRENT_LIST_DIR}/lzfse.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzfse_fse_block.cpp
  ${CMAKE_CURRENT_LIST_DIR}/lzfse_lzvn_block.cpp
)
target_include_directories(agendafetch_lzfse PUBLIC ${PROJECT_SOURCE_DIR})
# Plain C++: nothing here for Qt's code generators.
set_target_properties(agendafetch_lzfse PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)

# Decoded streams are checked against the reference vectors shared beside the repository.
set(AGENDAFETCH_LZFSE_FIXTURES ${HOURWARD_SHARED_FIXTURES}/lzfse)

hourward_add_fuzzer(NAME lzfse_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/lzfse_fuzz.cpp
  LIBRARIES agendafetch_lzfse)

if(HOURWARD_BUILD_TESTS)
  find_package(OpenSSL REQUIRED COMPONENTS Crypto)

  hourward_add_gtest(NAME lzfse_tests
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/tests/lzfse_vectors_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/lzfse_corruption_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/lzfse_handmade_test.cpp
      ${CMAKE_CURRENT_LIST_DIR}/tests/lzfse_test_support.cpp
    LIBRARIES agendafetch_lzfse OpenSSL::Crypto)
  target_compile_definitions(lzfse_tests PRIVATE
    LZFSE_FIXTURES_DIR="${AGENDAFETCH_LZFSE_FIXTURES}")

  hourward_add_benchmark(NAME lzfse_bench
    SOURCES
      ${CMAKE_CURRENT_LIST_DIR}/bench/lzfse_bench.cpp
      ${CMAKE_CURRENT_LIST_DIR}/bench/lzfse_bench_allocations.cpp
    LIBRARIES agendafetch_lzfse)
  target_compile_definitions(lzfse_bench PRIVATE
    LZFSE_FIXTURES_DIR="${AGENDAFETCH_LZFSE_FIXTURES}")

  # Prints a stored item's decoded text: for looking into a cache by hand.
  add_executable(lzfse_cat ${CMAKE_CURRENT_LIST_DIR}/tools/lzfse_cat.cpp)
  set_target_properties(lzfse_cat PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
  target_link_libraries(lzfse_cat PRIVATE agendafetch_lzfse)
endif()
