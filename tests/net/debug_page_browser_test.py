#!/usr/bin/env python3
"""The built-in inspector page in headless Chromium against a running
headless game: the variables table shows a variable the script set, the
filter narrows the table, and the Lua console shows the game's answer."""

import shutil
import sys
import tempfile
import time

from net_test_support import Workspace, fail, free_port, start_game, stop, wait_for_port

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

velmora = sys.argv[1]


def rows(driver):
    # Read in one script: the table is rebuilt every second.
    return [tuple(row) for row in driver.execute_script(
        "return Array.from(document.querySelectorAll('#vars tr'))"
        ".map(row => Array.from(row.cells).map(cell => cell.textContent));")]


workspace = Workspace("inspector")
port = free_port()
workspace.write("game/main.iet",
                # Shift_JIS, the default charset: the page decodes it.
                ("[var name=t.greeting data=こんにちは]\n[var name=t.other data=zzz]\n"
                 "[debug server=%d]\n[wait time=100000000]\n" % port).encode("cp932"))
game = start_game(velmora, workspace, workspace.root + "/game", 20000)
profile = tempfile.mkdtemp(prefix="velmora-chromium-")
driver = None
try:
    wait_for_port(port, game)
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for argument in ("--headless", "--no-sandbox", "--disable-gpu",
                     "--disable-background-networking", "--disable-component-update",
                     "--disable-sync", "--no-first-run", "--user-data-dir=" + profile):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.get("http://127.0.0.1:%d/" % port)
    wait = WebDriverWait(driver, 30)
    wait.until(lambda d: ("t.greeting", "こんにちは") in rows(d))
    if ("t.other", "zzz") not in rows(driver):
        fail("table: %r" % rows(driver))

    driver.find_element(By.ID, "filter").send_keys("greet")
    wait.until(lambda d: rows(d) == [("t.greeting", "こんにちは")])
    # The filter holds across the refresh every second.
    time.sleep(1.5)
    if rows(driver) != [("t.greeting", "こんにちは")]:
        fail("filtered table after a refresh: %r" % rows(driver))

    console = driver.find_element(By.ID, "lua")
    console.clear()
    console.send_keys("function inspector_answer(e)\n"
                      "  e:setHttpResponse('answer ' .. e:var('t.other'))\nend")
    driver.find_element(By.ID, "run").click()
    wait.until(lambda d: d.find_element(By.ID, "answer").text == "answer zzz")
    if "main.iet(4)" not in driver.find_element(By.ID, "trace").text:
        fail("call stack: %r" % driver.find_element(By.ID, "trace").text)
finally:
    if driver is not None:
        driver.quit()
    shutil.rmtree(profile, ignore_errors=True)
    stop(game)
    workspace.close()
print("ok")
