#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
# The macOS bundle's property list, entitlements and icon set, as the build makes
# them: each must parse, and hold what the bundle, the sandbox and Finder need.
import plistlib
import struct
import sys

info_path, entitlements_path, version, app_id, icns_path = sys.argv[1:6]
failures = []

# Every image Finder and the Dock pick from, as type -> pixel size.
ICNS_IMAGES = {
    b"icp4": 16, b"icp5": 32, b"ic11": 32, b"ic12": 64, b"ic07": 128,
    b"ic13": 256, b"ic08": 256, b"ic14": 512, b"ic09": 512, b"ic10": 1024,
}
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def icns_failures(data):
    if data[:4] != b"icns" or struct.unpack(">I", data[4:8])[0] != len(data):
        return ["icns: not an icon set, or its length is not the file's"]
    found, errors, offset = {}, [], 8
    while offset < len(data):
        if offset + 8 > len(data):
            return errors + [f"icns: truncated entry header at {offset}"]
        kind, length = data[offset:offset + 4], struct.unpack(">I", data[offset + 4:offset + 8])[0]
        if length < 8 or offset + length > len(data):
            return errors + [f"icns: entry {kind!r} runs past the file"]
        image = data[offset + 8:offset + length]
        if not image.startswith(PNG_SIGNATURE) or image[12:16] != b"IHDR":
            errors.append(f"icns: entry {kind!r} is not a PNG")
        else:
            found[kind] = struct.unpack(">II", image[16:24])
        offset += length
    for kind, pixels in ICNS_IMAGES.items():
        if found.get(kind) != (pixels, pixels):
            errors.append(f"icns: {kind.decode()} is {found.get(kind)}, expected {pixels}x{pixels}")
    return errors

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
    "CFBundleIconFile": "vantrel.icns",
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

with open(icns_path, "rb") as f:
    failures += icns_failures(f.read())

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
