"""A loopback HTTPS server for the client's tests: serves COUNT connections
with the given certificate and key, answering every GET with "secure", then
ends. Prints its port on the first line."""

import http.server
import ssl
import sys


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        body = b"secure"
        self.send_response(200)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    certificate, key, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    server.timeout = 60
    print(server.server_address[1], flush=True)
    for _ in range(count):
        server.handle_request()


main()
