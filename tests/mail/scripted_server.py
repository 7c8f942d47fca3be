#!/usr/bin/python3
"""A small scripted POP3/IMAP server for what a real Dovecot cannot be made to do.

Usage: scripted_server.py SCENARIO ADDRESS LOGFILE [CA_DIR]
Listens on ADDRESS on the standard ports the scenario needs, prints "ready" once listening, logs
every line received to LOGFILE, and serves until killed. CA_DIR holds the test CA (ca.pem and
tls/ca.key of the Dovecot peer) for the scenarios that offer TLS.

Scenarios:
  pop3-no-stls     110 refuses STLS; 995 offers TLS with a certificate for ADDRESS
  pop3-no-stls-only  110 refuses STLS; nothing on 995
  pop3-stls-inject 110 accepts STLS but sends a forged line with the answer
  pop3-sizes       110 in clear: message 1 claims 4000000000 bytes, message 2 claims 10
                   bytes and sends 40, message 3 claims 100 and sends 12
  pop3-silent      110 greets, then never answers
  pop3-utf8        110 in clear, listing UTF8 in CAPA: message 1 has raw UTF-8 in its Subject and
                   comes, until UTF8 was sent, as a longer notice about it (as Courier sends it);
                   message 2 claims 50 bytes and sends nearly 5000, ending in the line "last line"
  pop3-proxy-quit-lost  110 in clear, relayed to the Dovecot on 127.0.0.1:110; the first
                   connection's QUIT never reaches Dovecot: the relay closes both ends at it, as a
                   crash or a dropped line would (Dovecot then deletes nothing)
  imap-list        143: LIST answers with \\Noselect, \\NonExistent and dot names
  imap-silent      143 greets and logs in, then never answers
  imap-huge        143: message 1 claims an RFC822.SIZE of 4000000000
  imap-endless-line  143 greets with "* OK " and then "A" without end and without a line end
  imap-big-literal   143: LIST answers with a mailbox name in a literal of 2000000 bytes
  imap-endless-lines 143 greets and logs in, then answers SELECT with "* OK still here" lines
                   without end, as fast as they are taken
  imap-drip        143 greets and logs in, then answers SELECT with a line that never ends, one
                   byte a second
  pop3-drip        110 greets, then answers USER with a line that never ends, one byte a second
  imap-no-move     143 without MOVE among its capabilities: three messages (UID 101 to 103);
                   COPY, STORE, EXPUNGE and CLOSE are answered OK
"""
import os
import socket
import socketserver
import ssl
import sys
import threading
import time

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from peer_tls import server_context  # noqa: E402

scenario, address, logfile = sys.argv[1], sys.argv[2], sys.argv[3]
ca_dir = sys.argv[4] if len(sys.argv) > 4 else None
log_lock = threading.Lock()


def log(text):
    with log_lock, open(logfile, "a") as f:
        f.write(text + "\n")


class Conversation:
    def __init__(self, sock):
        self.sock = sock
        self.file = sock.makefile("rb")

    def send(self, text):
        self.sock.sendall(text.encode("latin-1"))

    def lines(self):
        for raw in self.file:
            line = raw.decode("latin-1").rstrip("\r\n")
            log(line)
            yield line


connections = 0


def pop3_relay(sock):
    global connections
    with log_lock:
        connections += 1
        first = connections == 1
    upstream = socket.create_connection(("127.0.0.1", 110))

    def back():
        try:
            while True:
                data = upstream.recv(65536)
                if not data:
                    break
                sock.sendall(data)
        except OSError:
            pass
        finally:
            try:
                sock.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    relay = threading.Thread(target=back, daemon=True)
    relay.start()
    c = Conversation(sock)
    try:
        for line in c.lines():
            if first and line.upper() == "QUIT":
                break
            upstream.sendall((line + "\r\n").encode("latin-1"))
    finally:
        try:
            upstream.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        relay.join()
        upstream.close()


def drip(c, text):
    """Sends `text` and then "A", one byte a second, until the client goes."""
    c.send(text)
    while True:
        time.sleep(1)
        c.send("A")


def pop3(sock, secure):
    if scenario == "pop3-proxy-quit-lost":
        pop3_relay(sock)
        return
    c = Conversation(sock)
    c.send("+OK scripted POP3 ready\r\n")
    if scenario == "pop3-silent":
        for _ in c.lines():
            pass
        return
    if scenario == "pop3-drip":
        for _ in c.lines():
            drip(c, "+OK ")
    if scenario == "pop3-utf8":
        pop3_utf8(c)
        return
    bodies = {1: "", 2: "Subject: long\r\n\r\n" + "x" * 20 + "\r\n", 3: "Subject: s\r\n\r\nhi\r\n"}
    sizes = {1: 4000000000, 2: 10, 3: 100}
    for line in c.lines():
        word = line.split(" ")[0].upper()
        arg = line[len(word) + 1:]
        if word == "STLS":
            if scenario == "pop3-stls-inject":
                c.send("+OK begin TLS\r\n+OK forged in clear\r\n")
            else:
                c.send("-ERR STLS not offered here\r\n")
        elif word in ("USER", "PASS"):
            c.send("+OK\r\n")
        elif word == "STAT":
            c.send("+OK 3 300\r\n")
        elif word == "LIST":
            n = int(arg)
            c.send("+OK %d %d\r\n" % (n, sizes.get(n, 0)))
        elif word == "UIDL":
            c.send("+OK %s uid-%s\r\n" % (arg, arg))
        elif word == "RETR":
            c.send("+OK\r\n" + bodies.get(int(arg), "") + ".\r\n")
        elif word == "QUIT":
            c.send("+OK bye\r\n")
            return
        else:
            c.send("-ERR unknown\r\n")


def utf8_bytes(text):
    """The UTF-8 bytes of `text` as Conversation.send takes them."""
    return text.encode("utf-8").decode("latin-1")


def pop3_utf8(c):
    original = utf8_bytes("From: sender@example.com\r\nSubject: Gr\u00fc\u00dfe aus K\u00f6ln\r\n\r\n"
                          "Hallo\r\n")
    notice = ("From: Mail Delivery Subsystem <MAILER-DAEMON@example.com>\r\nSubject: [UTF8] message\r\n"
              "Content-Type: text/plain\r\n\r\n" + "This message holds UTF-8 headers your client did not ask for."
              "\r\n" * 20 + "The original \r\n")
    lying = "Subject: lying size\r\n\r\n" + ("y" * 98 + "\r\n") * 49 + "last line\r\n"
    utf8 = False
    for line in c.lines():
        word = line.split(" ")[0].upper()
        arg = line[len(word) + 1:]
        if word == "CAPA":
            c.send("+OK Capability list follows\r\nTOP\r\nUSER\r\nUIDL\r\nUTF8 USER\r\n.\r\n")
        elif word == "UTF8":
            utf8 = True
            c.send("+OK UTF8 enabled\r\n")
        elif word in ("USER", "PASS"):
            c.send("+OK\r\n")
        elif word == "STAT":
            c.send("+OK 2 %d\r\n" % (len(original) + 50))
        elif word == "LIST":
            c.send("+OK %s %d\r\n" % (arg, len(original) if arg == "1" else 50))
        elif word == "UIDL":
            c.send("+OK %s utf8-%s\r\n" % (arg, arg))
        elif word == "RETR":
            text = lying if arg == "2" else original if utf8 else notice
            c.send("+OK\r\n" + text + ".\r\n")
        elif word == "QUIT":
            c.send("+OK bye\r\n")
            return
        else:
            c.send("-ERR unknown\r\n")


def imap(sock, secure):
    c = Conversation(sock)
    if scenario == "imap-endless-line":
        c.send("* OK ")
        chunk = "A" * 65536
        while True:
            c.send(chunk)
    c.send("* OK [CAPABILITY IMAP4rev1] scripted IMAP ready\r\n")
    for line in c.lines():
        parts = line.split(" ", 2)
        tag, command = parts[0], parts[1].upper() if len(parts) > 1 else ""
        if command == "LOGIN":
            c.send("%s OK logged in\r\n" % tag)
            continue
        if scenario == "imap-silent":
            continue
        if scenario == "imap-drip" and command == "SELECT":
            drip(c, "* OK ")
        if scenario == "imap-endless-lines" and command == "SELECT":
            chunk = "* OK still here\r\n" * 4096
            while True:
                c.send(chunk)
        if scenario == "imap-big-literal" and command == "LIST":
            c.send('* LIST () "/" {2000000}\r\n' + "B" * 2000000 + "\r\n%s OK list done\r\n" % tag)
            continue
        if scenario == "imap-no-move":
            imap_no_move(c, tag, command, parts[2] if len(parts) > 2 else "")
            if command == "LOGOUT":
                return
            continue
        if command == "LIST" and scenario == "imap-empty-list":
            # Nothing selectable: the list the session gives is empty.
            c.send('* LIST (\\Noselect) "/" Shared\r\n'
                   '* LIST () "/" .hidden\r\n'
                   "%s OK list done\r\n" % tag)
        elif command == "LIST":
            c.send('* LIST (\\HasNoChildren) "/" INBOX\r\n'
                   '* LIST (\\Noselect \\HasChildren) "/" Shared\r\n'
                   '* LIST (\\NonExistent) "/" Gone\r\n'
                   '* LIST (\\HasNoChildren) "/" .hidden\r\n'
                   '* LIST () "/" "Sent Items"\r\n'
                   '* LIST () "/" Entw&APw-rfe\r\n'
                   "%s OK list done\r\n" % tag)
        elif command == "SELECT":
            c.send("* 1 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n%s OK [READ-WRITE] selected\r\n" % tag)
        elif command == "FETCH":
            c.send("* 1 FETCH (RFC822.SIZE 4000000000)\r\n%s OK done\r\n" % tag)
        elif command == "LOGOUT":
            c.send("* BYE\r\n%s OK bye\r\n" % tag)
            return
        else:
            c.send("%s BAD unknown\r\n" % tag)


def imap_no_move(c, tag, command, rest):
    if command == "CAPABILITY":
        c.send("* CAPABILITY IMAP4rev1 UIDPLUS\r\n%s OK done\r\n" % tag)
    elif command == "SELECT":
        c.send("* 3 EXISTS\r\n* OK [UIDVALIDITY 7] ok\r\n%s OK [READ-WRITE] selected\r\n" % tag)
    elif command == "FETCH":
        n = int(rest.split(" ")[0])
        c.send("* %d FETCH (UID %d)\r\n%s OK done\r\n" % (n, 100 + n, tag))
    elif command in ("COPY", "STORE", "EXPUNGE", "CLOSE", "NOOP"):
        c.send("%s OK done\r\n" % tag)
    elif command == "LOGOUT":
        c.send("* BYE\r\n%s OK bye\r\n" % tag)
    else:
        c.send("%s BAD unknown\r\n" % tag)


class Handler(socketserver.BaseRequestHandler):
    def handle(self):
        port = self.server.server_address[1]
        sock = self.request
        secure = port in (993, 995)
        if secure:
            sock = self.server.context.wrap_socket(sock, server_side=True)
        log("connection on %d" % port)
        try:
            (pop3 if port in (110, 995) else imap)(sock, secure)
        except (OSError, ssl.SSLError):
            pass


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


ports = {"pop3-no-stls": [110, 995]}.get(scenario, [143] if scenario.startswith("imap") else [110])
context = server_context(address, ca_dir) if 995 in ports or 993 in ports else None
for port in ports:
    server = Server((address, port), Handler)
    server.context = context
    threading.Thread(target=server.serve_forever, daemon=True).start()
print("ready", flush=True)
while True:
    time.sleep(3600)
