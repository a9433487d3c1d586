#!/usr/bin/env python3
"""Two loopback HTTP servers for tools/web/test-fetch.sh: the page's own origin, which serves
the files of a folder, answers POST /echo with the body it got, writes the body of POST /report
to report.txt in the folder (form-encoded, as it came), and answers 404 elsewhere; and another
origin whose POST /echo answers without CORS headers and POST /cors with them.
Prints "PAGE_PORT OTHER_PORT" and serves until stopped."""
import http.server
import sys
import threading
from functools import partial


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        if self.path == '/report':
            with open(self.directory + '/report.txt', 'wb') as f:
                f.write(body)
        elif self.path != '/echo':
            self.send_error(404, 'Not Found')
            return
        self.send_response(200)
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


class OtherHandler(PageHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
        self.send_response(200)
        if self.path == '/cors':
            self.send_header('Access-Control-Allow-Origin', '*')
        self.send_header('Content-Type', 'text/plain')
        self.send_header('Content-Length', str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def main():
    folder = sys.argv[1]
    page = http.server.ThreadingHTTPServer(('127.0.0.1', 0), partial(PageHandler, directory=folder))
    other = http.server.ThreadingHTTPServer(('127.0.0.1', 0), OtherHandler)
    for server in (page, other):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    print(page.server_address[1], other.server_address[1], flush=True)
    threading.Event().wait()


if __name__ == '__main__':
    main()
