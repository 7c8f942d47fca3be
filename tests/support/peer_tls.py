"""TLS for the Python test peers: a server certificate for one loopback address (and "localhost"),
signed by the test CA of the Dovecot peer (CA_DIR/ca.pem and CA_DIR/tls/ca.key) or, for tests of a
certificate nobody trusts, by a CA made on the spot."""
import os
import ssl
import subprocess
import tempfile


# Elliptic-curve keys: made in milliseconds, where an RSA key took a good part of each server's start.
NEW_KEY = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1"]


def server_context(address, ca_dir=None, untrusted=False):
    work = tempfile.mkdtemp()
    quiet = dict(stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    if untrusted:
        ca_pem, ca_key = os.path.join(work, "ca.pem"), os.path.join(work, "ca.key")
        subprocess.run(["openssl", "req", "-x509", *NEW_KEY, "-nodes", "-days", "2",
                        "-subj", "/CN=Nobody's CA", "-keyout", ca_key, "-out", ca_pem,
                        "-addext", "basicConstraints=critical,CA:TRUE",
                        "-addext", "keyUsage=critical,keyCertSign,cRLSign"], **quiet)
    else:
        ca_pem, ca_key = os.path.join(ca_dir, "ca.pem"), os.path.join(ca_dir, "tls", "ca.key")
    key, csr, crt, ext = (os.path.join(work, n) for n in ("k.pem", "c.csr", "c.pem", "x.ext"))
    with open(ext, "w") as f:
        f.write("basicConstraints=CA:FALSE\nsubjectAltName=IP:%s,DNS:localhost\n"
                "extendedKeyUsage=serverAuth\n" % address)
    subprocess.run(["openssl", "req", *NEW_KEY, "-nodes", "-subj", "/CN=" + address,
                    "-keyout", key, "-out", csr], **quiet)
    subprocess.run(["openssl", "x509", "-req", "-in", csr, "-CA", ca_pem, "-CAkey", ca_key,
                    "-CAcreateserial", "-CAserial", os.path.join(work, "ca.srl"), "-days", "2",
                    "-extfile", ext, "-out", crt], **quiet)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(crt, key)
    return context
