# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# The last two steps of `cmake --install` on macOS, after every file of the bundle
# is in place (included from src/runner, below the bundle's install rules):
#   1. macdeployqt copies Qt's frameworks, plug-ins and the QML modules the views
#      import into the bundle, along with every other library from outside the
#      system (QCoro, QtKeychain, a Homebrew OpenSSL), and points their load
#      commands inside the bundle;
#   2. codesign signs it, last, since every change to a binary breaks its
#      signature: macdeployqt signs the nested code from the inside out, then the
#      bundle itself is signed again with the sandbox entitlements and the
#      hardened runtime.
# With no identity the bundle is signed ad hoc, which runs on this Mac only.
#
# Expects VANTREL_BUNDLE and VANTREL_BUNDLE_FRAMEWORKS (relative to the prefix).

set(VANTREL_CODESIGN_IDENTITY "" CACHE STRING "macOS signing identity (empty: signed ad hoc, for this Mac only)")
find_program(VANTREL_MACDEPLOYQT macdeployqt
  HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}" "${Qt6_DIR}/../../../bin"
  REQUIRED)

set(identity "${VANTREL_CODESIGN_IDENTITY}")
set(timestamp --timestamp)
set(deploy_timestamp -timestamp)
if(NOT identity)
  set(identity -)
  # Apple's time-stamp service counter-signs for a real identity only.
  set(timestamp --timestamp=none)
  set(deploy_timestamp)
endif()
set(entitlements ${PROJECT_SOURCE_DIR}/src/runner/vantrel.entitlements)
# The app library and the agent core are not linked by the launcher's own load
# commands alone (the agent core not at all): each is named, so that what it
# needs is deployed too.
set(deployed_libraries "\"-executable=\${bundle}/Contents/Frameworks/$<TARGET_FILE_NAME:vantrel_app>\"")
if(TARGET vantrel)
  string(APPEND deployed_libraries " \"-executable=\${bundle}/Contents/Frameworks/$<TARGET_FILE_NAME:vantrel>\"")
endif()

install(CODE "
  set(bundle \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VANTREL_BUNDLE}\")
  message(STATUS \"Deploying Qt into \${bundle}\")
  execute_process(
    COMMAND \"${VANTREL_MACDEPLOYQT}\" \"\${bundle}\"
            \"-qmldir=${PROJECT_SOURCE_DIR}/src\"
            ${deployed_libraries}
            -always-overwrite -hardened-runtime ${deploy_timestamp} \"-codesign=${identity}\"
    COMMAND_ERROR_IS_FATAL ANY)
  message(STATUS \"Signing \${bundle} with the sandbox entitlements\")
  execute_process(
    COMMAND codesign --force --options runtime ${timestamp}
            --entitlements \"${entitlements}\" --sign \"${identity}\" \"\${bundle}\"
    COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND codesign --verify --strict --verbose=2 \"\${bundle}\" COMMAND_ERROR_IS_FATAL ANY)
")
