#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The page in a real browser (headless Chromium through its driver): each
# test loads the page from file://, gives it texts through its own file
# input or paste box, and reads back what the page shows, which must equal
# what the native tool prints on the same bytes.
#
#   page_test.py --page DIR --kestrova NATIVE_TOOL --golden DIR --artefacts DIR [--measure]
#
# --measure also times the page on a 16-channel text and on 1 MiB, and the
# native tool on the same texts, and writes the figures (never a verdict)
# to ARTEFACTS/speed.txt.
import argparse
import base64
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import WebDriverWait

ROOT = pathlib.Path(__file__).resolve().parents[2]
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL:", what)
    return condition


# ---- What the native tool says ------------------------------------------


def native(args, cwd):
    r = subprocess.run([str(ARGS.kestrova)] + args, cwd=cwd, capture_output=True)
    return r.returncode, r.stdout.decode(), r.stderr.decode()


def shown(s):
    """A text of the tool's JSON as the page shows it: its bytes read as
    UTF-8, a control byte as its visible symbol."""
    if not isinstance(s, str):
        return str(s)
    if all(0x20 <= ord(c) <= 0x7E for c in s):
        return s
    t = s.encode("latin-1").decode("utf-8", errors="replace")
    return "".join(
        chr(0x2421) if c == "\x7f" else chr(0x2400 + ord(c)) if ord(c) < 0x20 else c for c in t
    )


def note_text(w):
    """A warning or an error of the tool's JSON, as the page words it."""
    if isinstance(w, str):
        return w
    if isinstance(w, dict) and isinstance(w.get("message"), str):
        code = w["code"] if isinstance(w.get("code"), str) else w.get("reason")
        return (code + ": " if isinstance(code, str) else "") + w["message"]
    return None


def tool_errors(out, err):
    """What the tool says of an input it could not read: its lines on
    standard error, and the error objects of its JSON output."""
    said = []
    for line in out.split("\n"):
        if line.strip():
            o = json.loads(line)
            if isinstance(o, dict) and "line_counts" not in o and "error" in o:
                said.append(note_text(o["error"]) or "")
    return said or [l for l in err.split("\n") if l.strip()]


def value_text(v):
    """A member of the tool's JSON as the page words it."""
    if isinstance(v, list):
        return ", ".join(value_text(x) for x in v)
    if isinstance(v, dict):
        if "value" in v:
            names = " (" + value_text(v["names"]) + ")" if v.get("names") else ""
            return value_text(v["value"]) + names
        return "; ".join(k + ": " + value_text(x) for k, x in v.items())
    return shown(v)


def expected_lines(result):
    return [
        {
            "outcome": l.get("outcome"),
            "line": str(l.get("line")),
            "text": shown(l.get("text", ""))[:2000],
            "reason": str(l.get("reason", "")),
            "message": shown(l.get("message", "")),
        }
        for l in result["lines"]
    ]


SKIPPED_MEMBERS = {"input", "lines", "line_counts", "warnings", "ChannelCount", "suggestion", "error"}


def field_value(f):
    v = f.get("value")
    value = "" if v is None else shown(v) if isinstance(v, str) else str(v)
    if f.get("names"):
        value += " (" + ", ".join(shown(n) for n in f["names"]) + ")"
    if v == "":
        value = "(empty)"
    return value


def expected_fields(result):
    """Every field that the tool's record names, with its value, state and
    reason: the rows that the page must show."""
    rows = {}
    for key, v in result.items():
        if key in SKIPPED_MEMBERS:
            continue
        elements = v if isinstance(v, list) else [v] if isinstance(v, dict) and "state" in v else []
        for e in elements:
            name = key
            if "channel" in e:
                name += "[%d]" % e["channel"]
            if "preset" in e:
                name += "[%d]" % e["preset"]
            rows[name] = {
                "value": field_value(e),
                "state": e["state"],
                "reason": e.get("reason", ""),
                "message": shown(e.get("message", "")),
            }
    return rows


# ---- The browser ---------------------------------------------------------


def browser(width=1200, height=1400):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    for a in [
        "--headless=new",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--user-data-dir=" + tempfile.mkdtemp(prefix="kestrova-chromium-"),
        "--window-size=%d,%d" % (width, height),
    ]:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    d.set_script_timeout(120)
    return d


def load(d, url):
    d.get(url)
    WebDriverWait(d, 30).until(lambda d: d.execute_script("return document.body.dataset.ready"))


def wait_status(d, before, timeout=60):
    """Waits until the status line changes from before, and returns it."""
    try:
        WebDriverWait(d, timeout).until(lambda d: d.find_element(By.ID, "status").text != before)
    except TimeoutException:
        pass
    return d.find_element(By.ID, "status").text


def give_files(d, paths, timeout=60):
    before = d.find_element(By.ID, "status").text
    d.find_element(By.ID, "files").send_keys("\n".join(str(p) for p in paths))
    # "Reading ...", "Explaining ..." and then the text's own status.
    status = wait_status(d, before, timeout)
    while status.startswith(("Reading", "Explaining")):
        status = wait_status(d, status, timeout)
    return status


SHOWN = """
const lines = Array.from(document.querySelectorAll('#lines li')).map((li) => ({
  outcome: li.dataset.outcome,
  label: li.querySelector('.label').textContent,
  line: li.querySelector('.number').textContent,
  text: li.querySelector('.text').firstChild ? li.querySelector('.text').firstChild.textContent : '',
  reason: li.querySelector('.why .reason').textContent,
  message: li.querySelector('.why .message').textContent,
}));
const fields = {};
for (const tr of document.querySelectorAll('#record tbody tr')) {
  const state = tr.cells[2];
  const reason = state.querySelector('.reason');
  const message = state.querySelector('.message');
  fields[tr.dataset.field] = {
    value: tr.cells[1].textContent,
    state: state.querySelector('.state').textContent,
    reason: reason ? reason.textContent.trim() : '',
    message: message ? message.textContent : '',
  };
}
const notes = Array.from(document.querySelectorAll('#notes li')).map((li) => ({cls: li.className, text: li.textContent}));
return {lines: lines, fields: fields, notes: notes, title: document.getElementById('result-title').textContent,
        counts: document.getElementById('counts').textContent,
        more: !document.getElementById('more-lines').hidden};
"""


def compare_text(d, name, result):
    got = d.execute_script(SHOWN)
    check(got["title"] == name, "%s: the page shows %r, not the text" % (name, got["title"]))
    want = expected_lines(result)
    lines = got["lines"]
    check(len(lines) == len(want), "%s: %d lines shown, the tool explains %d" % (name, len(lines), len(want)))
    for i, (g, w) in enumerate(zip(lines, want)):
        if g["label"] != g["outcome"]:
            check(False, "%s line %d: label %r for outcome %r" % (name, i + 1, g["label"], g["outcome"]))
        for k in w:
            if not check(g[k] == w[k], "%s line %d: %s shown %r, the tool says %r" % (name, i + 1, k, g[k], w[k])):
                break
    notes = [n["text"] for n in got["notes"]]
    for w in result.get("warnings", []):
        t = note_text(w)
        if t is not None:
            check(any(t in n for n in notes), "%s: the warning %r is not shown" % (name, t))
    want_fields = expected_fields(result)
    extra = {k for k in got["fields"] if not k.endswith(("(all)", "(others)"))} - set(want_fields)
    check(not extra, "%s: fields shown that the tool does not give: %s" % (name, sorted(extra)))
    for k, w in want_fields.items():
        g = got["fields"].get(k)
        if check(g is not None, "%s: field %s not shown" % (name, k)):
            check(g == w, "%s: field %s shown %r, the tool says %r" % (name, k, g, w))
    return got


# ---- The tests -----------------------------------------------------------


def test_golden(d, tmp):
    """Every golden text, given all at once through the file input: one row
    a text in the list, and each one, opened, equal to the tool."""
    texts = sorted(ARGS.golden.glob("*.txt"))
    check(len(texts) >= 10, "golden texts not found in %s" % ARGS.golden)
    give_files(d, texts)
    rows = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr")
    check(len(rows) == len(texts), "%d rows in the list of texts, %d files given" % (len(rows), len(texts)))
    for i, path in enumerate(texts):
        _, out, _ = native(["parse", "--explain", "--json", path.name], ARGS.golden)
        result = json.loads(out)
        row = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr")[i]
        cells = [c.text for c in row.find_elements(By.TAG_NAME, "td")]
        counts = result["line_counts"]
        check(
            cells[0] == path.name
            and cells[2] == str(result["ChannelCount"])
            and cells[3] == str(counts["skipped"])
            and cells[4] == str(counts["refused"]),
            "%s: list row %r" % (path.name, cells),
        )
        row.find_element(By.TAG_NAME, "button").click()
        compare_text(d, path.name, result)


def test_paste(d, tmp):
    """A text through the paste box keeps its CR LF line ends, and typing
    into the box explains it too."""
    text = (ARGS.golden / "refused-values.txt").read_bytes().replace(b"\n", b"\r\n")
    (tmp / "pasted").mkdir(exist_ok=True)
    (tmp / "pasted" / "pasted text").write_bytes(text)
    _, out, _ = native(["parse", "--explain", "--json", "pasted text"], tmp / "pasted")
    before = d.find_element(By.ID, "status").text
    d.execute_script(
        "const dt = new DataTransfer(); dt.setData('text/plain', arguments[0]);"
        "document.getElementById('paste').dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));",
        text.decode(),
    )
    wait_status(d, before)
    compare_text(d, "pasted text", json.loads(out))

    area = d.find_element(By.ID, "paste")
    area.clear()
    before = d.find_element(By.ID, "status").text
    area.send_keys("Model=QN5463\nLocation0=Hall\nPTZEnabled9=1")
    wait_status(d, before)
    (tmp / "pasted" / "pasted text").write_bytes(b"Model=QN5463\nLocation0=Hall\nPTZEnabled9=1")
    _, out, _ = native(["parse", "--explain", "--json", "pasted text"], tmp / "pasted")
    compare_text(d, "pasted text", json.loads(out))


def test_drop(d, tmp):
    """Files dropped onto the page: two at once, as a drag from a folder
    gives them."""
    names = ["single-channel.txt", "key-case.txt"]
    before = d.find_element(By.ID, "status").text
    d.execute_script(
        "const dt = new DataTransfer();"
        "for (const [name, b64] of arguments[0]) dt.items.add(new File([Uint8Array.from(atob(b64), (c) => c.charCodeAt(0))], name));"
        "document.getElementById('paste').dispatchEvent(new DragEvent('drop', {dataTransfer: dt, bubbles: true, cancelable: true}));",
        [[n, base64.b64encode((ARGS.golden / n).read_bytes()).decode()] for n in names],
    )
    status = wait_status(d, before)
    while status.startswith(("Reading", "Explaining")):
        status = wait_status(d, status)
    rows = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr")
    check([r.find_element(By.TAG_NAME, "td").text for r in rows[-2:]] == names, "dropped files are not listed")
    for row, name in zip(rows[-2:], names):
        row.find_element(By.TAG_NAME, "button").click()
        _, out, _ = native(["parse", "--explain", "--json", name], ARGS.golden)
        compare_text(d, name, json.loads(out))


def test_identification(d, tmp):
    """The identification-string box: each string of the golden list, as
    map --explain --json and params --json say."""
    ids = [l for l in (ARGS.golden / "map.ids").read_text().split("\n") if l.strip()]
    ids += ["KD", "QN5463-0123"]
    box = d.find_element(By.ID, "id-input")
    for s in ids:
        box.clear()
        box.send_keys(s)
        answered(d, s)
        _, out, _ = native(["map", "--explain", "--json", "--", s], tmp)
        want = json.loads(out)
        got = d.execute_script(
            "const r = document.getElementById('id-result');"
            "const p = r.querySelector('[data-supported]');"
            "return {supported: p ? p.dataset.supported : null,"
            " lines: Array.from(r.querySelectorAll('.id-lines li')).map((li) => li.textContent),"
            " params: Object.fromEntries(Array.from(r.querySelectorAll('table.params tr')).map((tr) => [tr.dataset.field, tr.cells[1].textContent]))};"
        )
        check(got["supported"] == ("true" if want["supported"] else "false"), "%r: supported shown %r" % (s, got["supported"]))
        check(got["lines"] == [shown(x) for x in want["explanation"]], "%r: shown %r, map says %r" % (s, got["lines"], want["explanation"]))
        if want["supported"]:
            _, out, _ = native(["params", "--json", "--", s], tmp)
            p = json.loads(out)
            want_params = {
                k: value_text(v)
                for k, v in p.items()
                if k not in ("input", "supported")
            }
            check(got["params"] == want_params, "%r: parameters shown %r, params says %r" % (s, got["params"], want_params))
        else:
            check(not got["params"], "%r: parameters shown for a string that is not supported" % s)


def test_models(d, tmp):
    _, out, _ = native(["models", "--json"], tmp)
    want = json.loads(out)
    rows = d.execute_script(
        "return Array.from(document.querySelectorAll('#model-list tbody tr')).map((tr) => [tr.cells[0].textContent, tr.cells[1].textContent]);"
    )
    check(rows == [[m["FriendlyName"], m["Family"]] for m in want], "the model list differs from kestrova models --json")
    check(len(rows) == 91, "%d friendly names listed, not 91" % len(rows))
    box = d.find_element(By.ID, "model-search")
    box.send_keys("qn816")
    rows = d.execute_script("return Array.from(document.querySelectorAll('#model-list tbody tr')).map((tr) => tr.cells[0].textContent);")
    want_q = [m["FriendlyName"] for m in want if "qn816" in m["FriendlyName"].lower() or "qn816" in m["Family"].lower()]
    check(rows == want_q and rows, "searching qn816 lists %r" % rows)
    d.find_element(By.ID, "models").screenshot(str(ARGS.artefacts / "models.png"))
    box.clear()
    box.send_keys(Keys.BACKSPACE)


def answered(d, s, timeout=30):
    """Waits until the identification box shows the answer for s."""
    WebDriverWait(d, timeout).until(lambda d: d.execute_script("return document.getElementById('id-result').dataset.for") == s)


def responsive(d, what):
    """The page still answers: a script runs, and the identification box
    explains at once."""
    d.execute_script("return 1")
    box = d.find_element(By.ID, "id-input")
    box.clear()
    box.send_keys("QN5463-0123")
    answered(d, "QN5463-0123")
    ok = d.execute_script("return document.querySelector('#id-result [data-supported]') !== null")
    check(ok, "%s: the page no longer answers" % what)


def test_hostile(d, tmp):
    """Texts that try the page: HTML in keys and values, NUL bytes, invalid
    UTF-8, 60 MiB, and files over the tool's 64 MiB cap."""
    d.execute_script("window.__alerts = []; window.alert = (m) => window.__alerts.push(String(m));")
    html = tmp / "html.txt"
    html.write_bytes(
        b"Model=<img src=x onerror=alert(1)>\n"
        b"HostName=<script>alert(2)</script>\n"
        b"Location0=<b>bold</b>&amp;\n"
        b"<svg onload=alert(3)>=1\n"
        b"RTSPAccessName=\"><iframe src=javascript:alert(4)>\n"
    )
    invalid = tmp / "invalid-utf8.txt"
    invalid.write_bytes(
        b"Model=QN54\xff3\nHostName=\xc3\x28\xa0\xa1\xed\xa0\x80\xf0\x28\x8c\x28\nLoca\x80tion0=\xfe\xfe\n"
        + bytes(range(0x80, 0x100)) * 64
    )
    nul = tmp / "nul.txt"
    nul.write_bytes(b"\0" * (1 << 20))
    nul_after = tmp / "nul-after-model.txt"
    nul_after.write_bytes(b"Model=QN5463\nHostName=a\0HostName=b\n")
    for path in (html, invalid, nul, nul_after):
        give_files(d, [path])
        _, out, err = native(["parse", "--explain", "--json", path.name], tmp)
        got = compare_text(d, path.name, json.loads(out))
        if err.strip():
            check(any(n["cls"] in ("warning", "error") for n in got["notes"]), "%s: the tool's warning is not shown" % path.name)
    # Shown as text: no element that the texts could have made.
    made = d.execute_script(
        "return document.querySelectorAll('#result img, #result script, #result svg, #result b, #result iframe, img').length"
    )
    check(made == 0, "HTML of a text became %d elements" % made)
    give_files(d, [html])
    got = d.execute_script(SHOWN)
    check(got["fields"].get("Model", {}).get("value") == "<img src=x onerror=alert(1)>", "the HTML value is not shown as text")
    check(d.execute_script("return window.__alerts.length") == 0, "a text's script ran")
    responsive(d, "after the hostile texts")

    # 60 MiB of a real 16-channel text, tiled.
    tile = (ROOT / "bench/data/server_16ch.txt").read_bytes()
    big = tmp / "60MiB.txt"
    big.write_bytes((tile * (60 * 1048576 // len(tile) + 1))[: 60 * 1048576])
    # The longest task of the page's own thread while the tool works.
    d.execute_script(
        "window.__longest = 0; new PerformanceObserver((list) => { for (const e of list.getEntries())"
        " window.__longest = Math.max(window.__longest, e.duration); }).observe({type: 'longtask'});"
    )
    t0 = time.monotonic()
    status = give_files(d, [big], timeout=120)
    elapsed = time.monotonic() - t0
    longest = d.execute_script("return window.__longest")
    _, out, _ = native(["parse", "--json", big.name], tmp)
    want = json.loads(out)
    got = d.execute_script(SHOWN)
    check("parsed in" in status, "60 MiB: status %r" % status)
    want_fields = expected_fields(want)
    check(all(got["fields"].get(k) == w for k, w in want_fields.items()), "60 MiB: the record differs from parse --json")
    check(str(want["line_counts"]["taken"]) + " taken" in got["counts"], "60 MiB: counts %r" % got["counts"])
    check(not got["lines"] and any(n["cls"] == "warning" for n in got["notes"]), "60 MiB: the lines are listed, or no note says why not")
    responsive(d, "after 60 MiB")
    FIGURES.append(
        "60 MiB text (parse --json, the record and the counts): %.2f s from the file input to the page shown; %s; "
        "the page's longest task meanwhile %.0f ms (none over 50 ms: 0)" % (elapsed, status, longest)
    )
    big.unlink()

    # Over the cap: the tool refuses by the size, the page reads no more
    # than one byte over it, whatever the file's size.
    for size, label in ((64 * 1048576 + 1, "64 MiB + 1 byte"), (4 << 30, "4 GiB")):
        over = tmp / ("over-%d.txt" % size)
        with open(over, "wb") as f:
            f.truncate(size)
        t0 = time.monotonic()
        status = give_files(d, [over], timeout=120)
        elapsed = time.monotonic() - t0
        code, out, err = native(["parse", "--json", over.name], tmp)
        said = tool_errors(out, err)
        got = d.execute_script(SHOWN)
        errors = [n["text"] for n in got["notes"] if n["cls"] == "error"]
        check(
            code == 2 and said and all(any(t in e for e in errors) for t in said),
            "%s: the page shows %r, the tool says %r" % (label, errors, said),
        )
        check(not got["lines"] and not got["fields"], "%s: a record or lines shown for a text not read" % label)
        responsive(d, "after " + label)
        FIGURES.append("%s file: refused in %.2f s (%s)" % (label, elapsed, "; ".join(said)))
        over.unlink()


def test_keyboard(d, tmp):
    """The lines with the keyboard alone: Tab reaches the list, the arrow
    keys select a line, and its reason is then shown."""
    give_files(d, [ARGS.golden / "refused-values.txt"])
    d.execute_script("document.activeElement.blur(); window.scrollTo(0, 0)")
    active = None
    for _ in range(40):
        ActionChains(d).send_keys(Keys.TAB).perform()
        active = d.execute_script("const a = document.activeElement; return a.closest('#lines') ? a.dataset.index : null")
        if active is not None:
            break
    check(active == "0", "Tab does not reach the lines")
    ActionChains(d).send_keys(Keys.ARROW_DOWN).send_keys(Keys.ARROW_DOWN).perform()
    state = d.execute_script(
        "const a = document.activeElement; const w = a.querySelector('.why').getBoundingClientRect();"
        "return {index: a.dataset.index, selected: a.classList.contains('selected'), width: w.width,"
        " reason: a.querySelector('.why .reason').textContent}"
    )
    check(state["index"] == "2" and state["selected"] and state["width"] > 50, "arrow keys: %r" % state)
    d.find_element(By.ID, "result").screenshot(str(ARGS.artefacts / "parsed-text.png"))
    # The README's picture: the top of the same text in a small window.
    size = d.get_window_size()
    d.set_window_size(1000, 640)
    d.execute_script("document.getElementById('result').scrollIntoView(); window.scrollBy(0, -8)")
    d.save_screenshot(str(ARGS.artefacts / "readme.png"))
    d.set_window_size(size["width"], size["height"])
    # Every control has a name for a screen reader.
    unnamed = d.execute_script(
        "return Array.from(document.querySelectorAll('input, textarea, button')).filter((e) =>"
        " !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim()).map((e) => e.id || e.outerHTML)"
    )
    check(not unnamed, "controls without a label: %r" % unnamed)


def test_copy(d, tmp):
    """The two copy buttons put the tool's own text and its own JSON on the
    clipboard."""
    d.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    path = tmp / "copied.txt"
    path.write_bytes(b"Model=QN5463\nHostName=a\0b\n")
    give_files(d, [path])
    for button, args in (("copy-text", ["parse", "--explain"]), ("copy-json", ["parse", "--explain", "--json"])):
        d.execute_script("document.getElementById('copy-status').textContent = ''")
        d.find_element(By.ID, button).click()
        WebDriverWait(d, 10).until(lambda d: d.find_element(By.ID, "copy-status").text)
        got = d.execute_async_script("const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))")
        _, out, err = native(args + [path.name], tmp)
        want = out + err if button == "copy-text" else out
        check(got == want, "%s copies %r, the tool prints %r" % (button, got[:200], want[:200]))


def test_no_requests(d, url_base):
    """Nothing but the page's own files is loaded, and the console holds no
    error (a request the policy refused would be one)."""
    names = d.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
    check(all(n.startswith(url_base) for n in names), "requests beyond the page's files: %r" % names)
    logs = [e for e in d.get_log("browser") if e["level"] == "SEVERE" and "favicon.ico" not in e["message"]]
    check(not logs, "console errors: %r" % logs)


def test_narrow(tmp):
    d = browser(380, 900)
    try:
        load(d, PAGE_URL)
        give_files(d, [ARGS.golden / "channel-forms.txt"])
        wide = d.execute_script("return document.documentElement.scrollWidth - document.documentElement.clientWidth")
        check(wide <= 0, "on a narrow screen the page is %d pixels too wide" % wide)
        d.save_screenshot(str(ARGS.artefacts / "narrow.png"))
    finally:
        d.quit()


def test_server(tmp):
    """The same page from a static web server."""
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    handler = functools.partial(Quiet, directory=str(ARGS.page))
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    d = browser()
    try:
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        load(d, base + "index.html")
        give_files(d, [ARGS.golden / "channel-forms.txt"])
        _, out, _ = native(["parse", "--explain", "--json", "channel-forms.txt"], ARGS.golden)
        compare_text(d, "channel-forms.txt", json.loads(out))
        test_no_requests(d, base)
    finally:
        d.quit()
        server.shutdown()


# ---- Speed (figures only) -------------------------------------------------


def measure(d, tmp):
    tile = (ROOT / "bench/data/server_16ch.txt").read_bytes()
    mib = (tile * (1048576 // len(tile) + 1))[:1048576]
    lines = []
    for name, data, runs in (("server_16ch (%d bytes)" % len(tile), tile, 101), ("1 MiB of server_16ch", mib, 15)):
        ms = d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const b = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)); const ms = [];"
            "const tool = [];"
            "(async () => {"
            "for (let i = 0; i < arguments[1]; i++) { const r = await window.kestrovaPage.explainBytes(b); ms.push(r.ms); tool.push(r.tool); }"
            "ms.sort((x, y) => x - y); tool.sort((x, y) => x - y);"
            "done([ms[0], ms[ms.length >> 1], tool[0], tool[tool.length >> 1]]); })();",
            base64.b64encode(data).decode(),
            runs,
        )
        path = tmp / "measured.txt"
        path.write_bytes(data)
        best = None
        for _ in range(runs if runs < 30 else 30):
            t0 = time.perf_counter()
            native(["parse", "--explain", "--json", path.name], tmp)
            t = (time.perf_counter() - t0) * 1000
            best = t if best is None else min(best, t)
        lines.append(
            "%s: page %.2f ms fastest, %.2f ms median of %d (tool run and JSON read; the tool run alone "
            "%.2f ms fastest, %.2f ms median); native tool %.2f ms fastest (whole process)"
            % (name, ms[0], ms[1], runs, ms[2], ms[3], best)
        )
    # The whole path of a text given to the page: the tool, the JSON, the
    # record and the first lines drawn, and the page laid out again.
    four = (tile * (4 * 1048576 // len(tile) + 1))[: 4 * 1048576]
    for name, data, runs in (("server_16ch", tile, 9), ("1 MiB of server_16ch", mib, 5), ("4 MiB of server_16ch", four, 3)):
        drawn = d.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const b = Uint8Array.from(atob(arguments[0]), (c) => c.charCodeAt(0)); const ms = [];"
            "(async () => {"
            "const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));"
            "for (let i = 0; i < arguments[1]; i++) { await frame(); const t0 = performance.now();"
            " await window.kestrovaPage.addTexts([{name: 'drawn', bytes: b, size: b.length}]);"
            " document.body.offsetHeight; ms.push(performance.now() - t0); }"
            "ms.sort((x, y) => x - y); done([ms[0], ms[ms.length >> 1]]); })();",
            base64.b64encode(data).decode(),
            runs,
        )
        lines.append(
            "%s given to the page, drawn and laid out (tool, JSON, record and the first lines): "
            "%.2f ms fastest, %.2f ms median of %d" % (name, drawn[0], drawn[1], runs)
        )
    FIGURES.extend(lines)


def main():
    global ARGS, PAGE_URL, FIGURES
    ap = argparse.ArgumentParser()
    ap.add_argument("--page", required=True, type=pathlib.Path)
    ap.add_argument("--kestrova", required=True, type=pathlib.Path)
    ap.add_argument("--golden", default=ROOT / "tests/tool/golden", type=pathlib.Path)
    ap.add_argument("--artefacts", required=True, type=pathlib.Path)
    ap.add_argument("--measure", action="store_true")
    ap.add_argument("--quick", action="store_true", help="the golden texts and identification strings alone")
    ARGS = ap.parse_args()
    ARGS.page = ARGS.page.resolve()
    ARGS.kestrova = ARGS.kestrova.resolve()
    ARGS.golden = ARGS.golden.resolve()
    ARGS.artefacts.mkdir(parents=True, exist_ok=True)
    PAGE_URL = ARGS.page.as_uri() + "/index.html"
    FIGURES = []
    tmp = pathlib.Path(tempfile.mkdtemp(prefix="kestrova-page-"))
    try:
        d = browser()
        try:
            load(d, PAGE_URL)
            tests = (test_golden, test_paste, test_drop, test_identification, test_models, test_keyboard, test_copy, test_hostile)
            if ARGS.quick:
                tests = (test_golden, test_identification, test_models)
            for test in tests:
                print("---", test.__name__)
                test(d, tmp)
            test_no_requests(d, ARGS.page.as_uri())
            if ARGS.measure:
                print("--- measure")
                measure(d, tmp)
        finally:
            d.quit()
        if not ARGS.quick:
            print("--- test_narrow")
            test_narrow(tmp)
            print("--- test_server")
            test_server(tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)
    for f in FIGURES:
        print(f)
    (ARGS.artefacts / "figures.txt").write_text("".join(f + "\n" for f in FIGURES))
    if failures:
        print("%d page test failures" % len(failures))
        return 1
    print("page tests passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
