#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package of this build, then checks what a user installs:
# its control data, its files unpacked into a scratch root, that the launcher
# finds the app library and the app library its agent core there, and that
# lintian reports no error.
#   check_deb_package.sh <build folder> <package file name>
set -euo pipefail
build=$1
name=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
deb="$work/out/$name"
[ -f "$deb" ] || fail "no $name in $(ls "$work/out")"

[ "$(dpkg-deb -f "$deb" Package)" = vantrel ] || fail "package name"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# From the linked libraries (the launcher, the app with the logo painter's
# libseccomp, the agent core with libcurl), then the QML modules the views import
# at run time.
for dep in libqt6core6 libqt6gui6 libqt6quick6 libqt6network6 libqt6dbus6 libqcoro6network0 libcurl4 libc6 libseccomp2 \
           qml6-module-qtquick-controls qml6-module-qtquick-layouts qt6-qpa-plugins qt6-wayland; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep"
done

root="$work/root"
dpkg-deb -x "$deb" "$root"
private=$(dirname "$(find "$root/usr/lib" -name libvantrel_app.so -print -quit)")
[ "$(basename "$private")" = vantrel ] || fail "the app library is not in a private folder: $private"
[ -f "$private/libvantrel.so" ] || fail "the agent core is not beside the app library"
# The app starts the logo painter from its own library's folder.
[ -x "$private/vantrel-logo-painter" ] || fail "the logo painter is not beside the app library"
for f in usr/bin/vantrel \
         usr/share/applications/com.vantrel.Vantrel.desktop usr/share/metainfo/com.vantrel.Vantrel.metainfo.xml \
         usr/share/icons/hicolor/scalable/apps/com.vantrel.Vantrel.svg \
         usr/share/icons/hicolor/48x48/apps/com.vantrel.Vantrel.png \
         usr/share/icons/hicolor/256x256/apps/com.vantrel.Vantrel.png \
         usr/share/doc/vantrel/copyright usr/share/doc/vantrel/changelog.gz; do
  compgen -G "$root/$f" >/dev/null || fail "missing $f"
done

# The launcher resolves the app library inside the installed tree, never in the
# build folder; the app library opens the agent core from its own folder.
found=$(ldd "$root/usr/bin/vantrel" | sed -n 's/^\s*libvantrel_app.so => \(\S*\) .*/\1/p')
[ -n "$found" ] && [ "$(realpath "$found")" = "$(realpath "$private/libvantrel_app.so")" ] \
  || fail "the launcher finds its app library at '$found', not in the installed tree"
readelf -d "$private/libvantrel_app.so" | grep -Eq 'R(UN)?PATH.*\[\$ORIGIN\]' \
  || fail "the app library does not search its own folder"
if readelf -d "$root/usr/bin/vantrel" "$private"/*.so | grep -q "$build"; then
  fail "an installed file still points into the build folder"
fi
[ -x "$root/usr/bin/vantrel" ] || fail "the launcher is not executable"

desktop-file-validate "$root/usr/share/applications/com.vantrel.Vantrel.desktop"
appstreamcli validate --no-net "$root/usr/share/metainfo/com.vantrel.Vantrel.metainfo.xml"

lintian --fail-on error --no-tag-display-limit "$deb" || fail "lintian"
echo "package $name: ok"
