#!/usr/bin/python3
"""A relay between a test's CUPS clients and the test cupsd that stalls document submissions.

Usage: stalling_proxy.py LISTEN_SOCKET UPSTREAM_SOCKET LOGFILE [MARKER hang-up]
Relays every connection made to LISTEN_SOCKET to UPSTREAM_SOCKET. Once a client has sent a
document on a connection (its request names application/pdf), nothing more is read from that
client, as from a print server that has stopped taking data, and of the read that named it only what
came up to that name goes on; "stalled" is logged then, and "client gone" when the client has closed
its end, after which the server's end is closed too. The job ids
in the server's answers are logged as "job N". Prints "ready" once listening; serves until killed.
MARKER names another document format than application/pdf. With hang-up, the document is read to
the end of its request but not passed on, and the connection is closed without an answer, as by a
print server that dies once it has the document; "hung up" is logged then.
"""
import os
import re
import select
import socket
import struct
import sys
import threading

listen_path, upstream_path, logfile = sys.argv[1], sys.argv[2], sys.argv[3]
marker = sys.argv[4].encode() if len(sys.argv) > 4 else b"application/pdf"
hang_up = len(sys.argv) > 5 and sys.argv[5] == "hang-up"
CHUNKED_END = b"0\r\n\r\n"
log_lock = threading.Lock()
JOB_ID = re.compile(rb"job-id\x00\x04(....)", re.S)


def log(text):
    with log_lock, open(logfile, "a") as f:
        f.write(text + "\n")


def relay_answers(upstream, client):
    seen = b""
    try:
        while True:
            data = upstream.recv(65536)
            if not data:
                break
            seen += data
            for match in JOB_ID.finditer(seen):
                log("job %d" % struct.unpack(">i", match.group(1))[0])
            seen = seen[-11:]  # an id split between reads is found with the next one
            client.sendall(data)
    except OSError:
        pass
    finally:
        try:
            client.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def serve(client):
    upstream = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    upstream.connect(upstream_path)
    threading.Thread(target=relay_answers, args=(upstream, client), daemon=True).start()
    tail = b""  # the end of what went before, for a marker split between reads
    try:
        while True:
            data = client.recv(65536)
            if not data:
                break
            seen = tail + data
            at = seen.find(marker)
            if at < 0:
                upstream.sendall(data)
                tail = seen[-(len(marker) - 1):]
                continue
            # Under load one read can bring the request and the whole document behind it: only
            # what comes up to the marker goes on, so the server never gets the document.
            upstream.sendall(data[:max(0, at + len(marker) - len(tail))])
            if hang_up:
                # The request's body is chunked: it ends with an empty chunk.
                rest = seen[at:]
                while not rest.endswith(CHUNKED_END):
                    more = client.recv(65536)
                    if not more:
                        break
                    rest = rest[-len(CHUNKED_END):] + more
                log("hung up")
                break
            log("stalled")
            # Neither read nor closed: the client's writes fill the buffers and then wait. Once the
            # client has gone (ended or killed), the server sees the connection end, as it would
            # without the relay.
            watch = select.poll()
            watch.register(client, select.POLLHUP)
            while not watch.poll(3600 * 1000):
                pass
            log("client gone")
            break
    except OSError:
        pass
    finally:
        for s in (upstream, client):
            try:
                s.close()
            except OSError:
                pass


if os.path.exists(listen_path):
    os.unlink(listen_path)
server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
server.bind(listen_path)
server.listen(16)
print("ready", flush=True)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
