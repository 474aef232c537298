# No folder reaches into one above it, and no headers include each other in a ring.
if(HOURWARD_BUILD_TESTS)
  add_test(NAME Layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR})
  set_tests_properties(Layers PROPERTIES TIMEOUT 60)
endif()
