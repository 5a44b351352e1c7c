"""Serves a folder of static files on 127.0.0.1, with the two headers that make a page
cross-origin isolated unless told not to. Usage: serve.py FOLDER PORT [--not-isolated]"""
import functools
import http.server
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    isolated = True
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.wasm': 'application/wasm', '.js': 'text/javascript'}

    def end_headers(self):
        if self.isolated:
            self.send_header('Cross-Origin-Opener-Policy', 'same-origin')
            self.send_header('Cross-Origin-Embedder-Policy', 'require-corp')
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, *args):
        pass


def server(folder, port, isolated=True):
    """A server of `folder` on 127.0.0.1:`port` (0: any free port)."""
    handler = type('PageHandler', (Handler,), {'isolated': isolated})
    return http.server.ThreadingHTTPServer(
        ('127.0.0.1', port), functools.partial(handler, directory=folder))


if __name__ == '__main__':
    s = server(sys.argv[1], int(sys.argv[2]), '--not-isolated' not in sys.argv)
    print(f'http://127.0.0.1:{s.server_address[1]}/', flush=True)
    s.serve_forever()
