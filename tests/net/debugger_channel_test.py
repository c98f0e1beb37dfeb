#!/usr/bin/env python3
"""The debugger tool and a headless game end to end: the game's log lines
reach velmora-debug in order (two of them in one frame), Shift_JIS text
arrives as UTF-8, the tool ends on the game's EXIT, and a game in debug mode
2 without a debugger runs on quietly."""

import subprocess
import sys

from net_test_support import Workspace, fail

velmora, debugger = sys.argv[1], sys.argv[2]


def run_case(name, system_ini, script, expected):
    workspace = Workspace("channel-" + name)
    try:
        workspace.write("game/system.ini", system_ini)
        workspace.write("game/main.iet", script)
        tool = subprocess.Popen([debugger, "--no-color"], env=workspace.env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        # The tool tells when its channel exists.
        if b"waiting" not in tool.stderr.readline():
            fail("velmora-debug did not start")
        game = subprocess.run([velmora, "--headless", "--frames", "20",
                               workspace.root + "/game"],
                              env=workspace.env, capture_output=True, timeout=120)
        if game.returncode != 0:
            fail("%s: the game failed: %r" % (name, game.stderr))
        try:
            out, _ = tool.communicate(timeout=20)
        except subprocess.TimeoutExpired:
            tool.kill()
            fail("%s: velmora-debug did not end on EXIT" % name)
        if tool.returncode != 0:
            fail("%s: velmora-debug ended with %d" % (name, tool.returncode))
        if out.decode("utf-8") != expected:
            fail("%s: the debugger printed %r, not %r" % (name, out, expected))
    finally:
        workspace.close()


# Two lines in one frame, then one in a later frame; level 3 is filtered out.
run_case("utf8",
         "[WINDOWS]\nCHARSET=UTF-8\nDEBUG_MODE=2\nDEBUG_LEVEL=2\n",
         "[debugprint level=1 data=first][debugprint level=2 data=second]\n"
         "[wait time=50]\n[debugprint level=3 data=hidden][debugprint level=1 data=third]\n",
         "main.iet(1): first\nmain.iet(1): second\nmain.iet(3): third\n")

# A Shift_JIS game (the default charset) switching to mode 2 with the tag.
run_case("sjis",
         "[WINDOWS]\nDEBUG_LEVEL=2\n",
         "[debug mode=2]\n[debugprint level=1 data=日本語の行]\n".encode("cp932"),
         "main.iet(2): 日本語の行\n")

# Without a debugger, debug mode 2 loses its lines and nothing else happens.
workspace = Workspace("channel-alone")
try:
    workspace.write("game/system.ini", "[WINDOWS]\nCHARSET=UTF-8\nDEBUG_MODE=2\nDEBUG_LEVEL=3\n")
    workspace.write("game/main.iet", "[debugprint level=1 data=lost][var name=s.alone data=1]\n")
    game = subprocess.run([velmora, "--headless", "--frames", "5", "--dump-vars", "-",
                           workspace.root + "/game"],
                          env=workspace.env, capture_output=True, timeout=120)
    if game.returncode != 0 or b"s.alone=1\n" not in game.stdout or game.stderr:
        fail("a game without its debugger: %r" % (game,))
finally:
    workspace.close()

help_run = subprocess.run([debugger, "--help"], capture_output=True)
if help_run.returncode != 0 or b"usage: velmora-debug" not in help_run.stdout:
    fail("velmora-debug --help: %r" % (help_run,))
print("ok")
