// SPDX-License-Identifier: MIT
// The explanation of one system-information text: the record that the
// parse makes of it, the parse watched line by line, and the problems of
// the whole text. The writers (sysinfo_json.hpp, sysinfo_text.hpp) put it
// into words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "parse_explain.hpp"
#include "parse_watch.hpp"

namespace kestrova::explain {

// A problem of the whole text, not of one line: a member of the JSON
// document's "warnings", and a reason for the tool's --strict to fail it.
struct TextWarning {
    Reason code;
    std::string message;
};

class SysInfoExplanation {
  public:
    // text: the bytes as given, of which the parse reads those before the
    // first NUL; a NUL must stand at text.data()[text.size()] or within
    // the text. The record is parsed at once; the watched scan waits for
    // Scan().
    explicit SysInfoExplanation(std::string_view text);
    SysInfoExplanation(const SysInfoExplanation&) = delete;
    SysInfoExplanation& operator=(const SysInfoExplanation&) = delete;

    // The watched scan, which tells every line to lines (may be null) as
    // it reaches it; then the warnings of the whole text. Once.
    void Scan(LineListener* lines);
    [[nodiscard]] bool scanned() const { return scanned_; }

    // What the parse reads: the text up to its first NUL, NUL-terminated.
    [[nodiscard]] std::string_view text() const { return text_; }
    [[nodiscard]] const char* data() const { return data_; }
    // The length of the bytes as given, the NUL and what follows it included.
    [[nodiscard]] size_t given() const { return given_; }
    // The record, as Kestrova_ParseSysInfo gives it for the same text.
    [[nodiscard]] const SysInfo& record() const { return record_; }
    // The record that the watched scan filled; after Scan(), the same.
    [[nodiscard]] const SysInfo& watched() const { return watched_; }
    [[nodiscard]] const ParseWatch& watch() const { return watch_; }
    [[nodiscard]] Explainer& explainer() { return explainer_; }
    // The NUL warning at once, the others after Scan().
    [[nodiscard]] const std::vector<TextWarning>& warnings() const { return warnings_; }

  private:
    const char* data_;
    std::string_view text_;
    size_t given_;
    SysInfo record_{};
    SysInfo watched_{};
    ParseWatch watch_;
    Explainer explainer_;
    std::vector<TextWarning> warnings_;
    bool scanned_ = false;
};

}  // namespace kestrova::explain
