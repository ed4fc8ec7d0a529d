#!/usr/bin/env python3
"""A listener on one loopback address alone that accepts and never answers,
as another program holding a port there would.

  hold_port.py ADDRESS PORT OUT   PORT 0: a port free on the other address;
                                  the port held is written to OUT once it listens
"""
import os
import socket
import sys

address, wanted, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
six = ':' in address
while True:
    s = socket.socket(socket.AF_INET6 if six else socket.AF_INET)
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if six:
        s.setsockopt(socket.IPPROTO_IPV6, socket.IPV6_V6ONLY, 1)
    s.bind((address, wanted))
    port = s.getsockname()[1]
    if wanted == 0:
        other = socket.socket(socket.AF_INET if six else socket.AF_INET6)
        try:
            other.bind(('127.0.0.1' if six else '::1', port))
        except OSError:
            s.close()
            continue
        other.close()
    break
s.listen(16)
with open(out + '.tmp', 'w') as f:
    f.write(str(port))
os.rename(out + '.tmp', out)
held = []
while True:
    conn, _ = s.accept()
    held.append(conn)
