// SPDX-License-Identifier: MIT
// The explanation of a system-information text as text, as a person reads
// it: with the explanation asked for, an entry for every line, written as
// the scan reaches it, and the line of counts after them; then the record,
// field by field from the record's field table, each field shown as set by
// a line, holding its default, or refused.
#pragma once

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "parse_explain.hpp"
#include "parse_watch.hpp"
#include "sysinfo_explanation.hpp"
#include "text_out.hpp"

namespace kestrova::explain {

// With explain, scans x telling each line to out as the scan reaches it,
// then writes the line of counts; without, scans x if it has not been.
// Then writes the record.
void WriteSysInfoText(TextOut& out, SysInfoExplanation& x, bool explain);

void AppendSysInfoText(std::string& out, const SysInfo& r, const ParseWatch& w, Explainer& e);

// A number written as decimal digits that it keeps, so that a number a
// little larger than the last, as line numbers and offsets are from one
// line to the next, is written by adding the difference to the digits.
class DecimalText {
  public:
    static constexpr size_t kRoom = 16;  // bytes that Write may write at out
    // Writes the digits of n at out; gives their end. Up to kRoom bytes
    // are written, those past the end of no meaning.
    char* Write(uint32_t n, char* out) {
        const size_t start = start_;
        // The digits as they stood, stored long before, are copied whole;
        // the ones that change are written both here and there. A copy of
        // the digits just written would wait for their stores.
        std::memcpy(out, digits_ + start, kRoom);
        const bool near = n >= last_ && n - last_ <= kNear;
        if (near) {
            for (uint32_t add = n - last_, i = kSize; add != 0;) {
                --i;
                uint32_t digit = static_cast<uint32_t>(digits_[i] - '0') + add % 10;
                add /= 10;
                if (digit >= 10) {
                    digit -= 10;
                    ++add;
                }
                digits_[i] = static_cast<char>('0' + digit);
                if (i >= start) out[i - start] = digits_[i];
                if (i < start_) start_ = i;
            }
        } else {
            Rewrite(n);
        }
        last_ = n;
        // One digit more, or a number written anew: copied again.
        if (start_ != start || !near) std::memcpy(out, digits_ + start_, kRoom);
        return out + (kSize - start_);
    }

  private:
    static constexpr size_t kSize = 10;  // the digits of UINT32_MAX
    static constexpr uint32_t kNear = 9999;
    void Rewrite(uint32_t n);
    uint32_t last_ = 0;
    size_t start_ = kSize - 1;
    char digits_[kSize + kRoom] = {'0', '0', '0', '0', '0', '0', '0', '0', '0', '0'};
};

// The explanation, written a line at a time as the key pass reaches each
// line, so that its memory does not follow the text's length: each line's
// entry.
class TextLineWriter final : public LineListener {
  public:
    TextLineWriter(TextOut& sink, Explainer& e) : sink_(sink), e_(e) {}
    TextLineWriter(const TextLineWriter&) = delete;
    TextLineWriter& operator=(const TextLineWriter&) = delete;
    ~TextLineWriter() { Pass(); }
    void Line(const LineNote& n) override;
    // Passes the entries gathered in the writer's block on to the sink;
    // due before anything else is written there.
    void Pass();

  private:
    static constexpr size_t kBlock = 1 << 16;
    static constexpr size_t kLongestFastEntry = 256;
    TextOut& sink_;
    Explainer& e_;
    std::vector<char> block_ = std::vector<char>(kBlock);
    DecimalText number_;
    DecimalText offset_;
    // The end of the fast entries: the closing quote, the outcome and the
    // message, of the message at tail_of_ and its outcome.
    std::string tail_;
    const char* tail_of_ = nullptr;
    Outcome tail_outcome_ = Outcome::None;
    size_t used_ = 0;
};

// The line after the text's entries: its counts, and what a model of 0
// channels cost.
void AppendExplanationSummary(std::string& out, const ParseWatch& w, Explainer& e);

}  // namespace kestrova::explain
