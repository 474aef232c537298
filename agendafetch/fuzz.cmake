# fuzz_smoke: builds every fuzzer of the tree in a clang configuration of its own (scripts/fuzz-smoke)
# and runs each briefly. Sanitizers are the fuzzers' own, so the sanitizer build leaves it out.
if(HOURWARD_BUILD_TESTS AND NOT HOURWARD_FUZZ)
  find_program(HOURWARD_CLANGXX NAMES clang++)
  if(HOURWARD_CLANGXX)
    add_test(NAME fuzz_smoke
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-smoke ${CMAKE_BINARY_DIR}/fuzz-smoke)
    set_tests_properties(fuzz_smoke PROPERTIES LABELS nosanitize TIMEOUT 3600)
  endif()
endif()
