#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 Vantrel contributors
# SPDX-License-Identifier: Apache-2.0
"""Starts kwalletd5 the way pam_kwallet does at a Plasma login: the key derived
from the password arrives on a pipe, the session's environment on a socket.
Prints the daemon's process id; the wallet is created when it does not exist."""
import hashlib
import os
import socket
import subprocess
import sys

password = sys.stdin.buffer.read().rstrip(b"\n")
folder = os.path.join(os.environ["XDG_DATA_HOME"], "kwalletd")
os.makedirs(folder, exist_ok=True)
salt_file = os.path.join(folder, "kdewallet.salt")
if not os.path.exists(salt_file):
    with open(salt_file, "wb") as salt:
        salt.write(os.urandom(56))
with open(salt_file, "rb") as salt:
    # pam_kwallet's derivation: PBKDF2-SHA512, 50000 rounds, 56 bytes.
    key = hashlib.pbkdf2_hmac("sha512", password, salt.read(), 50000, 56)
read_end, write_end = os.pipe()
os.write(write_end, key)
os.close(write_end)
listener = socket.socket(socket.AF_UNIX)
listener.bind("\0vantrel-kwallet-" + os.urandom(8).hex())
listener.listen(1)
with open(sys.argv[1], "ab") as log:
    daemon = subprocess.Popen(
        ["kwalletd5", "--pam-login", str(read_end), str(listener.fileno())],
        pass_fds=(read_end, listener.fileno()), env=dict(os.environ, PAM_KWALLET5_LOGIN="1"),
        stdin=subprocess.DEVNULL, stdout=log, stderr=log)
# The environment it would be handed is the one it inherited: an empty one ends
# the handshake.
with socket.socket(socket.AF_UNIX) as client:
    client.connect(listener.getsockname())
os.close(read_end)
print(daemon.pid)
