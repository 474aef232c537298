# The Evolution data server as a calendar source (libecal, on a thread of its own), KDE's Akonadi
# through the KDE calendars helper, and the reader that combines them with the local store of
# iCalendar files.
pkg_check_modules(LIBECAL REQUIRED IMPORTED_TARGET libecal-2.0)
target_sources(hourward_calendar PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/eds_component.h
  ${CMAKE_CURRENT_LIST_DIR}/eds_component.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eds_session.h
  ${CMAKE_CURRENT_LIST_DIR}/eds_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/eds_calendar_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/eds_calendar_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_snapshot.h
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_snapshot.cpp
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_helper.h
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_helper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_calendar_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/akonadi_calendar_reader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/desktop_calendar_reader.h
  ${CMAKE_CURRENT_LIST_DIR}/desktop_calendar_reader.cpp)
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(hourward_calendar PRIVATE PkgConfig::LIBECAL Qt6::DBus)
