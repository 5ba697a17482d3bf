#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# Writes the page's files into a folder, and with --zip into a ZIP too: the
# page's own files, the tool's emscripten module with the worker that runs
# it as the source of a script (kestrova-tool.js), and the tool's
# WebAssembly inside a script (kestrova-tool-wasm.js), since a page opened
# from a folder may not fetch a file beside it. The same inputs give
# the same bytes: the ZIP's entries are sorted and carry one fixed time.
#   make_page.py --tool out/wasm/tools/kestrova.js --out DIR [--zip FILE --prefix NAME]
import argparse
import base64
import json
import pathlib
import shutil
import zipfile

HERE = pathlib.Path(__file__).resolve().parent
PAGE = ["index.html", "kestrova.css", "kestrova-page.js"]
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def page_files(tool_js):
    wasm = tool_js.with_suffix(".wasm").read_bytes()
    files = {name: (HERE / name).read_bytes() for name in PAGE}
    # The emscripten module and the worker's own script, as one source for
    # the worker that the page starts from it.
    source = tool_js.read_text() + "\n" + (HERE / "kestrova-worker.js").read_text()
    files["kestrova-tool.js"] = (
        "// The kestrova tool: emscripten's module and the worker that runs it.\n"
        '"use strict";\nwindow.kestrovaToolSource = ' + json.dumps(source) + ";\n"
    ).encode()
    files["kestrova-tool-wasm.js"] = (
        b"// The kestrova tool in WebAssembly, base64.\n"
        b'"use strict";\nwindow.kestrovaToolWasm = "'
        + base64.b64encode(wasm)
        + b'";\n'
    )
    return files


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tool", required=True, type=pathlib.Path)
    ap.add_argument("--out", type=pathlib.Path)
    ap.add_argument("--zip", type=pathlib.Path)
    ap.add_argument("--prefix", default="kestrova-web")
    args = ap.parse_args()
    files = page_files(args.tool)
    if args.out:
        if args.out.exists():
            shutil.rmtree(args.out)
        args.out.mkdir(parents=True)
        for name, data in files.items():
            (args.out / name).write_bytes(data)
    if args.zip:
        args.zip.parent.mkdir(parents=True, exist_ok=True)
        with zipfile.ZipFile(args.zip, "w", zipfile.ZIP_DEFLATED) as z:
            for name in sorted(files):
                info = zipfile.ZipInfo(args.prefix + "/" + name, FIXED_TIME)
                info.external_attr = 0o644 << 16
                info.compress_type = zipfile.ZIP_DEFLATED
                z.writestr(info, files[name], compresslevel=9)


if __name__ == "__main__":
    main()
