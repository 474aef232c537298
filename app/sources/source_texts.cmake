# The calendar sources' text table, pinned word for word where it differs from what a Mac would
# say.
hourward_add_gtest(NAME source_texts_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/source_texts_test.cpp
  LIBRARIES hourward_fantastical)
