# The KDE calendars helper (helpers/akonadi), a Qt 5/KF5 program: KF5's CMake packages cannot be
# found beside Qt 6, so it is a project of its own, built here as an external project into the
# install-tree mirror (lib/hourward/hourward-akonadi) and installed from there. Without KF5's
# Akonadi development files it is left out, and Hourward reads Akonadi on no desktop.
find_file(HOURWARD_KF5_AKONADI_CONFIG KF5AkonadiConfig.cmake
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake/KF5Akonadi /usr/lib/cmake/KF5Akonadi
  NO_DEFAULT_PATH)
if(NOT HOURWARD_KF5_AKONADI_CONFIG)
  message(STATUS "KF5 Akonadi not found: the KDE calendars helper is not built")
  return()
endif()
include(ExternalProject)
set(HOURWARD_AKONADI_HELPER ${HOURWARD_RESOURCE_DIR}/hourward-akonadi)
ExternalProject_Add(hourward_akonadi_helper
  SOURCE_DIR ${PROJECT_SOURCE_DIR}/helpers/akonadi
  BINARY_DIR ${CMAKE_BINARY_DIR}/helpers/akonadi
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
             -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
             -DCMAKE_RUNTIME_OUTPUT_DIRECTORY=${HOURWARD_RESOURCE_DIR}
             -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${HOURWARD_AKONADI_HELPER})
install(PROGRAMS ${HOURWARD_AKONADI_HELPER} DESTINATION lib/hourward)
