# SPDX-License-Identifier: MIT
"""A host that logs what a device's text lost on its way into the record,
through the package's explanation, and then prints the two facts that the
tests look for: line 2 of the first text is an unknown key meant as
CapVersion, and the second text's byte-order mark hides its Model line."""

import logging
import sys

import kestrova

log = logging.getLogger("devices")
# The reasons that `kestrova help reasons` marks "taken, not as sent".
NOT_AS_SENT = {"text-cut", "number-clamped", "unknown-names"}


def log_what_was_lost(device: str, text: bytes) -> kestrova.SysInfo:
    explained = kestrova.explain_sysinfo(text)
    for warning in explained.warnings:
        log.warning("%s: %s [%s]", device, warning.message, warning.code)
    for line in explained.lines:
        if line.outcome is not kestrova.LineOutcome.TAKEN or line.reason in NOT_AS_SENT:
            log.warning("%s: line %d %s: %s [%s]", device, line.line, line.outcome.value, line.message, line.reason)
    return explained.record


logging.basicConfig(stream=sys.stdout, format="%(levelname)s %(message)s")
misspelt = b"Model=KD4066-0001\nCapVerison=2.0\n"
marked = b"\xef\xbb\xbfModel=KD4066-0001\n"
log_what_was_lost("camera-7", misspelt)
log_what_was_lost("gate-2", marked)

line = kestrova.explain_sysinfo(misspelt).lines[1]
print(f"line {line.line}: {line.outcome.value}, {line.reason}, suggestion {line.suggestion}")
explained = kestrova.explain_sysinfo(marked)
models = [line.line for line in explained.lines if line.field == "Model"]
print(
    f"byte-order mark: Model lines {models}, Model {explained.record.model!r},"
    f" line 1 {explained.lines[0].outcome.value} ({explained.lines[0].reason}),"
    f" warnings {[w.code for w in explained.warnings]}"
)
