# SPDX-License-Identifier: MIT
"""The package in headless Chromium: tests/browser/index.html, copied into
a folder the package was installed into, imports it through an import map,
once from file:// and once from a local web server.

    /usr/bin/python3 browser_test.py FOLDER VERSION

Chromium refuses every module script of a file:// page (its origin is
opaque, and module scripts are fetched as CORS requests) unless it is
started with --allow-file-access-from-files, as here for the file:// run;
the web server's run needs no flag.
"""

from __future__ import annotations

import functools
import http.server
import json
import os
import pathlib
import shutil
import sys
import tempfile
import threading

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.support.ui import WebDriverWait

HERE = pathlib.Path(__file__).resolve().parent


def browser(*extra: str) -> webdriver.Chrome:
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in ["--headless=new", "--disable-gpu", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync",
              "--user-data-dir=" + tempfile.mkdtemp(prefix="kestrova-js-chromium-"), *extra]:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


def run(d: webdriver.Chrome, url: str) -> dict:
    d.get(url)
    WebDriverWait(d, 30).until(
        lambda d: d.execute_script("return document.body.dataset.result || document.body.dataset.error"))
    error = d.execute_script("return document.body.dataset.error")
    if error:
        raise SystemExit(f"browser test: {url}: {error}")
    return json.loads(d.execute_script("return document.body.dataset.result"))


def main() -> int:
    folder, version = pathlib.Path(sys.argv[1]).resolve(), sys.argv[2]
    shutil.copy(HERE / "browser" / "index.html", folder / "index.html")
    expected = {
        "host": "QN81630001X: 1 camera(s), video at /cgi-bin/video.263", "version": version,
        "unsupported": None, "hostName": "Café Nord", "location3": "Yard", "protocols": ["RTP_MCAST"],
        "names": 91, "typeError": "TypeError",
        "misspelt": [2, "ignored", "unknown-key", "CapVersion"],
        "marked": ["", ["byte-order-mark", "no-model-line"], "\ufeffModel", "\u00ef\u00bb\u00bfModel"],
        "id": "KD4066-0001",
    }
    d = browser("--allow-file-access-from-files")
    try:
        got = run(d, (folder / "index.html").as_uri())
        assert got == expected, (got, expected)
        print("browser test: file:// (--allow-file-access-from-files):", got["host"])
    finally:
        d.quit()
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args: object) -> None:
            pass

    handler = functools.partial(Quiet, directory=str(folder))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    d = browser()
    try:
        got = run(d, f"http://127.0.0.1:{server.server_address[1]}/index.html")
        assert got == expected, (got, expected)
        print("browser test: http://127.0.0.1 (no flag):", got["host"])
    finally:
        d.quit()
        server.shutdown()
    return 0


if __name__ == "__main__":
    sys.exit(main())
