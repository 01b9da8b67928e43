# A loopback HTTP server for the midi timing tests: serves the files of the
# folder given, a download that trickles (/slow.mid), one without end
# (/endless.mid), one that never answers (/silent.mid), chains of
# redirections (/hop/N/NAME takes N redirections to /NAME) and 404 for
# anything else. Prints its port, then serves.
import http.server
import sys
import time

root = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=root, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        try:
            if self.path == "/silent.mid":
                time.sleep(120)
                return
            if self.path.startswith("/hop/"):
                hops, name = self.path[len("/hop/"):].split("/", 1)
                left = int(hops)
                self.send_response(302)
                target = "/" + name if left <= 1 else "/hop/%d/%s" % (left - 1, name)
                self.send_header("Location", target)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if self.path == "/slow.mid":
                self.send_response(200)
                self.send_header("Content-Length", str(1 << 20))
                self.end_headers()
                for _ in range(1024):
                    self.wfile.write(b"\0" * 1024)
                    self.wfile.flush()
                    time.sleep(0.05)
                return
            if self.path == "/endless.mid":
                self.send_response(200)
                self.end_headers()
                while True:
                    self.wfile.write(b"\0" * 65536)
            super().do_GET()
        except (BrokenPipeError, ConnectionResetError):
            pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
