// SPDX-License-Identifier: MIT
#include "sysinfo_explanation.hpp"

#include "key_words.hpp"
#include "part.hpp"

namespace kestrova::explain {
namespace {

// The text up to its first NUL, which the library reads as its end.
std::string_view UpToNul(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : Part(text, 0, nul);
}

}  // namespace

// Members are initialised in the order the class declares them, so text_, watched_ and record_
// must stay declared before watch_ and explainer_, which are built from them. record_ is still
// zeroed then; the parse in the body fills it.
SysInfoExplanation::SysInfoExplanation(std::string_view text)
    : data_(text.data()),
      text_(UpToNul(text)),
      given_(text.size()),
      watch_(text_, &watched_),
      explainer_(text_, watch_, record_) {
    // For seven bytes, a NUL and two more, text_ holds 7 and the message says "7 of 10 bytes
    // parsed".
    if (text_.size() != text.size()) {
        const std::string at = std::to_string(text_.size());
        warnings_.push_back({Reason::NulByte, "the text has a NUL byte at byte offset " + at +
                                                  "; the text ends there (" + at + " of " +
                                                  std::to_string(text.size()) + " bytes parsed)"});
    }
    ParseSysInfo(data_, &record_);
}

void SysInfoExplanation::Scan(LineListener* lines) {
    // The listener is attached for this scan alone and detached after it, so watch_ keeps no
    // pointer to an object of the caller's.
    watch_.Tell(lines);
    ScanSysInfo(ActiveCodePage(), data_, &watched_, watch_);
    watch_.Tell(nullptr);
    scanned_ = true;
    if (watch_.byte_order_mark()) {
        warnings_.push_back(
            {Reason::ByteOrderMark,
             "the text begins with " + std::string(kByteOrderMarkWords) +
                 (watch_.model_behind_mark()
                      ? ", so its Model line is not read and the device counts as 0 channels"
                      : ", so line 1 is skipped") +
                 "; save the text without the mark"});
    }
    // A text without lines gets only the empty-text warning, though it has no Model line either. A
    // byte order mark warning may stand beside either one.
    if (watch_.lines() == 0) {
        warnings_.push_back({Reason::EmptyText, "the text holds no line"});
    } else if (watch_.model_lines() == 0) {
        warnings_.push_back({Reason::NoModelLine,
                             "the text has no Model line, so the device counts as 0 channels"});
    }
}

}  // namespace kestrova::explain
