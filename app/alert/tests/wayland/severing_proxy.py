#!/usr/bin/python3
"""A Wayland socket that forwards every connection to the compositor's and can cut them all, as a
compositor restart or a broken socket would, while it goes on taking new ones:

    severing_proxy.py LISTEN_PATH COMPOSITOR_PATH

Messages go through unchanged, with the file descriptors they carry (shared memory, keymaps),
each direction of each connection on a thread of its own. It prints "listening" once the socket
is there and "accepted" for each connection; SIGUSR1 cuts every connection made so far, and it
prints "cut" then.
"""
import os
import signal
import socket
import sys
import threading

listen_path, compositor_path = sys.argv[1], sys.argv[2]
MAX_FDS = 28  # libwayland's own limit per message
lock = threading.Lock()
connections = []


def forward(source, target):
    try:
        while True:
            data, fds, _, _ = socket.recv_fds(source, 65536, MAX_FDS)
            if not data:
                break
            socket.send_fds(target, [data], fds)
            for fd in fds:
                os.close(fd)
    except OSError:
        pass
    for sock in (source, target):
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def cut(*_):
    with lock:
        ends = [sock for pair in connections for sock in pair]
        connections.clear()
    for sock in ends:
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
    print("cut", flush=True)


signal.signal(signal.SIGUSR1, cut)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(listen_path)
server.listen(8)
print("listening", flush=True)
while True:
    client, _ = server.accept()
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(compositor_path)
    with lock:
        connections.append((client, upstream))
    print("accepted", flush=True)
    for source, target in ((client, upstream), (upstream, client)):
        threading.Thread(target=forward, args=(source, target), daemon=True).start()
