#!/usr/bin/python3
"""Serves the browser build (build/web/) over HTTP, for a browser on this machine or a phone.

Usage: serve.py [--host HOST] [--port PORT] [FOLDER]

Files go with their proper types (application/wasm, the manifest's), gzipped when the
browser accepts it and the build left a .gz copy, and with no-cache, so that a new build
is picked up on reload (the service worker keeps the offline copy).
"""
import argparse
import http.server
import os
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.SimpleHTTPRequestHandler):
    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1], "application/octet-stream")

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        gz = path + ".gz"
        accepts = "gzip" in self.headers.get("Accept-Encoding", "")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        send = gz if accepts and os.path.isfile(gz) else path
        f = open(send, "rb")
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if send == gz:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(os.fstat(f.fileno()).st_size))
        self.send_header("Cache-Control", "no-cache")
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f

    def log_message(self, format, *args):
        if os.environ.get("BT_SERVE_QUIET") != "1":
            super().log_message(format, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("folder", nargs="?", default="build/web")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit(f"serve.py: {args.folder} holds no build (run tools/web/build.sh)")
    handler = lambda *a, **k: Handler(*a, directory=args.folder, **k)
    server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    print(f"Serving {args.folder} on http://{args.host}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
