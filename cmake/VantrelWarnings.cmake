# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# Warnings for every target of the tree, each compiler with its own flags. CI builds
# turn them into errors (VANTREL_WERROR, set by scripts/test); a user's build does
# not, so a newer compiler with new warnings still builds the app.
option(VANTREL_WERROR "Treat compiler warnings as errors" OFF)

if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Not -Wshadow: the QML cache compiler's generated sources shadow by the hundred,
  # and they build inside the application's own target.
  add_compile_options(
    -Wall -Wextra -Wpedantic
    -Wformat=2               # printf-style formats, incl. the qCWarning lines
    -Wcast-qual              # a cast dropping const
    -Wimplicit-fallthrough   # a switch case running into the next
    $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>    # deleting through a base without a virtual destructor
    $<$<COMPILE_LANGUAGE:CXX>:-Woverloaded-virtual>  # an override that hides instead of overriding
  )
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wduplicated-cond -Wlogical-op)
  endif()
  if(VANTREL_WERROR)
    add_compile_options(-Werror)
  endif()
elseif(MSVC)
  # The agent core and the development console hold Chinese strings in UTF-8
  # sources and do not link Qt, whose targets would set /utf-8 for them.
  add_compile_options(/W4 /utf-8 /permissive-)
  if(VANTREL_WERROR)
    add_compile_options(/WX)
  endif()
endif()
