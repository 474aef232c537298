# The local store's cache of unchanged files and its reads off the calling thread.
if(TARGET calendar_test)
  target_sources(calendar_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tests/calendar_file_cache_test.cpp)
endif()
