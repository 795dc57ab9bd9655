"""Serves the browser edition's folder on the loopback until Ctrl+C: python3 serve-page.py DIR PORT."""
import functools
import http.server
import sys


class PageHandler(http.server.SimpleHTTPRequestHandler):
    # The types a well-kept host gives them; the page reads brelvik.wasm whatever its type.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript"}


def main():
    folder, port = sys.argv[1], int(sys.argv[2])
    handler = functools.partial(PageHandler, directory=folder)
    try:
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as error:
        sys.exit(f"make web: cannot serve on 127.0.0.1:{port}: {error.strerror} "
                 f"(WEB_PORT=N serves on another port)")
    print(f"Brelvik in the browser: http://127.0.0.1:{port}/ (Ctrl+C stops the server)", flush=True)
    with server:
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass


if __name__ == "__main__":
    main()
