"""A small HTTPS file server for the updater's tests.

Serves the files under --root. A file "<name>.redirect" answers a request for <name> with a 302 to the
address it holds. With --log, the path of every request is appended to that file, one a line. Prints
the port it listens on as its first line, then serves until it is ended.
"""

import argparse
import http.server
import os
import ssl
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    request_log = None

    def do_GET(self):
        if self.request_log:
            with open(self.request_log, "a") as log:
                log.write(self.path + "\n")
        target = self.translate_path(self.path)
        if os.path.isfile(target + ".redirect"):
            with open(target + ".redirect") as redirect:
                location = redirect.read().strip()
            self.send_response(302)
            self.send_header("Location", location)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        super().do_GET()

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--log")
    options = parser.parse_args()
    Handler.request_log = options.log

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(options.cert, options.key)
    handler = lambda *args: Handler(*args, directory=options.root)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", options.port), handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print(server.server_address[1], flush=True)
    sys.stdout.close()
    server.serve_forever()


if __name__ == "__main__":
    main()
