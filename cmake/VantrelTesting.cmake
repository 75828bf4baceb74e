# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# Every test executable is registered the same way: the target and the CTest entry
# share one name, tst_<unit>, built from tst_<unit>.cpp beside the calling list file,
# run headless with the built libraries on its search path.
#
#   vantrel_add_test(tst_<unit> [SOURCES more.cpp ...] [LIBRARIES lib ...]
#                    [ENVIRONMENT VAR=value ...] [TIMEOUT seconds])
function(vantrel_add_test name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "TIMEOUT" "SOURCES;LIBRARIES;ENVIRONMENT")
  if(NOT name MATCHES "^tst_[a-z0-9_]+$")
    message(FATAL_ERROR "test names follow tst_<unit>: ${name}")
  endif()
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 120)
  endif()
  add_executable(${name} ${name}.cpp ${arg_SOURCES})
  target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
  set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
  add_test(NAME ${name} COMMAND ${name})
  set(environment "QT_QPA_PLATFORM=offscreen" ${arg_ENVIRONMENT})
  if(VANTREL_SANITIZE)
    # The sanitizer's dlopen interceptor becomes the loader's caller, so a library's
    # run path no longer applies; the search path stands in for it.
    list(APPEND environment "LD_LIBRARY_PATH=${CMAKE_BINARY_DIR}/lib")
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/fixtures/threads_settled_at_exit.cpp)
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${arg_TIMEOUT})
endfunction()

# A fuzz target is one file, tst_fuzz_<unit>.cpp, that defines LLVMFuzzerInitialize and
# LLVMFuzzerTestOneInput. The normal and the sanitizer builds make it a test like any
# other, which replays every file of its committed corpus, tests/fuzz/corpus/<unit>/;
# a build with VANTREL_FUZZ (clang, scripts/fuzz) makes the same file a libFuzzer
# executable instead, listed under the vantrel_fuzz_targets target.
#
#   vantrel_add_fuzz_target(tst_fuzz_<unit> [LIBRARIES lib ...])
function(vantrel_add_fuzz_target name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  if(NOT name MATCHES "^tst_fuzz_[a-z0-9_]+$")
    message(FATAL_ERROR "fuzz targets follow tst_fuzz_<unit>: ${name}")
  endif()
  string(REGEX REPLACE "^tst_fuzz_" "" unit "${name}")
  if(VANTREL_FUZZ)
    add_executable(${name} ${name}.cpp)
    target_link_libraries(${name} PRIVATE ${arg_LIBRARIES})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES BUILD_RPATH "${CMAKE_BINARY_DIR}/lib")
    if(NOT TARGET vantrel_fuzz_targets)
      add_custom_target(vantrel_fuzz_targets)
    endif()
    add_dependencies(vantrel_fuzz_targets ${name})
  else()
    vantrel_add_test(${name} SOURCES ${PROJECT_SOURCE_DIR}/tests/fuzz/replay_corpus.cpp LIBRARIES ${arg_LIBRARIES})
    target_compile_definitions(${name} PRIVATE VANTREL_FUZZ_CORPUS="${PROJECT_SOURCE_DIR}/tests/fuzz/corpus/${unit}")
  endif()
endfunction()
