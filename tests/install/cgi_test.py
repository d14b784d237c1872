#!/usr/bin/env python3
"""The installed runtime as a CGI engine behind a real web server: installs
the build into a temporary prefix, compiles a CGI program with it, starts
Debian's lighttpd with mod_cgi on a free port of the loopback address (its
own configuration in the temporary folder), and checks the answers to a GET
with a query string and to a POST, headers and body. The server is stopped
at the end whatever happens.

usage: cgi_test.py BUILD_DIR
"""

import http.client
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

PROGRAM = r'''// Echoes a form: the method, then each field decoded and escaped for HTML.
method = getenv("REQUEST_METHOD")
if (method == "POST") {
    body = readln()
} else {
    body = getenv("QUERY_STRING")
}
println("Content-Type: text/html; charset=Shift_JIS")
println("X-Velloc-Method: " + method)
println("")
println("<p>" + method + "</p>")
foreach (split(body, "&"); pair) {
    kv = split(pair, "=")
    println("<p>" + htmlescape(urldecode(kv[0])) + " = " + htmlescape(urldecode(kv[1])) + "</p>")
}
'''


def find_lighttpd():
    for candidate in [shutil.which("lighttpd"), "/usr/sbin/lighttpd"]:
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    return None


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def request(port, method, path, body=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=20)
    try:
        connection.request(method, path, body=body, headers=headers or {})
        response = connection.getresponse()
        return response.status, response.getheader("Content-Type"), response.getheader("X-Velloc-Method"), response.read()
    finally:
        connection.close()


def main():
    build = sys.argv[1]
    lighttpd = find_lighttpd()
    if lighttpd is None:
        print("lighttpd is not installed: run tools/setup-debian.sh")
        return 1
    failures = []
    with tempfile.TemporaryDirectory(prefix="velloc-cgi-") as root:
        prefix = os.path.join(root, "prefix")
        done = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, timeout=120)
        if done.returncode != 0:
            print("cmake --install failed:\n" + done.stderr.decode())
            return 1
        runtime = os.path.join(prefix, "bin", "ConsoleVelloc")
        www = os.path.join(root, "www")
        os.makedirs(www)
        with open(os.path.join(www, "form.vel"), "wb") as f:
            f.write(PROGRAM.replace("\n", "\r\n").encode("cp932"))
        done = subprocess.run([runtime, "form.vel", "-cs"], cwd=www, capture_output=True, timeout=60)
        if done.returncode != 0 or not os.path.exists(os.path.join(www, "form.cvl")):
            print("the CGI program does not compile: %r" % done.stdout)
            return 1
        # The server (possibly running as root in CI) must be able to read the
        # folder and run the installed runtime.
        for path in [root, prefix, www]:
            os.chmod(path, 0o755)

        port = free_port()
        config = os.path.join(root, "lighttpd.conf")
        with open(config, "w") as f:
            f.write('server.modules = ("mod_cgi")\n'
                    'server.document-root = "%s"\n'
                    'server.bind = "127.0.0.1"\n'
                    'server.port = %d\n'
                    'server.errorlog = "%s"\n'
                    # A Shift-JIS form sends its text as %XX bytes that are not UTF-8.
                    'server.http-parseopts = ("url-invalid-utf8-reject" => "disable")\n'
                    'cgi.assign = (".cvl" => "%s")\n'
                    'mimetype.assign = (".html" => "text/html")\n'
                    % (www, port, os.path.join(root, "error.log"), runtime))
        server = subprocess.Popen([lighttpd, "-D", "-f", config], stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        try:
            deadline = time.time() + 20
            while True:
                try:
                    with socket.create_connection(("127.0.0.1", port), timeout=1):
                        break
                except OSError:
                    if server.poll() is not None or time.time() > deadline:
                        print("lighttpd did not start: %r" % server.stdout.read())
                        return 1
                    time.sleep(0.1)

            status, content_type, method, body = request(port, "GET", "/form.cvl?name=%93%FA%96%7B+%8C%EA&note=%3Cb%3E%26")
            expected = ("<p>GET</p>\r\n<p>name = 日本 語</p>\r\n<p>note = &lt;b&gt;&amp;</p>\r\n").encode("cp932")
            if (status, content_type, method, body) != (200, "text/html; charset=Shift_JIS", "GET", expected):
                failures.append("GET answered %r %r %r %r" % (status, content_type, method, body))

            form = "city=%93%8C%8B%9E&size=a+b"
            status, content_type, method, body = request(
                port, "POST", "/form.cvl", body=form,
                headers={"Content-Type": "application/x-www-form-urlencoded"})
            expected = "<p>POST</p>\r\n<p>city = 東京</p>\r\n<p>size = a b</p>\r\n".encode("cp932")
            if (status, content_type, method, body) != (200, "text/html; charset=Shift_JIS", "POST", expected):
                failures.append("POST answered %r %r %r %r" % (status, content_type, method, body))
        finally:
            server.send_signal(signal.SIGTERM)
            try:
                server.wait(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                server.wait()
            if failures and os.path.exists(os.path.join(root, "error.log")):
                print(open(os.path.join(root, "error.log"), errors="replace").read())

    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
