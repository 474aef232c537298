# A run allocates and frees millions of small blocks (property-list and iCalendar trees, SQLite
# rows), mostly inside libplist, libical and SQLite; with mimalloc in place of glibc's allocator a
# run of the benchmark's 20,000-item cache took about 40% less CPU time, on top of the program's
# own savings. Linked into the program only, whose allocations it then serves throughout, and not
# into sanitizer builds, whose own allocator has to see every block. Without the package
# (libmimalloc-dev) the program keeps the system allocator.
if(NOT HOURWARD_SANITIZE)
  find_package(mimalloc 2 QUIET)
  if(mimalloc_FOUND)
    target_link_libraries(agendafetch PRIVATE mimalloc)
  else()
    message(STATUS "agendafetch: mimalloc not found, the helper uses the system allocator")
  endif()
endif()
