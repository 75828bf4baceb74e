# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0

# `cpack` in the build folder makes the Debian package of what `cmake --install`
# lays out. Its file name is the one the update check offers for download.
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR "Vantrel contributors")
set(CPACK_PACKAGE_CONTACT "${VANTREL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop client that makes this computer a Vantrel network node")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VANTREL_HOMEPAGE_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The summary is the synopsis line; this is the text below it.
set(CPACK_PACKAGE_DESCRIPTION "Sign in with a Vantrel console account; the app fetches this machine's agent
token, keeps it in the system keyring and runs the agent inside its own
process, showing whether it is stopped, connecting or connected.")
# Libraries come from what the binaries link; the QML modules, the platform
# plugins and a Secret Service are loaded at run time, so they are named here (the
# save dialog's own Qt Quick form, used where the desktop has no native one, lists
# folders with Qt Labs' folder model). Without Qt's Wayland plugin a Wayland
# session runs the app through XWayland, blurred at fractional scales, or not at
# all where XWayland is absent.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "qml6-module-qt-labs-folderlistmodel, qml6-module-qtqml-workerscript, qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-dialogs, qml6-module-qtquick-layouts, qml6-module-qtquick-templates, qml6-module-qtquick-window, qt6-qpa-plugins, qt6-wayland, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | kwalletmanager, fonts-noto-cjk")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

# Debian's name for the machine in the control data, the usual one in the file name.
execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_arch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(NOT deb_arch)
  set(deb_arch amd64)
endif()
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${deb_arch})
if(deb_arch STREQUAL "amd64")
  set(file_arch x86_64)
else()
  set(file_arch ${deb_arch})
endif()
set(CPACK_DEBIAN_FILE_NAME "vantrel-linux-${file_arch}.deb")

include(CPack)
