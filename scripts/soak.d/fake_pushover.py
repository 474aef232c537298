"""A stand-in for the Pushover API on 127.0.0.1, behind a generated certificate that the program
trusts through its pin. It records every push and cancellation, answers receipts as the driver
says, and misbehaves on request: a status (500, 429), a time-out (the request is held unanswered),
or no listener at all (connection refused)."""

import json
import random
import socket
import ssl
import string
import subprocess
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlparse

CREDENTIAL_LENGTH = 30


def make_certificate(folder):
    """A self-signed certificate for 127.0.0.1: PEM for the server, DER for the program's pin."""
    key, pem, der = folder / "pushover.key", folder / "pushover.pem", folder / "pushover.der"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                    "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2", "-subj",
                    "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                    "-keyout", str(key), "-out", str(pem)], check=True, capture_output=True)
    subprocess.run(["openssl", "x509", "-in", str(pem), "-outform", "DER", "-out", str(der)],
                   check=True, capture_output=True)
    return key, pem, der


def random_id():
    return "".join(random.choice(string.ascii_letters + string.digits)
                   for _ in range(CREDENTIAL_LENGTH))


class FakePushover:
    def __init__(self, folder, user, token):
        self.user, self.token = user, token
        self.key, self.pem, self.der = make_certificate(folder)
        self.lock = threading.Lock()
        self.mode = "ok"            # ok | 500 | 429 | timeout
        self.pushes = []            # accepted: {tag, title, at, receipt}
        self.failed = []            # answered with a fault or held: {tag, at, mode}
        self.refused = []           # answered 4xx (other than 429): the program sent a bad request
        self.cancels = []           # {kind: tag|receipt, value, at}
        self.acknowledged = set()   # meeting tags the "phone" acknowledged
        self.receipt_polls = 0
        self.server = None
        self.thread = None
        sock = socket.socket()
        sock.bind(("127.0.0.1", 0))
        self.port = sock.getsockname()[1]
        sock.close()
        self.listen()

    # The listener goes away entirely for "connection refused" and comes back on the same port.
    def listen(self):
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(str(self.pem), str(self.key))
        owner = self

        class Handler(BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_GET(self):
                owner.handle(self, "GET")

            def do_POST(self):
                owner.handle(self, "POST")

        class Server(ThreadingHTTPServer):
            allow_reuse_address = True
            daemon_threads = True

        self.server = Server(("127.0.0.1", self.port), Handler)
        self.server.socket = context.wrap_socket(self.server.socket, server_side=True)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()

    def stop_listening(self):
        if self.server:
            self.server.shutdown()
            self.server.server_close()
            self.server = None

    def set_mode(self, mode):
        with self.lock:
            self.mode = mode

    def acknowledge_tag(self, tag):
        with self.lock:
            self.acknowledged.add(tag)

    def pushes_for(self, tag):
        with self.lock:
            return [p for p in self.pushes if p["tag"] == tag]

    def handle(self, request, method):
        url = urlparse(request.path)
        length = int(request.headers.get("Content-Length") or 0)
        body = request.rfile.read(length) if length else b""
        fields = {k: v[0] for k, v in parse_qs(body.decode("utf-8", "replace")).items()}
        fields.update({k: v[0] for k, v in parse_qs(url.query).items()})
        with self.lock:
            mode = self.mode
        now = time.time()
        if mode == "timeout":
            with self.lock:
                self.failed.append({"path": url.path, "tag": fields.get("tags"), "at": now,
                                    "mode": mode})
            time.sleep(45)  # longer than any client waits; the answer never comes
            request.close_connection = True
            return
        if mode in ("500", "429"):
            with self.lock:
                self.failed.append({"path": url.path, "tag": fields.get("tags"), "at": now,
                                    "mode": mode})
            return self.reply(request, int(mode), {"status": 0, "errors": ["injected"]})
        if fields.get("token") != self.token:
            return self.refuse(request, url.path, "token")

        if method == "POST" and url.path == "/1/messages.json":
            if fields.get("user") != self.user or not fields.get("tags") or \
                    fields.get("priority") == "2" and not (fields.get("retry") and
                                                           fields.get("expire")):
                return self.refuse(request, url.path, "fields")
            receipt = random_id() if fields.get("priority") == "2" else None
            with self.lock:
                self.pushes.append({"tag": fields["tags"], "title": fields.get("title", ""),
                                    "message": fields.get("message", ""), "at": now,
                                    "receipt": receipt})
            answer = {"status": 1, "request": random_id()}
            if receipt:
                answer["receipt"] = receipt
            return self.reply(request, 200, answer)
        if method == "POST" and url.path.startswith("/1/receipts/cancel_by_tag/"):
            tag = url.path.rsplit("/", 1)[1].removesuffix(".json")
            with self.lock:
                self.cancels.append({"kind": "tag", "value": tag, "at": now})
            return self.reply(request, 200, {"status": 1, "canceled": 1})
        if method == "POST" and url.path.endswith("/cancel.json"):
            receipt = url.path.split("/")[3]
            with self.lock:
                self.cancels.append({"kind": "receipt", "value": receipt, "at": now})
            return self.reply(request, 200, {"status": 1})
        if method == "GET" and url.path.startswith("/1/receipts/"):
            receipt = url.path.rsplit("/", 1)[1].removesuffix(".json")
            with self.lock:
                self.receipt_polls += 1
                acknowledged = any(p["receipt"] == receipt and p["tag"] in self.acknowledged
                                   for p in self.pushes)
            return self.reply(request, 200, {"status": 1, "acknowledged": int(acknowledged),
                                             "acknowledged_at": int(now) if acknowledged else 0,
                                             "expired": 0, "called_back": 0})
        return self.refuse(request, url.path, "unknown path")

    def refuse(self, request, path, why):
        with self.lock:
            self.refused.append({"path": path, "why": why, "at": time.time()})
        self.reply(request, 400, {"status": 0, "errors": [why]})

    @staticmethod
    def reply(request, status, document):
        data = json.dumps(document).encode()
        request.send_response(status)
        request.send_header("Content-Type", "application/json")
        request.send_header("Content-Length", str(len(data)))
        request.end_headers()
        request.wfile.write(data)
