#!/usr/bin/python3
"""A web server (http.server) for the HTTP client tests.

Usage: http_server.py ADDRESS RECORD_DIR CA_DIR
Listens on ADDRESS on 80 and, with a certificate for ADDRESS signed by the test CA in CA_DIR, on
443; prints "ready" once listening and serves until killed. Every request line is written to
RECORD_DIR/requests.log as "PORT PATH".

Routes:
  /image.png         the bytes of IMAGE, with their length
  /redirect/N        N redirects (relative ones), then /image.png
  /loop              redirects to itself
  /to-file, /to-ftp  redirect to a file: and an ftp: address
  /missing           404
  /huge              a body of 17 MiB without a length, ended by closing the connection
  /announced-huge    a length of 20 MiB announced, then the connection closes
  /trickle           100 bytes a second, 100000 announced
  /silence           reads the request, never answers
  /pictures/NAME     the file NAME of tests/fixtures/images (404 when there is none)
  anything else      200 with the request path as the body (what the client asked for)
"""
import http.server
import os
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from peer_tls import server_context  # noqa: E402

address, record_dir, ca_dir = sys.argv[1], sys.argv[2], sys.argv[3]
IMAGE = bytes(range(256)) * 40
PICTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fixtures", "images")
log_lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def reply(self, status, body=b"", headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def redirect(self, location):
        self.reply(302, headers=[("Location", location)])

    def do_GET(self):
        with log_lock, open(os.path.join(record_dir, "requests.log"), "a") as f:
            f.write("%d %s\n" % (self.server.server_address[1], self.path))
        path = self.path
        if path == "/image.png":
            self.reply(200, IMAGE, [("Content-Type", "image/png")])
        elif path.startswith("/redirect/"):
            n = int(path.rsplit("/", 1)[1])
            self.redirect("/image.png" if n <= 1 else "/redirect/%d" % (n - 1))
        elif path == "/loop":
            self.redirect("/loop")
        elif path == "/to-file":
            self.redirect("file:///etc/hostname")
        elif path == "/to-ftp":
            self.redirect("ftp://%s/image.png" % address)
        elif path == "/missing":
            self.reply(404, b"not here")
        elif path == "/huge":
            self.send_response(200)
            self.end_headers()
            chunk = b"x" * 65536
            try:
                for _ in range(17 * 16):
                    self.wfile.write(chunk)
            except OSError:
                pass
        elif path == "/announced-huge":
            self.send_response(200)
            self.send_header("Content-Length", str(20 * 1024 * 1024))
            self.end_headers()
        elif path == "/trickle":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            try:
                for _ in range(1000):
                    self.wfile.write(b"x" * 100)
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                pass
        elif path == "/silence":
            time.sleep(3600)
        elif path.startswith("/pictures/"):
            name = path[len("/pictures/"):]
            file = os.path.join(PICTURES, name)
            if "/" in name or not os.path.isfile(file):
                self.reply(404, b"no such picture")
            else:
                with open(file, "rb") as f:
                    self.reply(200, f.read())
        else:
            self.reply(200, path.encode("latin-1"))


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True


plain = Server((address, 80), Handler)
secure = Server((address, 443), Handler)
secure.socket = server_context(address, ca_dir).wrap_socket(secure.socket, server_side=True)
for server in (plain, secure):
    threading.Thread(target=server.serve_forever, daemon=True).start()
print("ready", flush=True)
while True:
    time.sleep(3600)
