"""A session bus that misbehaves, for the bus tests.

fake_bus.py WHERE MODE [SECONDS [TARGET]]

WHERE is "unix:PATH" or "tcp" (a free port on 127.0.0.1). Once it listens, WHERE's ready file
(PATH.ready, or the file named by FAKE_BUS_READY for tcp) holds the address a client would use,
and every connection it takes adds a line to the file named by FAKE_BUS_LOG. MODE:
  silent            takes every connection and never says a word (a stopped or hung daemon)
  auth-only         answers the authentication's first line, then never a word
  closes SECONDS    closes each connection SECONDS after it came, without a word
  delay SECONDS BUS passes each connection on to the real bus at the unix socket BUS, holding
                    back the bus's first answer for SECONDS (a slow daemon)
  once BUS          passes the first connection on to the real bus at BUS, and never says a
                    word on any later one (a daemon that hangs right after a client's look)
"""
import os
import socket
import sys
import threading
import time

where, mode = sys.argv[1], sys.argv[2]
seconds = float(sys.argv[3]) if len(sys.argv) > 3 and mode != "once" else 0.0
target = sys.argv[4] if len(sys.argv) > 4 else ""
held = []
taken = []


def log_connection():
    with open(os.environ["FAKE_BUS_LOG"], "a", encoding="ascii") as log:
        log.write("connected\n")


def pump(source, sink, hold):
    first = True
    try:
        while True:
            data = source.recv(65536)
            if not data:
                break
            if first and hold:
                time.sleep(seconds)
            first = False
            sink.sendall(data)
    except OSError:
        pass
    for s in (source, sink):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client):
    held.append(client)
    taken.append(client)
    if mode == "once" and len(taken) == 1:
        bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        bus.connect(sys.argv[3])
        threading.Thread(target=pump, args=(client, bus, False), daemon=True).start()
        pump(bus, client, False)
    elif mode == "auth-only":
        heard = b""
        while b"\r\n" not in heard:
            data = client.recv(4096)
            if not data:
                return
            heard += data
        client.sendall(b"OK 0123456789abcdef0123456789abcdef\r\n")
    elif mode == "closes":
        time.sleep(seconds)
        client.close()
    elif mode == "delay":
        bus = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        bus.connect(target)
        threading.Thread(target=pump, args=(client, bus, False), daemon=True).start()
        pump(bus, client, True)


if where.startswith("unix:"):
    path = where[len("unix:"):]
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    address, ready = "unix:path=" + path, path + ".ready"
else:
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.bind(("127.0.0.1", 0))
    address = "tcp:host=127.0.0.1,port=%d" % server.getsockname()[1]
    ready = os.environ["FAKE_BUS_READY"]
server.listen(64)
with open(ready + ".new", "w", encoding="ascii") as out:
    out.write(address + "\n")
os.rename(ready + ".new", ready)
while True:
    connection = server.accept()[0]
    log_connection()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
