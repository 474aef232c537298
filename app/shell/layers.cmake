# No folder reaches into one it may not use, and no headers include each other in a ring; and the
# check itself, on small trees made to break each rule.
if(HOURWARD_BUILD_TESTS)
  add_test(NAME Layers COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-layers ${PROJECT_SOURCE_DIR})
  add_test(NAME Layers.Rules COMMAND ${PROJECT_SOURCE_DIR}/scripts/tests/check_layers_test.py)
  set_tests_properties(Layers Layers.Rules PROPERTIES TIMEOUT 60)
endif()
