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
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${arg_TIMEOUT})
endfunction()
