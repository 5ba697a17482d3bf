#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# The page in a real browser (headless Chromium through its driver): each
# test loads the page from file://, gives it texts through its own file
# input or paste box, and reads back what the page shows, which must equal
# what the native tool prints on the same bytes: its JSON, and its plain
# output where the page shows the rows that the tool prints. Where the page
# words a thing of its own (a count, a note, a text that is not ASCII), the
# test holds it to a literal string, never to a second copy of the page's
# logic. test_layout leaves screenshots at 380 and 1280 pixels
# (ARTEFACTS/texts-380.png, texts-1280.png).
#
#   page_test.py --page DIR --kestrova NATIVE_TOOL --golden DIR --artefacts DIR [--measure]
#
# --measure also times the page on a 16-channel text and on 1 MiB, and the
# native tool on the same texts, and writes the figures (never a verdict)
# to ARTEFACTS/figures.txt.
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


def plain(s):
    """A text of the tool's JSON that the page shows as it stands: printable
    ASCII. Any other is checked against a literal of the test's own."""
    return isinstance(s, str) and all(0x20 <= ord(c) <= 0x7E for c in s)


def tool_errors(out, err):
    """What the tool says of an input it could not read: the messages of
    the error objects of its JSON output, or its lines on standard error."""
    said = []
    for line in out.split("\n"):
        if line.strip():
            o = json.loads(line)
            if isinstance(o, dict) and "line_counts" not in o and isinstance(o.get("error"), dict):
                said.append(o["error"]["message"])
    return said or [l for l in err.split("\n") if l.strip()]


def plain_rows(out):
    """The rows of plain parse or params output: (label, the rest)."""
    rows = []
    for line in out.split("\n"):
        if line.strip():
            label, _, rest = line.partition("  ")
            rows.append((label, rest.strip()))
    return rows


def tool_on(path, cwd):
    """parse --strict --explain --json and plain parse on one text."""
    code, out, err = native(["parse", "--strict", "--explain", "--json", path], cwd)
    _, printed, _ = native(["parse", path], cwd)
    return {"code": code, "result": json.loads(out), "stderr": err, "rows": plain_rows(printed)}


def json_elements(result):
    """Each field or element of the record that a line set or refused, by
    the label that plain parse prints for it."""
    elements = {}
    for key, v in result.items():
        for e in v if isinstance(v, list) else [v] if isinstance(v, dict) and "state" in v else []:
            label = key + "".join("[%d]" % e[k] for k in ("channel", "preset") if k in e)
            elements[label] = e
    return elements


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
        # Figures of the script heap (test_kept), to the byte, and a way to
        # collect its garbage before reading it.
        "--enable-precise-memory-info",
        "--js-flags=--expose-gc",
        "--user-data-dir=" + tempfile.mkdtemp(prefix="kestrova-chromium-"),
        "--window-size=%d,%d" % (max(width, 500), height),
    ]:
        options.add_argument(a)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    d = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    d.set_script_timeout(120)
    # A headless window is at least 500 pixels wide; the page is laid out
    # at the width asked for.
    viewport(d, width, height)
    return d


def viewport(d, width, height):
    d.execute_cdp_cmd(
        "Emulation.setDeviceMetricsOverride", {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False}
    )


def screenshot(d, css, path):
    """The part of the page that css names, as laid out at the viewport's
    width: the viewport is made as tall as the page, so that nothing is
    laid out again for the picture."""
    width = d.execute_script("return window.innerWidth")
    viewport(d, width, d.execute_script("return document.documentElement.scrollHeight"))
    d.execute_script("window.scrollTo(0, 0)")
    r = d.execute_script(
        "const r = document.querySelector(arguments[0]).getBoundingClientRect(); return [r.left, r.top, r.width, r.height]", css
    )
    img = d.execute_cdp_cmd(
        "Page.captureScreenshot",
        {"format": "png", "clip": {"x": r[0], "y": r[1], "width": r[2], "height": r[3], "scale": 1}},
    )
    pathlib.Path(path).write_bytes(base64.b64decode(img["data"]))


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


def settled(d, status, timeout=60):
    """Waits past "Reading ..." to the status of the text shown."""
    while status.startswith(("Reading", "Explaining")):
        status = wait_status(d, status, timeout)
    return status


def give_files(d, paths, timeout=60):
    before = d.find_element(By.ID, "status").text
    d.find_element(By.ID, "files").send_keys("\n".join(str(p) for p in paths))
    return settled(d, wait_status(d, before, timeout), timeout)


SHOWN = """
const lines = Array.from(document.querySelectorAll('#lines li')).map((li) => ({
  outcome: li.dataset.outcome,
  label: li.querySelector('.label').firstChild.textContent,
  mark: li.dataset.mark || '',
  line: li.querySelector('.number').textContent,
  text: li.querySelector('.text').firstChild ? li.querySelector('.text').firstChild.textContent : '',
  reason: li.querySelector('.why .reason').textContent,
  message: li.querySelector('.why .message').textContent,
}));
const fields = [];
for (const tr of document.querySelectorAll('#record tbody tr')) {
  if (tr.classList.contains('why-row')) {
    const f = fields[fields.length - 1];
    const reason = tr.querySelector('.reason');
    f.reason = reason ? reason.textContent : '';
    f.message = Array.from(tr.querySelectorAll('.message'), (m) => m.textContent).join(' ');
    continue;
  }
  const state = tr.cells[2].querySelector('.state');
  fields.push({
    label: tr.dataset.field,
    value: tr.cells[1].textContent,
    state: state ? state.textContent : '',
    where: Array.from(tr.cells[2].querySelectorAll('.where'), (w) => w.textContent).join(', '),
    reason: '',
    message: '',
  });
}
const notes = Array.from(document.querySelectorAll('#notes li')).map((li) => ({cls: li.className, text: li.textContent}));
return {lines: lines, fields: fields, notes: notes, title: document.getElementById('result-title').textContent,
        counts: document.getElementById('counts').textContent,
        more: !document.getElementById('more-lines').hidden};
"""

LIST = """
return Array.from(document.querySelectorAll('#text-list tbody tr')).map((tr) =>
  Object.fromEntries(Array.from(tr.cells).slice(0, -1).map((c) => [c.dataset.label, c.textContent])));
"""
HELD = "return window.kestrovaPage.heldBytes ? window.kestrovaPage.heldBytes() : -1"
COLUMNS = ["Text", "Model", "Channels", "Skipped", "Refused", "Ignored", "Not as sent", "Warnings", "Strict"]


def compare_text(d, name, tool, literal=None):
    """What the page shows of the text open, against the tool's output on
    it: its lines against parse --strict --explain --json, its record row
    for row against plain parse. A text of the tool's JSON that is not
    printable ASCII is checked against literal[(row label or line number,
    member)] where the test gives one."""
    literal = literal or {}
    result = tool["result"]
    got = d.execute_script(SHOWN)
    check(got["title"] == name, "%s: the page shows %r, not the text" % (name, got["title"]))

    def same(where, what, shown, said):
        want = said if plain(said) or not isinstance(said, str) else literal.get((where, what))
        if want is None:
            return True
        return check(shown == str(want), "%s %s: %s shown %r, the tool says %r" % (name, where, what, shown, want))

    want_lines = result.get("lines", [])
    check(len(got["lines"]) == len(want_lines), "%s: %d lines shown, the tool explains %d" % (name, len(got["lines"]), len(want_lines)))
    for g, w in zip(got["lines"], want_lines):
        where = "line %s" % w["line"]
        ok = check(g["outcome"] == w["outcome"] and g["label"] == w["outcome"], "%s %s: shown %r, the tool says %r" % (name, where, g["label"], w["outcome"]))
        ok = ok and check(g["line"] == str(w["line"]) and g["reason"] == w["reason"], "%s %s: number and reason %r" % (name, where, g))
        ok = ok and same(where, "text", g["text"], w["text"][:2000])
        ok = ok and same(where, "message", g["message"], w["message"])
    notes = [n["text"] for n in got["notes"]]
    for w in result.get("warnings", []):
        check(any(w["message"] in n for n in notes), "%s: the warning %r is not shown" % (name, w["message"]))

    # The record: the rows of plain parse, in its order, and no other.
    labels = [f["label"] for f in got["fields"]]
    want_labels = [label for label, _ in tool["rows"]]
    check(labels == want_labels, "%s: record rows %r, parse prints %r" % (name, labels, want_labels))
    elements = json_elements(result)
    for f in got["fields"]:
        e = elements.get(f["label"])
        if e is None:
            continue
        v = e["value"]
        # A version that a line gave shows as plain parse prints it, major.minor.
        if "major" in e:
            v = "%d.%d" % (e["major"], e["minor"])
        if e.get("names"):
            v = "%s (%s)" % (v, ", ".join(e["names"]))
        if isinstance(e["value"], str):
            # Text values stand between quotes, as plain parse prints them.
            check(f["value"][:1] == '"' and f["value"][-1:] == '"', "%s %s: value %r unquoted" % (name, f["label"], f["value"]))
            ok = same(f["label"], "value", f["value"][1:-1], v)
        else:
            ok = same(f["label"], "value", f["value"], v)
        ok = ok and check(f["state"] == e["state"], "%s %s: state %r, the tool says %r" % (name, f["label"], f["state"], e["state"]))
        ok = ok and check(f["reason"] == e.get("reason", ""), "%s %s: reason %r, the tool says %r" % (name, f["label"], f["reason"], e.get("reason")))
        ok = ok and same(f["label"], "message", f["message"], e.get("message", ""))
    return got


# ---- The tests -----------------------------------------------------------


def test_golden(d, tmp):
    """Every golden text, given all at once through the file input: one row
    a text in the list, and each one, opened, equal to the tool."""
    texts = sorted(ARGS.golden.glob("*.txt"))
    check(len(texts) >= 10, "golden texts not found in %s" % ARGS.golden)
    give_files(d, texts)
    rows = d.execute_script(LIST)
    check(len(rows) == len(texts), "%d rows in the list of texts, %d files given" % (len(rows), len(texts)))
    # The byte-order mark that the tool's JSON gives as three bytes, as the
    # page shows it, as its bytes, as the tool does.
    literal = {("line 1", "text"): "\\xef\\xbb\\xbfModel=QN8163"}
    for i, path in enumerate(texts):
        tool = tool_on(path.name, ARGS.golden)
        result = tool["result"]
        counts = result["line_counts"]
        want = {
            "Text": path.name,
            "Channels": str(result["ChannelCount"]),
            "Skipped": str(counts["skipped"]),
            "Refused": str(counts["refused"]),
            "Ignored": str(counts["ignored"]),
            "Not as sent": str(counts["altered"]),
            "Warnings": ", ".join(w["code"] for w in result["warnings"]),
            "Strict": {0: "passes", 1: "fails"}[tool["code"]],
        }
        got = {k: rows[i].get(k) for k in want} if i < len(rows) else None
        check(got == want, "%s: list row %r, the tool says %r" % (path.name, got, want))
        d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr")[i].find_element(By.TAG_NAME, "button").click()
        compare_text(d, path.name, tool, literal)


def test_losses(d, tmp):
    """A text of every kind of loss, as support reads it: the rows that
    parse prints (Location (others) on a 4-channel model with Location0 to
    Location3 set), the line taken not as sent and the byte-order mark
    marked, and the list telling ignored lines, lines not as sent,
    warnings and the verdict of --strict apart from a clean text."""
    (tmp / "losses").mkdir(exist_ok=True)
    texts = {
        "four-locations.txt": b"Model=QN5463\nLocation0=a\nLocation1=b\nLocation2=c\nLocation3=d\n",
        "misspelt.txt": b"Model=QN5463\nHostNme=lobby\n",
        "flags.txt": b"Model=QN5463\nVideoCodec=JPEG,BOGUS\n",
        "mark.txt": b"\xef\xbb\xbfModel=QN5463\nHostName=a\n",
        "clean.txt": b"Model=QN5463\nHostName=lobby\n",
    }
    paths = []
    for name, data in texts.items():
        (tmp / "losses" / name).write_bytes(data)
        paths.append(tmp / "losses" / name)
    give_files(d, paths)
    rows = d.execute_script(LIST)
    want = [
        ["four-locations.txt", "QN5463", "4", "0", "0", "0", "0", "", "passes"],
        ["misspelt.txt", "QN5463", "4", "0", "0", "1", "0", "", "fails"],
        ["flags.txt", "QN5463", "4", "0", "0", "0", "1", "", "fails"],
        ["mark.txt", "(none)", "0", "1", "0", "0", "0", "byte-order-mark, no-model-line", "fails"],
        ["clean.txt", "QN5463", "4", "0", "0", "0", "0", "", "passes"],
    ]
    got = [[r.get(k) for k in COLUMNS] for r in rows[-5:]]
    check(got == want, "the list of texts: %r" % got)
    buttons = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr button")[-5:]

    buttons[0].click()
    got = compare_text(d, "four-locations.txt", tool_on("four-locations.txt", tmp / "losses"))
    labels = [f["label"] for f in got["fields"]]
    check(labels[:9] == ["Model", "ChannelCount", "HostName", "Location[0]", "Location[1]", "Location[2]",
                         "Location[3]", "Location (others)", "Preset (all)"], "four locations: rows %r" % labels[:9])
    others = next((f for f in got["fields"] if f["label"] == "Location (others)"), {})
    check(others.get("value") == '""' and others.get("state") == "default", "Location (others): %r" % others)
    check(got["counts"] == "5 taken, 0 skipped, 0 refused, 0 ignored; 4 channels", "four locations: counts %r" % got["counts"])
    check(["Every line reached the record as sent: 'kestrova parse --strict' passes this text."] == [n["text"] for n in got["notes"]],
          "four locations: notes %r" % got["notes"])

    buttons[1].click()
    got = compare_text(d, "misspelt.txt", tool_on("misspelt.txt", tmp / "losses"))
    check(got["counts"] == "1 taken, 0 skipped, 0 refused, 1 ignored; 4 channels", "misspelt: counts %r" % got["counts"])
    check([n["text"] for n in got["notes"]] == ["Not every line reached the record as sent: 'kestrova parse --strict' fails this text: 1 line ignored"],
          "misspelt: notes %r" % got["notes"])

    buttons[2].click()
    got = compare_text(d, "flags.txt", tool_on("flags.txt", tmp / "losses"))
    check([(l["label"], l["mark"]) for l in got["lines"]] == [("taken", ""), ("taken", "not as sent")], "flags: lines %r" % got["lines"])
    check(got["counts"] == "2 taken (1 not as sent), 0 skipped, 0 refused, 0 ignored; 4 channels", "flags: counts %r" % got["counts"])
    codec = next((f for f in got["fields"] if f["label"] == "VideoCodec"), {})
    check(codec.get("value") == "1 (JPEG)" and codec.get("reason") == "unknown-names", "flags: VideoCodec %r" % codec)

    buttons[3].click()
    got = compare_text(d, "mark.txt", tool_on("mark.txt", tmp / "losses"), {("line 1", "text"): "\\xef\\xbb\\xbfModel=QN5463"})
    check([(l["label"], l["mark"]) for l in got["lines"]] == [("skipped", "and a warning of the text"), ("taken", "")], "mark: lines %r" % got["lines"])
    count = next((f for f in got["fields"] if f["label"] == "ChannelCount"), {})
    check(count.get("value") == "0" and count.get("message") == "no Model line: a byte-order mark hides line 1's", "mark: ChannelCount %r" % count)


def test_paste(d, tmp):
    """A text through the paste box keeps its CR LF line ends, and typing
    into the box explains it too."""
    text = (ARGS.golden / "refused-values.txt").read_bytes().replace(b"\n", b"\r\n")
    (tmp / "pasted").mkdir(exist_ok=True)
    (tmp / "pasted" / "pasted text").write_bytes(text)
    tool = tool_on("pasted text", tmp / "pasted")
    before = d.find_element(By.ID, "status").text
    d.execute_script(
        "const dt = new DataTransfer(); dt.setData('text/plain', arguments[0]);"
        "document.getElementById('paste').dispatchEvent(new ClipboardEvent('paste', {clipboardData: dt, bubbles: true, cancelable: true}));",
        text.decode(),
    )
    wait_status(d, before)
    compare_text(d, "pasted text", tool)

    area = d.find_element(By.ID, "paste")
    area.clear()
    before = d.find_element(By.ID, "status").text
    area.send_keys("Model=QN5463\nLocation0=Hall\nPTZEnabled9=1")
    wait_status(d, before)
    (tmp / "pasted" / "pasted text").write_bytes(b"Model=QN5463\nLocation0=Hall\nPTZEnabled9=1")
    compare_text(d, "pasted text", tool_on("pasted text", tmp / "pasted"))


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
    settled(d, wait_status(d, before))
    rows = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr")
    check([r.find_element(By.TAG_NAME, "td").text for r in rows[-2:]] == names, "dropped files are not listed")
    for row, name in zip(rows[-2:], names):
        row.find_element(By.TAG_NAME, "button").click()
        compare_text(d, name, tool_on(name, ARGS.golden))


ID_SHOWN = """
const r = document.getElementById('id-result');
const p = r.querySelector('[data-supported]');
return {supported: p ? p.dataset.supported : null, text: r.textContent,
  lines: Array.from(r.querySelectorAll('.id-lines li')).map((li) => li.textContent),
  suggestion: r.querySelector('.suggestion') ? r.querySelector('.suggestion').textContent : null,
  params: Array.from(r.querySelectorAll('table.params tr')).map((tr) => [tr.dataset.field, tr.cells[1].textContent])};
"""


def id_shown(d, s):
    box = d.find_element(By.ID, "id-input")
    box.clear()
    box.send_keys(s)
    answered(d, s)
    return d.execute_script(ID_SHOWN)


def test_identification(d, tmp):
    """The identification-string box: each string of the golden list, as
    map --explain --json says, with the parameters that plain params prints
    for a supported one; no "null" where the tool has no suggestion; and the
    page's own parts where the tool names its commands."""
    ids = [l for l in (ARGS.golden / "map.ids").read_text().split("\n") if l.strip()]
    ids += ["KD", "QN5463-0123", " qn5463-0123"]
    for s in ids:
        got = id_shown(d, s)
        _, out, _ = native(["map", "--explain", "--json", "--", s], tmp)
        want = json.loads(out)
        check(got["supported"] == ("true" if want["supported"] else "false"), "%r: supported shown %r" % (s, got["supported"]))
        check("null" not in got["text"], "%r: the page shows null: %r" % (s, got["text"]))
        said = [x for x in want["explanation"] if "'kestrova " not in x]
        check([x for x in got["lines"] if x in said] == said, "%r: shown %r, map says %r" % (s, got["lines"], want["explanation"]))
        suggestion = want.get("suggestion")
        check(got["suggestion"] == (None if suggestion is None else "Nearest supported form: " + suggestion),
              "%r: suggestion shown %r, map gives %r" % (s, got["suggestion"], suggestion))
        if want["supported"]:
            _, out, _ = native(["params", "--", s], tmp)
            check(got["params"] == [list(r) for r in plain_rows(out)], "%r: parameters shown %r, params prints %r" % (s, got["params"], out))
        elif not any("alone is a friendly name" in x for x in want["explanation"]):
            check(not got["params"], "%r: parameters shown for a string that is not supported" % s)

    got = id_shown(d, "KD")
    check(got["suggestion"] is None and got["lines"] == [
        'identification string "KD", 2 characters',
        "not supported; an identification string has at least 11 characters: a friendly name and the device's own "
        'characters after it, such as "QN5463-0123"; this one has 2 characters'], "KD: %r" % got)
    got = id_shown(d, "ZZ9999-0123456789")
    check(got["suggestion"] is None and got["lines"][1:] == [
        "not supported; no friendly name and no long code begins it; the Models part of this page lists the "
        "friendly names, and an identification string begins with one of them"], "ZZ9999-0123456789: %r" % got)
    got = id_shown(d, "QN5463")
    _, out, _ = native(["params", "--name", "QN5463"], tmp)
    check(got["lines"][1:] == [
        "not supported; an identification string has at least 11 characters: a friendly name and the device's own "
        'characters after it, such as "QN5463-0123"; "QN5463" alone is a friendly name, whose family\'s parameters are below']
        and got["params"] == [list(r) for r in plain_rows(out)], "QN5463: %r" % got)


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
    # The invalid UTF-8 as the page shows it: each byte that is no UTF-8
    # a replacement character.
    literal = {
        ("line 1", "text"): "Model=QN54\ufffd3",
        ("Model", "value"): "QN54\ufffd3",
        ("line 2", "text"): "HostName=\ufffd(\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd(\ufffd(",
        ("HostName", "value"): "\ufffd(\ufffd\ufffd\ufffd\ufffd\ufffd\ufffd(\ufffd(",
    }
    for path in (html, invalid, nul, nul_after):
        give_files(d, [path])
        tool = tool_on(path.name, tmp)
        err = tool["stderr"]
        got = compare_text(d, path.name, tool, literal)
        if err.strip():
            check(any(n["cls"].split()[0] in ("warning", "error", "strict") for n in got["notes"]), "%s: the tool's warning is not shown" % path.name)
    # Shown as text: no element that the texts could have made.
    made = d.execute_script(
        "return document.querySelectorAll('#result img, #result script, #result svg, #result b, #result iframe, img').length"
    )
    check(made == 0, "HTML of a text became %d elements" % made)
    give_files(d, [html])
    got = d.execute_script(SHOWN)
    check([f["value"] for f in got["fields"] if f["label"] == "Model"] == ['"<img src=x onerror=alert(1)>"'], "the HTML value is not shown as text")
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
    check("parsed in" in status, "60 MiB: status %r" % status)
    code, out, err = native(["parse", "--strict", "--json", big.name], tmp)
    _, printed, _ = native(["parse", big.name], tmp)
    got = compare_text(d, big.name, {"code": code, "result": json.loads(out), "stderr": err, "rows": plain_rows(printed)})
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

    # Sixteen files of 1 GiB among small ones, given at once: the page reads
    # the files one at a time, none of the large ones, and keeps none of
    # their bytes; each is refused in the tool's words.
    d.execute_script(
        "window.__reads = {now: 0, most: 0, names: []}; const read = Blob.prototype.arrayBuffer;"
        "Blob.prototype.arrayBuffer = function () { const r = window.__reads; r.now++; r.most = Math.max(r.most, r.now);"
        " r.names.push(this.name); return read.call(this).finally(() => r.now--); };"
    )
    small = [ARGS.golden / n for n in ("single-channel.txt", "key-case.txt", "refused-values.txt")]
    large = []
    for i in range(16):
        large.append(tmp / ("gib-%02d.txt" % i))
        with open(large[-1], "wb") as f:
            f.truncate(1 << 30)
    held = d.execute_script(HELD)
    t0 = time.monotonic()
    give_files(d, small[:2] + large + small[2:], timeout=120)
    elapsed = time.monotonic() - t0
    reads = d.execute_script("return window.__reads")
    check(reads["most"] == 1 and reads["names"] == [p.name for p in small], "the files read: %r" % reads)
    held = d.execute_script(HELD) - held
    check(held == sum(p.stat().st_size for p in small), "sixteen 1 GiB files: the page holds %d bytes more" % held)
    code, out, err = native(["parse", "--json", large[0].name], tmp)
    said = tool_errors(out, err)[0].replace(large[0].name, "%s")
    rows = d.execute_script(LIST)[-19:]
    check([r.get("Model") for r in rows] == ["QN8163", "QN8163"] + ["(not read)"] * 16 + ["QN8163"], "the list: %r" % rows)
    buttons = d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr button")[-19:]
    for i in (2, 17):
        buttons[i].click()
        errors = [n["text"] for n in d.execute_script(SHOWN)["notes"] if n["cls"] == "error"]
        check(any(said % large[i - 2].name in e for e in errors), "%s: the page shows %r" % (large[i - 2].name, errors))
    FIGURES.append("3 texts and sixteen 1 GiB files: listed in %.2f s, %d bytes held" % (elapsed, held))
    for f in large:
        f.unlink()


def test_invisible(d, tmp):
    """What would not show, or would reorder the text around it, is shown
    as its bytes, as the tool shows it under a UTF-8 locale: a zero-width
    space, a variation selector, a right-to-left override, a C1 control;
    a visible character (é) stays as it is."""
    path = tmp / "invisible.txt"
    path.write_bytes(
        b"Model=QN8163\n"
        b"HostName=gate\xe2\x80\x8b-east\n"
        b"Location=Lobby\xef\xb8\x8f\n"
        b"RTSPAccessName=\xe2\x80\xaelive\xc2\x85\n"
        b"Unknown=caf\xc3\xa9\n"
    )
    give_files(d, [path])
    got = d.execute_script(SHOWN)
    values = {f["label"]: f["value"] for f in got["fields"]}
    want = {
        "HostName": '"gate\\xe2\\x80\\x8b-east"',
        "Location[0]": '"Lobby\\xef\\xb8\\x8f"',
        "RTSPAccessName": '"\\xe2\\x80\\xaelive\\xc2\\x85"',
    }
    for label, value in want.items():
        check(values.get(label) == value, "invisible: %s shown %r, the tool shows %r" % (label, values.get(label), value))
    texts = [line["text"] for line in got["lines"]]
    check(texts[1:] == ["HostName=gate\\xe2\\x80\\x8b-east", "Location=Lobby\\xef\\xb8\\x8f",
                        "RTSPAccessName=\\xe2\\x80\\xaelive\\xc2\\x85", "Unknown=caf\u00e9"],
          "invisible: lines shown %r" % texts)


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
    # The picture of docs/tool.md (docs/web-page.png): the top of the same text in a small window.
    d.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
    size = d.get_window_size()
    d.set_window_size(1000, 640)
    d.execute_script("document.getElementById('result').scrollIntoView(); window.scrollBy(0, -8)")
    d.save_screenshot(str(ARGS.artefacts / "readme.png"))
    d.set_window_size(size["width"], size["height"])
    viewport(d, 1200, 1400)
    # Every control has a name for a screen reader.
    unnamed = d.execute_script(
        "return Array.from(document.querySelectorAll('input, textarea, button')).filter((e) =>"
        " !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim()).map((e) => e.id || e.outerHTML)"
    )
    check(not unnamed, "controls without a label: %r" % unnamed)


def test_copy(d, tmp):
    """The two copy buttons put the tool's own text and its own JSON on the
    clipboard; an explanation too large to copy is said to be so, with the
    command that gives it, and the clipboard is left as it was."""
    d.execute_cdp_cmd("Browser.grantPermissions", {"permissions": ["clipboardReadWrite", "clipboardSanitizedWrite"]})
    path = tmp / "copied.txt"
    path.write_bytes(b"Model=QN5463\nHostName=a\0b\n")
    give_files(d, [path])
    for button, args in (("copy-text", ["parse", "--explain"]), ("copy-json", ["parse", "--explain", "--json"])):
        d.execute_script("document.getElementById('copy-status').textContent = ''")
        d.find_element(By.ID, button).click()
        WebDriverWait(d, 10).until(lambda d: d.find_element(By.ID, "copy-status").text.endswith("copied"))
        got = d.execute_async_script("const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))")
        _, out, err = native(args + [path.name], tmp)
        want = out + err if button == "copy-text" else out
        check(got == want, "%s copies %r, the tool prints %r" % (button, got[:200], want[:200]))

    big = tmp / "16MiB.txt"
    big.write_bytes(b"a\n" * (8 << 20))
    give_files(d, [big], timeout=120)
    d.execute_async_script("const done = arguments[0]; navigator.clipboard.writeText('before').then(done, done)")
    d.execute_script("document.getElementById('copy-status').textContent = ''")
    d.find_element(By.ID, "copy-text").click()
    WebDriverWait(d, 60).until(lambda d: d.find_element(By.ID, "copy-status").text not in ("", "Copying…"))
    said = d.find_element(By.ID, "copy-status").text
    check(said == "The explanation of this text is too large to copy from the page (the page explains a text of up to "
          "4 MiB; this one has 16777216 bytes); 'kestrova parse --explain 16MiB.txt' gives the whole explanation.",
          "16 MiB of a: the page says %r" % said)
    got = d.execute_async_script("const done = arguments[0]; navigator.clipboard.readText().then(done, (e) => done('refused: ' + e))")
    check(got == "before", "16 MiB of a: the clipboard holds %r" % got[:100])
    big.unlink()


KEPT = "return window.kestrovaPage.keptTexts()"


def test_kept(d, tmp):
    """The page holds the lines of at most 8 MiB of texts besides the open
    one: of three texts of 3 MiB, the one opened and the one explained
    last keep theirs; the third keeps its row in the list and is explained
    again when it is opened, as the tool explains it; one whose file can no
    longer be read says so, with the record it kept."""
    tile = (ROOT / "bench/data/server_16ch.txt").read_bytes()
    three = (tile * (3 * 1048576 // len(tile) + 1))[: 3 * 1048576]
    paths = []
    for name in ("kept-a.txt", "kept-b.txt", "kept-c.txt"):
        paths.append(tmp / name)
        paths[-1].write_bytes(three)
    heap = "return performance.memory ? performance.memory.usedJSHeapSize : -1"
    before = d.execute_script(heap)
    give_files(d, paths, timeout=180)
    kept = d.execute_script(KEPT)
    check(kept[:2] == ["kept-a.txt", "kept-c.txt"] and "kept-b.txt" not in kept,
          "three texts of 3 MiB: the page keeps the lines of %r" % kept)
    sizes = {p.name: p.stat().st_size for p in paths}
    check(sum(sizes.get(n, 0) for n in kept) <= 8 << 20, "more than 8 MiB of texts kept: %r" % kept)
    d.execute_script("window.gc && window.gc()")
    FIGURES.append("three texts of 3 MiB opened: the page's script heap grew by %.0f MB, lines kept of %s"
                   % ((d.execute_script(heap) - before) / 1e6, ", ".join(kept)))
    rows = d.execute_script(LIST)[-3:]
    check([r["Text"] for r in rows] == [p.name for p in paths] and rows[1] == dict(rows[2], Text="kept-b.txt"),
          "the list of the three: %r" % rows)

    # Opened again: the tool's lines, and the one used longest ago lets go.
    code, out, err = native(["parse", "--strict", "--explain", "--json", "kept-b.txt"], tmp)
    want = json.loads(out)
    before = d.find_element(By.ID, "status").text
    d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr button")[-2].click()
    status = settled(d, wait_status(d, before, 120), 120)
    check(status.startswith("kept-b.txt: explained in"), "kept-b.txt opened again: status %r" % status)
    got = d.execute_script(SHOWN)
    check(got["title"] == "kept-b.txt" and len(got["lines"]) == 500 and got["more"], "kept-b.txt: %d lines shown" % len(got["lines"]))
    check([(g["line"], g["outcome"], g["reason"]) for g in got["lines"]] ==
          [(str(w["line"]), w["outcome"], w["reason"]) for w in want["lines"][:500]], "kept-b.txt: its lines are not the tool's")
    kept = d.execute_script(KEPT)
    check(kept[:2] == ["kept-b.txt", "kept-a.txt"] and "kept-c.txt" not in kept, "after kept-b.txt: %r" % kept)

    # A file that is gone: the page says so, and keeps the record it had.
    paths[2].unlink()
    d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr button")[-1].click()
    WebDriverWait(d, 60).until(lambda d: d.find_element(By.ID, "status").text.startswith("kept-c.txt: "))
    got = d.execute_script(SHOWN)
    errors = [n["text"] for n in got["notes"] if n["cls"] == "error"]
    check(len(errors) == 1 and errors[0].startswith(
        "The page let go of this text's lines to keep its memory bounded (it keeps those of the texts opened last, "
        "up to 8 MiB of texts in all), and cannot read kept-c.txt again: ") and errors[0].endswith(". Open the file again."),
          "kept-c.txt gone: the page says %r" % errors)
    check(not got["lines"] and [f["value"] for f in got["fields"] if f["label"] == "Model"] == ['"%s"' % want["Model"]["value"]],
          "kept-c.txt gone: lines %d, fields %r" % (len(got["lines"]), got["fields"][:2]))
    for p in paths[:2]:
        p.unlink()


LAYOUT = """
const page = document.documentElement.clientWidth;
const right = (sel) => Math.max(0, ...Array.from(document.querySelectorAll(sel), (e) => e.getBoundingClientRect().right));
const numbers = Array.from(document.querySelectorAll('#lines .number'), (e) => e.getBoundingClientRect().width);
const rows = Array.from(document.querySelectorAll('#record tbody tr:not(.why-row)'), (tr) => tr.getBoundingClientRect().height);
const gaps = Array.from(document.querySelectorAll('#record .why-row'), (tr) => {
  const code = tr.querySelector('.reason'), message = tr.querySelector('.message');
  return code && message ? message.getClientRects()[0].left - code.getBoundingClientRect().right : 99;
});
return {wide: document.documentElement.scrollWidth - page, page: page,
  record: right('#record td, #record th'), list: right('#text-list td'),
  scrolled: Array.from(document.querySelectorAll('.scroll'), (e) => e.scrollWidth - e.clientWidth),
  numbers: numbers, tallest: Math.max(...rows), lowest: Math.min(...rows), gaps: gaps};
"""


def test_layout(tmp):
    """The golden texts at 380, 1000 and 1280 pixels: nothing of the list or the record
    out of sight, the line numbers that the record names shown, every field
    on one row of its height, a line's effect on a row of its own, with its
    code apart from its sentence. The screenshots are left for a look."""
    texts = sorted(ARGS.golden.glob("*.txt"))
    for width in (380, 1000, 1280):
        d = browser(width, 900)
        try:
            load(d, PAGE_URL)
            give_files(d, texts)
            # The parameters of a friendly name below, as wide as they come.
            d.find_element(By.ID, "id-input").send_keys("QN5463")
            answered(d, "QN5463")
            d.find_elements(By.CSS_SELECTOR, "#text-list tbody tr button")[texts.index(ARGS.golden / "refused-values.txt")].click()
            got = d.execute_script(LAYOUT)
            check(got["page"] <= width and got["wide"] <= 0, "%d px: the page is %d pixels too wide" % (width, got["wide"]))
            check(got["record"] <= got["page"] and got["list"] <= got["page"] and not any(got["scrolled"]),
                  "%d px: the record or the list reaches past the page: %r" % (width, got))
            check(got["numbers"] and min(got["numbers"]) > 0, "%d px: line numbers hidden: %r" % (width, got["numbers"]))
            check(got["tallest"] < 2.5 * got["lowest"], "%d px: a field row %d pixels tall, the lowest %d" % (width, got["tallest"], got["lowest"]))
            check(got["gaps"] and min(got["gaps"]) >= 4, "%d px: a reason code runs into its sentence: %r" % (width, got["gaps"]))
            d.execute_script("document.querySelector('#lines li:nth-child(3)').click()")
            screenshot(d, "#texts", ARGS.artefacts / ("texts-%d.png" % width))
        finally:
            d.quit()


def test_no_requests(d, url_base):
    """Nothing but the page's own files is loaded, and the console holds no
    error (a request the policy refused would be one)."""
    names = d.execute_script("return performance.getEntriesByType('resource').map((e) => e.name)")
    check(all(n.startswith(url_base) for n in names), "requests beyond the page's files: %r" % names)
    logs = [e for e in d.get_log("browser") if e["level"] == "SEVERE" and "favicon.ico" not in e["message"]]
    check(not logs, "console errors: %r" % logs)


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
        compare_text(d, "channel-forms.txt", tool_on("channel-forms.txt", ARGS.golden))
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
    ap.add_argument("--only", nargs="+", default=[], help="these tests alone (test_kept ...), for a run by hand")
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
            tests = (test_golden, test_losses, test_paste, test_drop, test_identification, test_models, test_keyboard, test_copy, test_kept,
                     test_hostile, test_invisible)
            if ARGS.quick:
                tests = (test_golden, test_identification, test_models)
            if ARGS.only:
                tests = [t for t in tests if t.__name__ in ARGS.only]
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
            print("--- test_layout")
            test_layout(tmp)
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
