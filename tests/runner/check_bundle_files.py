#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# The macOS bundle's property list and entitlements, as the build fills them in:
# both must parse, and hold what the bundle and the sandbox need.
import plistlib
import sys

info_path, entitlements_path, version, app_id = sys.argv[1:5]
failures = []

with open(info_path, "rb") as f:
    info = plistlib.load(f)
expected = {
    "CFBundleExecutable": "vantrel",
    "CFBundleIdentifier": app_id,
    "CFBundleName": "Vantrel",
    "CFBundlePackageType": "APPL",
    "CFBundleShortVersionString": version,
    "CFBundleVersion": version,
    "NSPrincipalClass": "NSApplication",
    "NSHighResolutionCapable": True,
}
for key, value in expected.items():
    if info.get(key) != value:
        failures.append(f"Info.plist: {key} is {info.get(key)!r}, expected {value!r}")
for key, value in info.items():
    if isinstance(value, str) and "${" in value:
        failures.append(f"Info.plist: {key} was not filled in: {value}")

with open(entitlements_path, "rb") as f:
    entitlements = plistlib.load(f)
required = [
    "com.apple.security.app-sandbox",
    "com.apple.security.network.client",
    "com.apple.security.network.server",
]
for key in required:
    if entitlements.get(key) is not True:
        failures.append(f"entitlements: {key} is {entitlements.get(key)!r}, expected true")
for key in entitlements:
    if key not in required:
        failures.append(f"entitlements: unexpected {key}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
