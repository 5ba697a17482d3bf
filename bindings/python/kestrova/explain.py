# SPDX-License-Identifier: MIT
"""The explanation library's documents as frozen dataclasses.

``explain_sysinfo()`` and ``explain_id()`` give these; each keeps the
document's bytes as ``raw``, and ``to_json()`` gives them as text, exactly
as the library wrote them. The attributes are the document's members in
snake_case: ``lines[i].suggestion``, ``warnings[i].code``,
``line_counts.altered``, ``IdExplanation.friendly_name`` (the document's
``FriendlyName``). Nothing here explains anything: every word and code is
the library's.

A ``SysInfoExplanation`` reads its document when one of its members is
first read, and parses its ``record`` when that is first read: a host that
logs the document, or reads its line counts alone, pays for no more.
"""

from __future__ import annotations

import enum
import json
from dataclasses import dataclass, field, fields
from typing import Callable, Optional, Tuple

from .records import SysInfo

__all__ = [
    "LineOutcome",
    "LineCounts",
    "TextWarning",
    "ExplainedLine",
    "SysInfoExplanation",
    "LongCode",
    "IdExplanation",
]


class LineOutcome(str, enum.Enum):
    """What became of a line of the text. A member equals its code, the
    document's own (``LineOutcome.TAKEN == "taken"``)."""

    TAKEN = "taken"  #: its value is in its field (perhaps not as sent: the reason says)
    SKIPPED = "skipped"  #: passed over whole: its form is not one the parser reads for this device
    REFUSED = "refused"  #: its key is known but its value cannot be read; the field keeps what it had
    IGNORED = "ignored"  #: its key is none that the library reads


@dataclass(frozen=True)
class LineCounts:
    """How many lines had each outcome, and how many taken lines did not
    reach the record as sent (a number clamped, a text cut, a flag name
    dropped)."""

    taken: int
    skipped: int
    refused: int
    ignored: int
    altered: int


@dataclass(frozen=True)
class TextWarning:
    """A problem of the whole text (a NUL byte that ends it, a byte-order
    mark, an empty text, no Model line): a stable code, and the library's
    message."""

    code: str
    message: str


@dataclass(frozen=True)
class ExplainedLine:
    """What became of one line of the text that is not empty, and why."""

    line: int  #: numbered from 1 as an editor shows it (CR LF is one line end)
    offset: int  #: the byte offset of the line's first byte
    key: Optional[str]  #: the key as the line has it; None for a line with no equals sign, or too long to read
    outcome: LineOutcome
    reason: str  #: a stable code; ``kestrova help reasons`` lists them
    message: str  #: what happened, in the text's terms
    field: Optional[str]  #: the field the line wrote (``"Location[0]"``), or None
    suggestion: Optional[str]  #: what the line most likely meant: a key, or a flag list put right
    text: str  #: the line as the text has it


@dataclass(frozen=True)
class LongCode:
    """The long code that begins an identification string, and the model
    it stands for."""

    code: str
    stands_for: str


@dataclass(frozen=True)
class IdExplanation:
    """Why an identification string maps to a friendly name, or why it does
    not, as ``explain_id()`` gives it."""

    schema_version: int
    supported: bool
    friendly_name: Optional[str]  #: what it maps to; None when not supported
    reason: str  #: a stable code; ``kestrova help reasons`` lists them
    family: Optional[str]  #: the family it maps to, that the suggestion maps to, or that begins it
    suggestion: Optional[str]  #: when not supported, the nearest string that is, if any
    long_code: Optional[LongCode]  #: the long code it begins with, if any
    explanation: Tuple[str, ...]  #: the library's sentences, in order
    raw: bytes = field(repr=False)  #: the document as the library wrote it (UTF-8)

    def to_json(self) -> str:
        """The document, exactly as the library wrote it."""
        return self.raw.decode("utf-8")


@dataclass(frozen=True)
class SysInfoExplanation:
    """What a parse of a system-information text did, line by line, as
    ``explain_sysinfo()`` gives it. ``record`` is what ``parse_sysinfo()``
    gives for the same text.

    Made by ``explain_sysinfo()``, it reads its document when one of the
    document's members is first read, and parses ``record`` when that is
    first read; it holds, compares, hashes, prints and pickles as the
    explanation given every member would, and may be shared between
    threads."""

    # _source: (raw, the record's maker) of an explanation from the library.
    __slots__ = ("__dict__", "__weakref__", "_source")

    schema_version: int  #: the version of the document's schema
    channel_count: int  #: the channels that the Model line gives the device
    line_counts: LineCounts
    warnings: Tuple[TextWarning, ...]
    lines: Tuple[ExplainedLine, ...]  #: every line that is not empty, in order
    record: SysInfo
    raw: bytes = field(repr=False)  #: the document as the library wrote it (UTF-8)

    def to_json(self) -> str:
        """The document, exactly as the library wrote it."""
        return self.raw.decode("utf-8")

    def __getstate__(self) -> dict:
        try:
            self._source
        except AttributeError:
            return self.__dict__
        return {name: getattr(self, name) for name in _SYSINFO_FIELDS}


_new = object.__new__
_OUTCOMES = {outcome.value: outcome for outcome in LineOutcome}


def _line(entry: dict) -> ExplainedLine:
    made = _new(ExplainedLine)
    # Built as the constructor would, without its per-field setattr: a
    # text of a few hundred lines has a few hundred of these.
    made.__dict__.update(
        line=entry["line"],
        offset=entry["offset"],
        key=entry["key"],
        outcome=_OUTCOMES[entry["outcome"]],
        reason=entry["reason"],
        message=entry["message"],
        field=entry.get("field"),
        suggestion=entry.get("suggestion"),
        text=entry["text"],
    )
    return made


def _sysinfo_members(raw: bytes) -> dict:
    """The members of a text's document, decoded."""
    document = json.loads(raw)
    counts = document["line_counts"]
    return {
        "schema_version": document["schema_version"],
        "channel_count": document["ChannelCount"],
        "line_counts": LineCounts(
            counts["taken"], counts["skipped"], counts["refused"], counts["ignored"], counts["altered"]
        ),
        "warnings": tuple(TextWarning(w["code"], w["message"]) for w in document["warnings"]),
        "lines": tuple(map(_line, document["lines"])),
    }


class _FromDocument:
    """A member of an explanation, decoded when first asked for."""

    __slots__ = ("name",)

    def __init__(self, name: str) -> None:
        self.name = name

    def __get__(self, explanation, owner=None):
        if explanation is None:
            raise AttributeError(f"type object {owner.__name__!r} has no attribute {self.name!r}")
        try:
            raw, make_record = explanation._source
        except AttributeError:
            raise AttributeError(
                f"{type(explanation).__name__!r} object has no attribute {self.name!r}"
            ) from None
        stored = explanation.__dict__
        if self.name == "record":
            return stored.setdefault("record", make_record())
        # Two threads may read at once: both decode, and the first value
        # stored of each member is the one every reader gets.
        for name, value in _sysinfo_members(raw).items():
            stored.setdefault(name, value)
        return stored[self.name]


_SYSINFO_FIELDS = tuple(f.name for f in fields(SysInfoExplanation))
for _name in _SYSINFO_FIELDS[:-1]:
    setattr(SysInfoExplanation, _name, _FromDocument(_name))
del _name
_set_source = SysInfoExplanation._source.__set__  # type: ignore[attr-defined]


def sysinfo_explanation(raw: bytes, make_record: Callable[[], SysInfo]) -> SysInfoExplanation:
    """The explanation of the document ``raw``; ``make_record()`` gives its
    record when that is first read."""
    made = _new(SysInfoExplanation)
    made.__dict__["raw"] = raw
    _set_source(made, (raw, make_record))
    return made


def id_explanation(raw: bytes) -> IdExplanation:
    """The explanation of an identification string's document ``raw``."""
    document = json.loads(raw)
    long_code = document.get("long_code")
    return IdExplanation(
        schema_version=document["schema_version"],
        supported=document["supported"],
        friendly_name=document.get("FriendlyName"),
        reason=document["reason"],
        family=document.get("family"),
        suggestion=document.get("suggestion"),
        long_code=None if long_code is None else LongCode(long_code["code"], long_code["stands_for"]),
        explanation=tuple(document["explanation"]),
        raw=raw,
    )
