#!/usr/bin/python3
"""A second start that misbehaves: sends a hand-off to the running instance's socket, waits
until a file exists (the test creates it once the instance's message box is open), then
goes away without reading the answer.

usage: fake_sender.py SOCKET GO_FILE PATH...
"""
import os
import socket
import struct
import sys
import time

sock_path, go_file, paths = sys.argv[1], sys.argv[2], sys.argv[3:]
payload = b"".join(struct.pack(">I", len(p)) + p for p in (os.fsencode(p) for p in paths))
s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
s.connect(sock_path)
s.sendall(b"RZH1" + struct.pack(">I", len(payload)) + payload)
deadline = time.time() + 60
while not os.path.exists(go_file) and time.time() < deadline:
    time.sleep(0.05)
s.close()
