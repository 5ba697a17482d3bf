/* SPDX-License-Identifier: MIT */
/*
 * kestrova_explain.h - what a system-information parse did with each line
 * of a text, and why an identification string is or is not supported, as
 * JSON documents for a host to log or to show.
 *
 * The parser of kestrova.h is silent by design: a misspelt key, a clamped
 * number, a text cut at a NUL or a byte-order mark in front of the Model
 * line all leave a record that looks like any other. This second library,
 * kestrova_explain, says what happened, line by line, with the nearest key
 * or name that would have been taken. It is built from the same sources as
 * the parser and carries its own copy of them: a host links it alone or
 * next to the kestrova library, whose exports it leaves as they are.
 *
 * This header is C99 and C++ compatible. It includes kestrova.h for the
 * status codes, the SysInfo record that the documents describe and the
 * calling convention (KESTROVA_CALL: __stdcall on 32-bit Windows).
 *
 * Statuses. KestrovaExplain_SysInfo and KestrovaExplain_Id return
 * KESTROVA_STATUS_OK (0) with a document written; KESTROVA_STATUS_NOT_FOUND
 * (-1) for a null argument, with nothing written; or
 * KESTROVA_STATUS_OUT_OF_MEMORY (0x80000002) when memory runs out, with
 * nothing written and nothing left allocated. No C++ exception leaves a
 * call.
 *
 * Documents. On success *json points to a NUL-terminated UTF-8 JSON text
 * of *json_length bytes (the NUL not counted), one object with no line
 * end after it. It belongs to the caller until it is passed to
 * KestrovaExplain_Free, the only way to release it (not free(): the
 * library may use another C runtime than the host). Its first member is
 * "schema_version", 1 for the documents described in docs/explanation.md,
 * which lists every member, outcome and reason code, and says what may
 * change from one version to the next. Each document is the one that the
 * kestrova tool prints with --json --explain for the same input, without
 * the tool's "input" member: 'kestrova parse --json --explain -' for a
 * text, 'kestrova map --json --explain ID' for an identification string.
 * Messages are English sentences in the device's terms; bytes of the text
 * that are not printable ASCII are shown in them as \xHH, and in the
 * members that repeat the text as \u00XX, so the document is ASCII and
 * valid UTF-8 whatever the text holds.
 *
 * Threads. The library starts no thread, takes no lock and keeps no state
 * between calls: any number of threads may call it at the same time, on
 * the same text or not. A document may be read by any thread and freed by
 * any one, once.
 *
 * Texts. The identification strings are read under the code page that
 * Kestrova_GetMappingFriendlyName uses, and a text's long model prefix as
 * Kestrova_ParseSysInfo reads it: on Windows the process's ANSI code page
 * as it stood when this library was loaded, elsewhere byte by byte.
 */
#ifndef KESTROVA_EXPLAIN_H
#define KESTROVA_EXPLAIN_H

#include <stddef.h>

#include "kestrova.h"

/* KESTROVA_EXPLAIN_EXPORT: how a declaration is exported or imported, as
 * KESTROVA_EXPORT is for kestrova.h: on Windows the library's
 * module-definition file exports the functions and a host imports them;
 * elsewhere the library build marks them visible. */
#if defined(_WIN32)
#if defined(KESTROVA_EXPLAIN_BUILDING)
#define KESTROVA_EXPLAIN_EXPORT
#else
#define KESTROVA_EXPLAIN_EXPORT __declspec(dllimport)
#endif
#elif defined(KESTROVA_EXPLAIN_BUILDING) && defined(__GNUC__)
#define KESTROVA_EXPLAIN_EXPORT __attribute__((visibility("default")))
#else
#define KESTROVA_EXPLAIN_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Explains the parse of the system-information text of length bytes at
 * text: the document holds the record that Kestrova_ParseSysInfo gives for
 * the text ("Model", "ChannelCount" and the other fields, each with the
 * line that set it or its default), "line_counts", "warnings" of the whole
 * text, and "lines", one object for every line that is not empty, with its
 * outcome (taken, skipped, refused or ignored), its reason code, a message
 * and, where there is one, the suggestion of what the line most likely
 * meant.
 *   text is bytes and need not be NUL-terminated: the parse reads it as
 * Kestrova_ParseSysInfo would read the same bytes followed by a NUL, so it
 * stops at the first NUL byte among them, which a warning of the document
 * names (code "nul-byte"); the bytes after it are not read. length may be
 * 0; text must not be null even then. A text of 4 GiB or more up to its
 * first NUL gives KESTROVA_STATUS_OUT_OF_MEMORY: its lines cannot be
 * numbered in the document's 32-bit offsets. The document takes about
 * twelve times the text's size.
 *   Returns OK, NOT_FOUND (text, json or json_length null; nothing
 * written) or OUT_OF_MEMORY (nothing written, nothing allocated). */
KESTROVA_EXPLAIN_EXPORT int KESTROVA_CALL KestrovaExplain_SysInfo(const char* text, size_t length,
                                                                  char** json, size_t* json_length);

/* Explains the mapping of the NUL-terminated identification string id, as
 * Kestrova_GetMappingFriendlyName decides it: whether it is "supported",
 * its "FriendlyName" when it is, the "reason" code of the decision, the
 * "family" of the name, for a string that is not supported the nearest
 * one that is ("suggestion", or null), the long code that begins it, and
 * the sentences of the "explanation".
 *   Returns OK (for a string that is supported and for one that is not),
 * NOT_FOUND (id, json or json_length null; nothing written) or
 * OUT_OF_MEMORY (nothing written, nothing allocated). */
KESTROVA_EXPLAIN_EXPORT int KESTROVA_CALL KestrovaExplain_Id(const char* id, char** json,
                                                             size_t* json_length);

/* Releases a document that KestrovaExplain_SysInfo or KestrovaExplain_Id
 * wrote; null is left alone. A document must be released once, by this
 * function alone. */
KESTROVA_EXPLAIN_EXPORT void KESTROVA_CALL KestrovaExplain_Free(char* json);

#ifdef __cplusplus
}
#endif

#endif /* KESTROVA_EXPLAIN_H */
