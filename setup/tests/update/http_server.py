#!/usr/bin/env python3
"""Scripted HTTP server on 127.0.0.1 for the update step's tests.

    http_server.py --dir DIR [--port N] [--max-requests N] [--lifetime SECONDS]

DIR/script.json maps request paths (with their query) to answers:

    {"/update1/serial/check_update.php?p=X": {"status": 200, "body": "2024..."},
     "/update2/check_update.php?p=X":        {"status": 404},
     "/update3/serial/check_update.php?p=X": {"silent": true}}

A body is sent as the bytes of its characters (U+0000 to U+00FF), so binary files
travel as escaped text. A path not in the script, and any status without a body, get
a small HTML page with that status (404 when nothing else is said). A silent answer
reads the request and never answers: the connection stays open until the server
ends. Answers say they may be cached for an hour, so a client that takes an answer
from its cache shows as a request missing from the log.

When it cannot take the port it writes the reason to DIR/failed and ends.
Once listening the server writes DIR/ports: "<port> <refusing port>". The refusing
port is bound but never listens, so connecting to it is refused for as long as the
server runs. Each request is appended to DIR/requests.log as "GET <path>" before it
is answered. The server ends by itself after --max-requests requests, after
--lifetime seconds, or when DIR/stop appears: it writes DIR/ended, lets silent
connections go, and writes DIR/done when it is gone.
"""
import argparse
import json
import os
import socket
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ERROR_PAGE = "<html><head><title>{0}</title></head><body><h1>{0}</h1></body></html>\n"


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def do_GET(self):
        server = self.server
        server.record(self.command + " " + self.path)
        answer = server.script.get(self.path, {"status": 404})
        if answer.get("silent"):
            server.ending.wait()
            return
        status = answer.get("status", 200)
        if "body" in answer:
            body, kind = answer["body"].encode("latin-1"), "application/octet-stream"
        else:
            body, kind = ERROR_PAGE.format(status).encode(), "text/html"
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "public, max-age=3600")
        self.send_header("Last-Modified", "Fri, 01 Jan 2016 00:00:00 GMT")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class ScriptedServer(ThreadingHTTPServer):
    def __init__(self, port, folder, script):
        super().__init__(("127.0.0.1", port), Handler)
        self.folder = folder
        self.script = script
        self.ending = threading.Event()
        self.lock = threading.Lock()
        self.requests = 0

    def record(self, line):
        with self.lock:
            self.requests += 1
            with open(os.path.join(self.folder, "requests.log"), "a") as log:
                log.write(line + "\n")


def write_atomically(path, text):
    with open(path + ".part", "w") as f:
        f.write(text)
    os.replace(path + ".part", path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--max-requests", type=int, default=20)
    parser.add_argument("--lifetime", type=float, default=120)
    args = parser.parse_args()

    with open(os.path.join(args.dir, "script.json")) as f:
        script = json.load(f)
    try:
        server = ScriptedServer(args.port, args.dir, script)
    except OSError as error:
        # The test program cannot see this process's output: it reads why from here.
        write_atomically(os.path.join(args.dir, "failed"), "port %d: %s\n" % (args.port, error))
        raise
    server.timeout = 0.1
    refusing = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    refusing.bind(("127.0.0.1", 0))
    write_atomically(os.path.join(args.dir, "ports"),
                     "%d %d\n" % (server.server_address[1], refusing.getsockname()[1]))

    stop_file = os.path.join(args.dir, "stop")
    deadline = time.monotonic() + args.lifetime
    while (time.monotonic() < deadline and server.requests < args.max_requests
           and not os.path.exists(stop_file)):
        server.handle_request()
    # Written before silent connections are let go, so that a client that gave up
    # on one by itself can show that it did so first.
    write_atomically(os.path.join(args.dir, "ended"), "%d\n" % server.requests)
    server.ending.set()
    server.server_close()
    refusing.close()
    write_atomically(os.path.join(args.dir, "done"), "%d\n" % server.requests)


if __name__ == "__main__":
    main()
