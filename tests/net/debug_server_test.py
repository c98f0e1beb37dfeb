#!/usr/bin/env python3
"""The debug web server of a headless game through a real HTTP client: every
route, the escaping of the variable list, the index rules, 404, traversal
attempts, POST lua, the loopback-only default and the opt-in."""

import http.client
import socket
import sys

from net_test_support import (Workspace, fail, free_port, listening_addresses, start_game,
                              stop, wait_for_port)

velmora = sys.argv[1]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def request(port, method, target, body=None, host="127.0.0.1"):
    connection = http.client.HTTPConnection(host, port, timeout=20)
    connection.request(method, target, body=body)
    response = connection.getresponse()
    data = response.read()
    headers = {k.lower(): v for k, v in response.getheaders()}
    connection.close()
    return response.status, headers, data


def make_game(workspace, port, system_ini, root=True):
    workspace.write("game/system.ini", "[WINDOWS]\nCHARSET=UTF-8\n" + system_ini)
    # Ports outside 1024-49151 start nothing, so the last tag starts the server.
    server = ("[debug server=%d server_root=html]" % port if root else
              "[debug server=1023][debug server=49152][debug server=%d]" % port)
    workspace.write("game/main.iet",
                    "[var name=t.a data=hello]\n" + server + "\n[call file=sub.iet]\n")
    workspace.write("game/sub.iet", "*s\n[wait time=100000000]\n")
    workspace.write("game/html/index.html", "<p>root index</p>")
    workspace.write("game/html/sub/index.html", "<p>sub index</p>")
    workspace.write("game/html/style.css", "p{}")
    workspace.write("game/html/pic.png", b"\x89PNG\r\n")
    workspace.write("game/html/photo.JPG", b"\xff\xd8")
    workspace.write("game/html/notes.txt", "text")
    return workspace.root + "/game"


SETUP = (b"function setup(e)\n"
         b"  e:tag{'var', name='t.nl', data='a\\nb\\\\c\"d'}\n"
         b"  e:setHttpResponse('done')\n"
         b"end\n")

# --- the default: loopback only ----------------------------------------------
workspace = Workspace("server")
port = free_port()
game = start_game(velmora, workspace, make_game(workspace, port, ""), 6000)
try:
    wait_for_port(port, game)
    listening = listening_addresses(port)
    check(sorted(listening) == [(4, "0100007F"), (6, "00000000000000000000000001000000")],
          "loopback only: listening on %r" % listening)

    status, headers, body = request(port, "GET", "/var/t.a")
    check((status, body) == (200, b"hello"), "var/t.a: %r" % ((status, body),))
    check(headers.get("content-type") == "text/html", "default type: %r" % headers)
    check(headers.get("connection", "").lower() == "close", "connection: %r" % headers)
    status, _, body = request(port, "GET", "/var/t.missing")
    check((status, body) == (200, b"undefined"), "undefined: %r" % body)

    status, _, body = request(port, "POST", "/lua/setup", SETUP)
    check((status, body) == (200, b"done"), "POST lua: %r" % ((status, body),))
    status, _, body = request(port, "GET", "/var")
    text = body.decode("utf-8")
    check(text.startswith("{\n\t\"") and text.endswith("\"\n}\n"), "var list shape: %r" % text)
    check('\n\t"t.a": "hello"' in text, "var list t.a: %r" % text)
    check('\n\t"t.nl": "a\\nb\\\\c\\"d"' in text, "var list escapes: %r" % text)
    names = [line.split('"')[1] for line in text.split("\n") if line.startswith('\t"')]
    check(names == sorted(names, key=lambda n: n.encode()), "var list order: %r" % names)

    status, _, body = request(port, "POST", "/lua/setup", b"")
    check((status, body) == (200, b"Invalid POST body."), "empty POST: %r" % body)
    # A chunk that fails to run leaves the last answer.
    status, _, body = request(port, "POST", "/lua/setup", b"this is not lua")
    check((status, body) == (200, b"done"), "bad chunk: %r" % body)

    status, _, body = request(port, "GET", "/trace")
    check(body == b"sub.iet(2): \nmain.iet(3): \n", "trace: %r" % body)
    status, _, body = request(port, "GET", "/memory_layer")
    check(status == 200 and body.endswith(b"\n") and b"\ntotal," in b"\n" + body,
          "memory_layer: %r" % body)
    status, _, body = request(port, "GET", "/font_cache")
    check(status == 200, "font_cache: %r" % status)

    for target, expected, content_type in (
            ("/", b"<p>root index</p>", "text/html"),
            ("/sub/", b"<p>sub index</p>", "text/html"),
            ("/style.css", b"p{}", "text/css"),
            ("/pic.png", b"\x89PNG\r\n", "image/png"),
            ("/photo.JPG", b"\xff\xd8", "image/jpeg"),
            ("/notes.txt", b"text", "text/html")):
        status, headers, body = request(port, "GET", target)
        check((status, body, headers.get("content-type")) == (200, expected, content_type),
              "file %s: %r" % (target, (status, body, headers.get("content-type"))))
    for target in ("/missing.html", "/../system.ini", "/%2e%2e/system.ini", "/sub/..%2Findex.html",
                   "/sub%2findex.html", "//etc/passwd", "/sub/../../main.iet", "/..%5cmain.iet"):
        status, _, body = request(port, "GET", target)
        check((status, body) == (404, b"404 Not Found"), "refused %s: %r" % (target, body))

    # IPv6 loopback answers too.
    status, _, body = request(port, "GET", "/var/t.a", host="::1")
    check(body == b"hello", "::1: %r" % body)
finally:
    out, err = stop(game)
    workspace.close()

# --- no root: the inspector page --------------------------------------------
workspace = Workspace("server-noroot")
port = free_port()
game = start_game(velmora, workspace, make_game(workspace, port, "", root=False), 6000)
try:
    wait_for_port(port, game)
    status, headers, body = request(port, "GET", "/")
    check(status == 200 and b"Velmora inspector" in body, "inspector: %r" % body[:80])
    check(listening_addresses(1023) == [] and listening_addresses(49152) == [],
          "a port outside 1024-49151 was opened")
    status, _, body = request(port, "GET", "/style.css")
    check(status == 404, "no root serves no files: %r" % status)
finally:
    stop(game)
    workspace.close()

# --- the opt-in: every interface, Lua still for loopback only ---------------
def other_address():
    """An address of this machine that is not loopback, or None."""
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as probe:
        try:
            probe.connect(("192.0.2.123", 9))
            address = probe.getsockname()[0]
        except OSError:
            return None
    return None if address.startswith("127.") else address


for name, system_ini, extra in (("ini", "DEBUG_SERVER_ANY=1\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n", ()),
                                ("option", "DEBUG_MODE=1\nDEBUG_LEVEL=1\n",
                                 ("--debug-server-any",))):
    workspace = Workspace("server-any-" + name)
    port = free_port()
    game = start_game(velmora, workspace, make_game(workspace, port, system_ini), 6000, extra)
    try:
        wait_for_port(port, game)
        listening = listening_addresses(port)
        check(any(address.strip("0") == "" for _, address in listening),
              "%s: every interface: %r" % (name, listening))
        address = other_address()
        if address is not None:
            status, _, body = request(port, "GET", "/var/t.a", host=address)
            check(body == b"hello", "%s: GET from %s: %r" % (name, address, body))
            status, _, body = request(port, "POST", "/lua/setup", SETUP, host=address)
            check(status == 403, "%s: POST lua from %s: %r" % (name, address, status))
        else:
            print("note: no non-loopback address; the 403 rule is not exercised")
        status, _, body = request(port, "POST", "/lua/setup", SETUP)
        check(body == b"done", "%s: POST lua from loopback: %r" % (name, body))
    finally:
        out, err = stop(game)
        workspace.close()
    check(b"every network interface" in err, "%s: no warning in the log: %r" % (name, err))

if failures:
    fail("\n".join(failures))
print("ok")
