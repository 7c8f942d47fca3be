#!/usr/bin/python3
"""An SMTP server (aiosmtpd) playing one scenario, for the SMTP client tests.

Usage: smtp_server.py SCENARIO ADDRESS RECORD_DIR [CA_DIR]
Listens on ADDRESS on the standard ports the scenario needs (25 in clear, 587 with STARTTLS, 465 with
TLS from the first byte), prints "ready" once listening, and serves until killed. The certificates
are for ADDRESS and "localhost", signed by the test CA in CA_DIR (ca.pem and tls/ca.key of the
Dovecot peer), except in "unknown-ca".

It records, in RECORD_DIR:
  commands.log  every command as "PORT clear|tls COMMAND ARGUMENT", one a line
  N.from, N.to, N.eml  the envelope sender, the recipients (one a line) and the data of message N

Scenarios:
  open            25, 587 (STARTTLS offered) and 465; no AUTH
  auth-required   as open, with AUTH PLAIN and LOGIN offered only under TLS and needed for MAIL;
                  the login is sender / sender-secret
  auth-optional   as auth-required, but MAIL is accepted without AUTH
  implicit-only   465 only, no AUTH
  no-starttls     587 in clear without STARTTLS, offering AUTH in clear
  unknown-ca      587 with STARTTLS and 465, certificates from a CA nobody trusts, AUTH offered
  greeting-554    25 and 587 greet with 554
  greeting-421    25 and 587 greet with 421 (the service is not available now)
  rcpt-550        as open, every recipient refused with 550
  rcpt-451        as open, every recipient refused for now with 451
  data-554        as open, every message refused with 554 after its data
  data-cmd-554    as open, the DATA command itself refused with 554
  silent          25, 587 and 465 accept connections and never say a word
  stall-mail      as open, but MAIL is never answered, nor anything said after it
  trickle-mail    as open, but MAIL is answered with a reply that never ends: a continuation line
                  ("250-") every 0.5 s, and nothing after it is read
"""
import asyncio
import os
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from peer_tls import server_context  # noqa: E402

# aiosmtpd warns about its own deprecated attributes on every login.
warnings.simplefilter("ignore", DeprecationWarning)

scenario, address, record_dir = sys.argv[1], sys.argv[2], sys.argv[3]
ca_dir = sys.argv[4] if len(sys.argv) > 4 else None
LOGIN = (b"sender", b"sender-secret")


def record(text):
    with open(os.path.join(record_dir, "commands.log"), "a", encoding="utf-8", errors="replace") as f:
        f.write(text + "\n")


WITH_AUTH = scenario in ("auth-required", "auth-optional", "no-starttls", "unknown-ca")


class Handler:
    count = 0

    async def handle_EHLO(self, server, session, envelope, hostname, responses):
        # aiosmtpd offers AUTH under TLS whether or not it can check a login; a server without
        # authentication offers none.
        session.host_name = hostname
        if WITH_AUTH:
            return responses
        return [r for r in responses if not r[4:].startswith("AUTH")]

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        if scenario == "rcpt-550":
            return "550 5.1.1 <%s>: no such user here" % address
        if scenario == "rcpt-451":
            return "451 4.3.0 <%s>: mailbox busy, try again later" % address
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def handle_DATA(self, server, session, envelope):
        if scenario == "data-554":
            return "554 5.6.0 message refused by policy"
        Handler.count += 1
        base = os.path.join(record_dir, str(Handler.count))
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        with open(base + ".to", "w") as f:
            f.write("".join(r + "\n" for r in envelope.rcpt_tos))
        # Written last: a test that sees it finds the other two complete.
        with open(base + ".from", "w") as f:
            f.write(envelope.mail_from or "")
        return "250 2.0.0 accepted as message %d" % Handler.count


def authenticator(server, session, envelope, mechanism, auth_data):
    ok = (auth_data.login, auth_data.password) == LOGIN
    return AuthResult(success=ok, handled=False)


class RecordingSMTP(SMTP):
    """Writes every command it is given to commands.log before it handles it."""

    def __init__(self, *args, implicit_tls=False, **kwargs):
        super().__init__(*args, **kwargs)
        self.implicit_tls = implicit_tls
        for name, method in list(self._smtp_methods.items()):
            self._smtp_methods[name] = self._recorded(name, method)

    def _recorded(self, name, method):
        async def call(arg):
            port = self.transport.get_extra_info("sockname")[1]
            secure = self.implicit_tls or self._tls_protocol is not None
            record("%d %s %s %s" % (port, "tls" if secure else "clear", name, arg or ""))
            if name == "DATA" and scenario == "data-cmd-554":
                return await self.push("554 5.7.1 no data accepted from you")
            if name == "MAIL" and scenario == "stall-mail":
                # Stuck: later commands, QUIT among them, are not even read.
                await asyncio.Event().wait()
            if name == "MAIL" and scenario == "trickle-mail":
                while True:
                    await self.push("250-still thinking")
                    await asyncio.sleep(0.5)
            return await method(arg)
        return call


async def silent(reader, writer):
    port = writer.get_extra_info("sockname")[1]
    record("%d clear CONNECT" % port)
    while await reader.read(4096):
        pass


async def refusing(reader, writer):
    port = writer.get_extra_info("sockname")[1]
    record("%d clear CONNECT" % port)
    if scenario == "greeting-421":
        writer.write(b"421 4.3.2 too busy, try again later\r\n")
    else:
        writer.write(b"554 5.3.2 no SMTP service here today\r\n")
    await writer.drain()
    while line := await reader.readline():
        record("%d clear %s" % (port, line.decode("latin-1").rstrip()))
        if line.upper().startswith(b"QUIT"):
            writer.write(b"221 bye\r\n")
            await writer.drain()
            break
    writer.close()


async def main():
    loop = asyncio.get_running_loop()
    handler = Handler()
    if scenario == "silent":
        for port in (25, 587, 465):
            await asyncio.start_server(silent, address, port)
    elif scenario in ("greeting-554", "greeting-421"):
        for port in (25, 587):
            await asyncio.start_server(refusing, address, port)
    else:
        context = server_context(address, ca_dir, untrusted=scenario == "unknown-ca")
        common = dict(hostname="smtp.test", enable_SMTPUTF8=True, timeout=60)
        if WITH_AUTH:
            common.update(authenticator=authenticator, auth_required=scenario == "auth-required",
                          auth_require_tls=scenario != "no-starttls")
        ports = {"implicit-only": [465], "no-starttls": [587], "unknown-ca": [587, 465]}.get(scenario, [25, 587, 465])
        for port in ports:
            if port == 465:
                factory = lambda: RecordingSMTP(handler, implicit_tls=True, **common)
                await loop.create_server(factory, address, port, ssl=context)
            elif port == 587 and scenario != "no-starttls":
                factory = lambda: RecordingSMTP(handler, tls_context=context, **common)
                await loop.create_server(factory, address, port)
            else:
                factory = lambda: RecordingSMTP(handler, **common)
                await loop.create_server(factory, address, port)
    print("ready", flush=True)
    await asyncio.Event().wait()


asyncio.run(main())
