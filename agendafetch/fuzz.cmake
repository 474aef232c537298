# In a fuzzing configuration, `hourward_fuzzers` builds every libFuzzer target of the tree (the
# executables hourward_add_fuzzer puts in fuzz/), so scripts/fuzz-smoke builds only those and
# what they link, wherever they are defined.
if(HOURWARD_FUZZ)
  function(hourward_collect_fuzzers)
    set(fuzzers "")
    set(folders ${CMAKE_SOURCE_DIR})
    while(folders)
      list(POP_FRONT folders folder)
      get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
      list(APPEND folders ${subfolders})
      get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
      foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(type STREQUAL "EXECUTABLE")
          get_target_property(output ${target} RUNTIME_OUTPUT_DIRECTORY)
          if(output STREQUAL "${CMAKE_BINARY_DIR}/fuzz")
            list(APPEND fuzzers ${target})
          endif()
        endif()
      endforeach()
    endwhile()
    add_custom_target(hourward_fuzzers)
    if(fuzzers)
      add_dependencies(hourward_fuzzers ${fuzzers})
    endif()
  endfunction()
  # Once every folder has defined its targets.
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL hourward_collect_fuzzers)
endif()

# fuzz_smoke: builds the fuzzers in a clang configuration of its own (scripts/fuzz-smoke) and runs
# each briefly. The fuzzers carry their own sanitizers, so the sanitizer build leaves it out.
if(HOURWARD_BUILD_TESTS AND NOT HOURWARD_FUZZ)
  find_program(HOURWARD_CLANGXX NAMES clang++)
  if(HOURWARD_CLANGXX)
    add_test(NAME fuzz_smoke
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/fuzz-smoke ${CMAKE_BINARY_DIR}/fuzz-smoke)
    set_tests_properties(fuzz_smoke PROPERTIES LABELS nosanitize TIMEOUT 3600)
  endif()
endif()
