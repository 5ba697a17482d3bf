// SPDX-License-Identifier: MIT
// A small reader of the documents' JSON, for the tests: objects keep
// their members' order, strings are decoded to bytes (\u00XX to the byte,
// as the documents write every byte that is not printable ASCII). A text
// that is not JSON fails the test that reads it.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestrova::testing {

// One parsed value and, through items and values, everything below it. kind tells which field
// holds the content: boolean, number, text, items, or names with values; the others keep their
// defaults, and Null uses none.
struct Json {
    enum class Kind { Null, Bool, Number, String, Array, Object } kind = Kind::Null;
    bool boolean = false;
    int64_t number = 0;
    std::string text;
    std::vector<Json> items;
    // An object's members, in order: their names, and their values.
    std::vector<std::string> names;
    // values[i] belongs to names[i], so the two lists must grow together.
    std::vector<Json> values;

    // The member named name; throws for none.
    const Json& operator[](std::string_view name) const {
        // The first of two equal names wins. A value that is no object has no names and so throws
        // as well.
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i] == name) return values[i];
        }
        throw std::runtime_error("no member " + std::string(name));
    }
    [[nodiscard]] bool Has(std::string_view name) const {
        for (const std::string& n : names) {
            if (n == name) return true;
        }
        return false;
    }
};

// Reads in one pass by recursive descent: Value looks at the first byte, calls String for text and
// itself for nested values, while at_ only moves forward. The first error ends the reading with an
// exception, so no half-read tree comes back.
class JsonReader {
  public:
    // Reads text whole; throws std::runtime_error where it is not JSON.
    static Json Read(std::string_view text) {
        JsonReader r(text);
        Json v = r.Value();
        // Blanks may follow the value; without the check after them, a text such as 1 2 would pass
        // as 1.
        r.Blanks();
        if (r.at_ != text.size()) r.Fail("text after the value");
        return v;
    }

  private:
    explicit JsonReader(std::string_view t) : t_(t) {}

    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string(what) + " at byte " + std::to_string(at_));
    }
    void Blanks() {
        while (at_ < t_.size() &&
               (t_[at_] == ' ' || t_[at_] == '\n' || t_[at_] == '\t' || t_[at_] == '\r')) {
            ++at_;
        }
    }
    // Skips blanks but leaves the byte it returns unread, so callers step over it with ++at_.
    char Peek() {
        Blanks();
        if (at_ >= t_.size()) Fail("end of text");
        return t_[at_];
    }
    void Expect(char c) {
        if (Peek() != c) Fail("unexpected byte");
        ++at_;
    }
    bool Word(std::string_view w) {
        // substr stops at the end of the text, so a cut-off word just differs. What follows a
        // match is left to the caller: nullx reads as null, and then x is refused.
        if (t_.substr(at_, w.size()) != w) return false;
        at_ += w.size();
        return true;
    }
    static int Hex(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    std::string String() {
        Expect('"');
        std::string s;
        // Inside the quotes bytes are read straight from t_, since Peek would drop blanks that
        // belong to the string.
        while (true) {
            if (at_ >= t_.size()) Fail("unterminated string");
            const char c = t_[at_++];
            if (c == '"') return s;
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
                Fail("a byte the documents escape");
            }
            if (c != '\\') {
                s += c;
                continue;
            }
            if (at_ >= t_.size()) Fail("unterminated escape");
            const char e = t_[at_++];
            switch (e) {
                case '"':
                case '\\':
                case '/':
                    s += e;
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'u': {
                    int v = 0;
                    for (int i = 0; i < 4; ++i) {
                        // The digits build v from the left: 00e9 gives 0, 0, 14, then 14 * 16 + 9
                        // = 233. A text that ends early yields -1, as a bad digit does.
                        const int h = at_ < t_.size() ? Hex(t_[at_++]) : -1;
                        if (h < 0) Fail("bad \\u escape");
                        v = v * 16 + h;
                    }
                    if (v > 0xFF) Fail("a \\u escape beyond a byte");
                    s += static_cast<char>(v);
                    break;
                }
                default:
                    Fail("bad escape");
            }
        }
    }
    Json Value() {
        Json v;
        const char c = Peek();
        if (c == '{') {
            v.kind = Json::Kind::Object;
            ++at_;
            // An empty object is settled here, since the loop needs a name first; for the same
            // reason a comma before the closing brace fails in String.
            if (Peek() == '}') {
                ++at_;
                return v;
            }
            while (true) {
                v.names.push_back(String());
                Expect(':');
                v.values.push_back(Value());
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect('}');
                return v;
            }
        }
        if (c == '[') {
            v.kind = Json::Kind::Array;
            ++at_;
            if (Peek() == ']') {
                ++at_;
                return v;
            }
            while (true) {
                v.items.push_back(Value());
                if (Peek() == ',') {
                    ++at_;
                    continue;
                }
                Expect(']');
                return v;
            }
        }
        if (c == '"') {
            v.kind = Json::Kind::String;
            v.text = String();
            return v;
        }
        if (Word("null")) return v;
        if (Word("true") || Word("false")) {
            v.kind = Json::Kind::Bool;
            // Word has moved at_ past the match, so the two bytes before it are ue for true and se
            // for false.
            v.boolean = t_[at_ - 1] == 'e' && t_[at_ - 2] == 'u';
            return v;
        }
        // Whole numbers only: 1.5 is read as 1, and the caller then refuses the point.
        v.kind = Json::Kind::Number;
        const size_t start = at_;
        if (at_ < t_.size() && t_[at_] == '-') ++at_;
        while (at_ < t_.size() && t_[at_] >= '0' && t_[at_] <= '9') ++at_;
        if (at_ == start || (at_ == start + 1 && t_[start] == '-')) Fail("not a value");
        // Digits beyond the range of long long make stoll throw std::out_of_range, which does not
        // come through Fail.
        v.number = std::stoll(std::string(t_.substr(start, at_ - start)));
        return v;
    }

    std::string_view t_;
    // Never passes t_.size(): each step follows a bounds check or a match.
    size_t at_ = 0;
};

}  // namespace kestrova::testing
