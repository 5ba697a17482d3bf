// SPDX-License-Identifier: MIT
// The scan driver of the system-information parser: the defaults, the
// model pass over the whole text, then the key pass, which matches every
// other key and hands its value to the store.
//
// ScanSysInfo is a template over an observer that hears what became of each
// line. The exported parse uses SilentScan, whose empty members inline
// away; the tool's explain mode passes one that records. Both run the same
// model pass, line reading, key matching and stores, with one difference:
// under SilentScan alone the key pass steps over a run of empty lines at
// once (the fast path below), where an observer that records reads and
// hears of each empty line. The record comes out the same either way.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "code_page.hpp"
#include "kestrova.h"
#include "line_search.hpp"
#include "match_sysinfo_key.hpp"
#include "model_pass.hpp"
#include "read_sysinfo_line.hpp"
#include "store_sysinfo_value.hpp"
#include "sysinfo_defaults.hpp"

namespace kestrova {

// The observer of the exported parse: hears nothing, costs nothing.
struct SilentScan {
    // The model pass, which hears only of the usable "Model" lines.
    void ModelLine(const SysInfoLine&, const SysInfoPair&, const ModelUpdate&) {}
    // The key pass, which hears of every line once.
    void KeysBegin(int32_t /*channel_count*/) {}
    void LineSkipped(const SysInfoLine&, LineSkip) {}
    void KeyNotAccepted(const SysInfoLine&, const SysInfoPair&, const KeyMatch&) {}
    void ValueHandled(const SysInfoLine&, const SysInfoPair&, const KeyMatch&, const StoreReport&) {
    }
};

// One parse: the defaults, the model pass over the whole text, then the key
// pass over the whole text with the channel count that the last model line
// left, so the model governs lines above it too.
template <class Observer>
void ScanSysInfo(const CodePage& cp, const char* text, SysInfo* record, Observer& observer) {
    InitSysInfoDefaults(record);
    int32_t channel_count = 0;
    const char* end = text + std::strlen(text);

    SysInfoLine model_line;
    for (const char* from = text; FindModelLine(text, from, end, model_line);) {
        from = model_line.text.data() + model_line.text.size();  // at the line's terminator
        SysInfoPair pair;
        if (model_line.text.size() > kMaxSysInfoLineLength) continue;
        if (SplitSysInfoLine(model_line, pair) != LineSkip::None || !IsModelKey(pair)) continue;
        const ModelUpdate update = ApplyModelLine(cp, pair.value, record);
        channel_count = update.channel_count;
        observer.ModelLine(model_line, pair, update);
    }

    observer.KeysBegin(channel_count);
    for (SysInfoLineCursor cursor(text, end); !cursor.AtEnd();) {
        if constexpr (std::is_same_v<Observer, SilentScan>) {
            // Fast path: a line end where a line begins is an empty line,
            // which has no equals sign and is skipped; a run of them, as
            // CR LF ends make, is passed over at once when no one hears of
            // each.
            //   On entry: the cursor stands at a line's start.
            //   On return: it stands where reading the empty lines one by
            //     one would leave it, the record untouched.
            //   Held equal to the plain loop, which an observer that
            //   records runs, by ScannerFastPaths.RunsOfEmptyLinesOfEveryLengthAtEveryPlace.
            if (IsLineEnd(*cursor.pos)) {
                // Most often the one empty line between a CR and its LF.
                if (!IsLineEnd(cursor.pos[1])) {
                    ++cursor.pos;
                } else {
                    cursor.pos = cursor.marks.SkipLineEnds(cursor.pos);
                }
                if (cursor.AtEnd()) break;
            }
        }
        SysInfoLine line;
        SysInfoPair pair;
        LineSkip skip = ReadSysInfoLine(cursor, line);
        if (skip == LineSkip::None) skip = SplitSysInfoLine(line, pair);
        if (skip != LineSkip::None) {
            observer.LineSkipped(line, skip);
            continue;
        }
        const KeyMatch match = MatchSysInfoKey(pair, channel_count);
        if (match.verdict != KeyVerdict::Accepted) {
            observer.KeyNotAccepted(line, pair, match);
            continue;
        }
        const StoreReport stored = StoreSysInfoValue(match.row, pair.value, match.channel_index,
                                                     match.preset_index, record);
        observer.ValueHandled(line, pair, match, stored);
    }
}

}  // namespace kestrova
