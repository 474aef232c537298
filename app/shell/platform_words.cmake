# No text a user reads may speak of the Mac platform: the program's string literals, its views, its
# menu entry, the docs and the README.
if(HOURWARD_BUILD_TESTS)
  add_test(NAME PlatformWords
    COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-platform-words ${PROJECT_SOURCE_DIR})
  set_tests_properties(PlatformWords PROPERTIES TIMEOUT 60)
endif()
