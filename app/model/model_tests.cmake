# More of the model's tests, each file on one concern: alerts under real timing (displays that
# take no panel, refreshes and keyring calls that take long), connecting the sources, and what a
# refresh that found nothing new leaves alone.
if(TARGET model_test)
  target_sources(model_test PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_on_time_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_connect_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/model_steady_refresh_test.cpp)
endif()
