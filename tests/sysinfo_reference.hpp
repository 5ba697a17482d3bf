// A second parser, written as plainly as possible, one step after the other
// with no fast path: a 300-byte line buffer, a 25-byte key and a 300-byte
// value for every line. The
// differential test holds the library's parser to it byte for byte.
#pragma once
#include <climits>
#include <cstdint>
#include <cstring>
#include "kestrova.h"

namespace kestrova::reference {

// lead is consulted only while dbcs is true; with dbcs false PrefixEq compares plain bytes
// whatever the table holds.
struct RefCP {
    bool dbcs = false;
    bool lead[256] = {};
};

// TextPrefixEquals, character by character: under a double-byte code page a
// lead byte and its trail byte compare as one character.
inline bool PrefixEq(const RefCP& cp, const char* a, const char* b, size_t n) {
    if (!cp.dbcs) return strncmp(a, b, n) == 0;
    size_t i = 0;
    while (i < n) {
        unsigned ca, cb;
        size_t wa = 1, wb = 1;
        // Reads the character at the shared position i; value 0 with width 0 stands for the
        // terminator.
        auto rd = [&](const char* s, unsigned& c, size_t& w) {
            unsigned char x = (unsigned char)s[i];
            if (x == 0) {
                c = 0;
                w = 0;
                return;
            }
            if (cp.lead[x]) {
                // The trail byte lies outside the n bytes, so the character reads as the
                // terminator: two texts whose n-th bytes are different lead bytes still compare
                // equal.
                if (i + 1 >= n) {
                    c = 0;
                    w = 0;
                    return;
                }  // lead in the n-th byte
                unsigned char t = (unsigned char)s[i + 1];
                if (t == 0) {
                    c = 0;
                    w = 0;
                    return;
                }
                c = x * 256u + t;
                w = 2;
                return;
            }
            c = x;
            w = 1;
        };
        rd(a, ca, wa);
        rd(b, cb, wb);
        if (ca != cb) return false;
        if (ca == 0) return true;
        // Adding wa alone is enough: a two-byte character is at least 256, so equal values have
        // equal widths.
        i += wa;
    }
    return true;
}

// vt picks the branch in Store: 0 text, 1 decimal number, 2 version, 3 flag list; -1 marks the row
// that ApplyModel handles. mk picks the key form in Parse: 0 the bare name, 1 a name per channel,
// 2 a preset. Store reads maxlen for texts only, as the number of bytes to write.
struct Key {
    const char* name;
    int len;
    int vt;
    int mk;
    int maxlen;
};
// Row numbers are part of the logic: Store selects fields by them and Parse searches rows 1 to 16,
// so a row that moves needs both changed. No name is a prefix of another, so the first prefix
// match is the only one.
static const Key kKeys[17] = {
    {"Model", 5, -1, 0, 40},
    {"HostName", 8, 0, 0, 32},
    {"Location", 8, 0, 1, 32},
    {"CapVersion", 10, 2, 0, -1},
    {"Event", 5, 1, 0, -1},
    {"RTSPPort", 8, 1, 0, -1},
    {"RTSPAccessName", 14, 0, 0, 256},
    {"Preset", 6, 0, 2, 32},
    {"PTZEnabled", 10, 1, 1, -1},
    {"CameraNumber", 12, 1, 0, -1},
    {"UartNumber", 10, 1, 0, -1},
    {"DINumber", 8, 1, 0, -1},
    {"DONumber", 8, 1, 0, -1},
    {"VideoCodec", 10, 3, 0, -1},
    {"AudioCodec", 10, 3, 0, -1},
    {"MotionDetectionMethod", 21, 1, 0, -1},
    {"StreamingProtocol", 17, 3, 0, -1},
};
struct Flag {
    const char* n;
    int32_t b;
};
static const Flag kVideo[3] = {{"JPEG", 1}, {"H263", 2}, {"MP4V", 4}};
static const Flag kAudio[4] = {{"G722", 256}, {"G729", 512}, {"GAMR", 2048}, {"AAC4", 1024}};
static const Flag kStream[13] = {
    {"SG_JPEG_HTTP", 1},   {"MP_MJPEG_HTTP", 2},  {"3000_V_HTTP", 4},      {"3000_AV_TCP", 8},
    {"3000_AV_UDP", 16},   {"6000_AV_HTTP", 32},  {"6000_AV_UDP", 64},     {"6000_TALK_HTTP", 128},
    {"RTSP_RTP_UDP", 256}, {"RTSP_RTP_TCP", 512}, {"RTSP_RTP_HTTP", 1024}, {"RTSP_RTP_MCAST", 2048},
    {"RTP_MCAST", 4096}};
struct Prefix {
    const char* l;
    const char* s;
};
// ApplyModel counts on nine bytes in each l and six in each s.
static const Prefix kPrefixes[3] = {
    {"QN5063-4K", "QN5463"}, {"KD5063-1K", "QN8163"}, {"KD5063-1T", "QN8167"}};

inline bool Blank(char c) {
    return c == ' ' || c == '\t';
}
inline int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
inline bool Dec(char c) {
    return c >= '0' && c <= '9';
}

// A usable line has at most 298 bytes, so its value always fits with a terminator.
struct Pair {
    char Key[25];
    char Value[300];
};

// returns usable; advances pos
inline bool ReadLine(const char* text, size_t& pos, char* buf) {
    // Bytes past the 299th are dropped, but pos still runs to the line's end, so the next call
    // starts on a fresh line. "\r\n" ends one line and then yields an empty one.
    size_t stored = 0;
    for (;;) {
        char c = text[pos];
        if (c == '\r' || c == '\n') {
            ++pos;
            break;
        }
        if (c == '\0') break;
        ++pos;
        if (stored < 299) buf[stored++] = c;
    }
    // A line of 298 bytes is the longest accepted. On false buf has no terminator, so the caller
    // must not read it as a string.
    if (stored == 299) return false;
    buf[stored] = '\0';
    return true;
}

inline bool Split(const char* line, Pair& p) {
    memset(&p, 0, sizeof p);
    const char* eq = strchr(line, '=');
    if (!eq) return false;
    const char* ks = line;
    const char* ke = eq;
    while (ks < ke && Blank(*ks)) ++ks;
    while (ke > ks && Blank(ke[-1])) --ke;
    size_t kl = (size_t)(ke - ks);
    // An empty key or one over 24 bytes stays an empty string, which matches no row, while the
    // split itself can still succeed.
    if (kl >= 1 && kl <= 24) memcpy(p.Key, ks, kl);
    const char* vs = eq + 1;
    const char* ve = line + strlen(line);
    // "Event=" succeeds with an empty value, but "Event=" followed by blanks alone fails below and
    // the line is skipped.
    if (vs == ve) return true;
    while (vs < ve && Blank(*vs)) ++vs;
    if (vs == ve) return false;
    while (ve > vs && Blank(ve[-1])) --ve;
    memcpy(p.Value, vs, (size_t)(ve - vs));
    return true;
}

// Returns the channel count that decides which key forms Parse accepts. "QN5063-4K-A" is stored as
// "QN5463-A" and gives 4.
inline int32_t ApplyModel(const RefCP& cp, const char* value, SysInfo* r) {
    bool done = false;
    for (auto& pr : kPrefixes) {
        if (PrefixEq(cp, pr.l, value, 9)) {
            memset(r->Model, 0, 41);
            memcpy(r->Model, pr.s, 6);
            size_t vl = strlen(value);
            size_t t = vl > 9 ? vl - 9 : 0;
            // Six bytes of s and 34 of the rest make 40, which leaves the 41st byte zero.
            if (t > 34) t = 34;
            memcpy(r->Model + 6, value + 9, t);
            done = true;
            break;
        }
    }
    if (!done) {
        size_t vl = strlen(value);
        // A longer value leaves Model untouched, and the count below then comes from what the
        // record already held.
        if (vl <= 40) {
            memset(r->Model, 0, 41);
            memcpy(r->Model, value, vl);
        }
    }
    // A model shorter than four characters has a zero byte here and counts as one channel; a '0'
    // gives 0, which shuts out channel and preset keys.
    int h = Hex(r->Model[3]);
    return h >= 0 ? h : 1;
}

// Expects digits only; no digits give 0.
inline int32_t Digits(const char* s, size_t n) {
    int64_t v = 0;
    for (size_t i = 0; i < n; ++i) {
        v = v * 10 + (s[i] - '0');
        // Once past the limit, v is pulled back to 2147483648 at each digit, so it stays too large
        // without overflowing 64 bits, however long the number is.
        if (v > INT32_MAX) v = INT32_MAX + 1LL;  // sticky
    }
    return v > INT32_MAX ? INT32_MAX : (int32_t)v;
}

// Bits are added to the field and never cleared, so repeated lines accumulate. "JPEG, H263 ,H264"
// against kVideo sets 1 and 2, and the unknown name changes nothing.
inline void FlagList(const char* v, int32_t* field, const Flag* t, int n) {
    const char* p = v;
    for (;;) {
        const char* c = strchr(p, ',');
        const char* e = c ? c : p + strlen(p);
        const char* s = p;
        while (s < e && Blank(*s)) ++s;
        while (e > s && Blank(e[-1])) --e;
        size_t l = (size_t)(e - s);
        if (l >= 1 && l <= 18) {
            char tok[19] = {};
            memcpy(tok, s, l);
            for (int i = 0; i < n; ++i)
                if (strcmp(tok, t[i].n) == 0) {
                    *field |= t[i].b;
                    break;
                }
        }
        if (!c) break;
        p = c + 1;
    }
}

inline void Store(int row, const char* v, int ci, int pi, SysInfo* r) {
    const Key& k = kKeys[row];
    size_t vl = strlen(v);
    if (k.vt == 0) {
        char* f = row == 1   ? r->HostName
                  : row == 2 ? r->Location[ci]
                  : row == 6 ? r->RTSPAccessName
                             : r->Preset[ci][pi];
        // Exactly maxlen bytes are written, zero-filled after a short value. A value of maxlen
        // bytes or more gets no terminator here, and the byte after them is left as it was.
        size_t n = (size_t)k.maxlen;
        size_t i = 0;
        for (; i < n && v[i]; ++i) f[i] = v[i];
        for (; i < n; ++i) f[i] = 0;
    } else if (k.vt == 1) {
        // One non-digit rejects the whole value and keeps the field; an empty value passes and
        // stores 0.
        for (size_t i = 0; i < vl; ++i)
            if (!Dec(v[i])) return;
        int32_t x = Digits(v, vl);
        int32_t* f = nullptr;
        switch (row) {
            case 4:
                f = &r->Event;
                break;
            case 5:
                f = &r->RTSPPort;
                break;
            case 8:
                f = &r->PTZEnabled[ci];
                break;
            case 9:
                f = &r->CameraNumber;
                break;
            case 10:
                f = &r->UartNumber;
                break;
            case 11:
                f = &r->DINumber;
                break;
            case 12:
                f = &r->DONumber;
                break;
            case 15:
                f = &r->MotionDetectionMethod;
                break;
        }
        *f = x;
    } else if (k.vt == 2) {
        if (vl > 4) return;
        for (size_t i = 0; i < vl; ++i)
            if (!Dec(v[i])) return;
        // The first two digits are the major part, the rest the minor: "0102" gives 1 * 65536 + 2
        // = 65538, and "123" gives 12 and 3.
        int32_t major = 0, minor = 0;
        if (vl >= 1) major = Digits(v, vl >= 2 ? 2 : 1);
        if (vl >= 3) minor = Digits(v + 2, vl - 2);
        r->CapVersion = major * 65536 + minor;
    } else if (k.vt == 3) {
        if (row == 13)
            FlagList(v, &r->VideoCodec, kVideo, 3);
        else if (row == 14)
            FlagList(v, &r->AudioCodec, kAudio, 4);
        else
            FlagList(v, &r->StreamingProtocol, kStream, 13);
    }
}

// Two passes: the first settles the model and channel count, the second stores the other fields,
// so a Model line counts even when it comes last. Fields without a default here keep the caller's
// contents unless a line sets them.
inline void Parse(const RefCP& cp, const char* text, SysInfo* r) {
    for (auto& p : r->PTZEnabled) p = -1;
    r->CapVersion = -1;
    r->Event = -1;
    r->CameraNumber = 1;
    r->VideoCodec = 0;
    r->AudioCodec = 0;
    r->MotionDetectionMethod = 1;
    r->StreamingProtocol = 0;
    // Without a Model line this stays 0, and no channel or preset key is accepted.
    int32_t cc = 0;
    if (text[0] == 0) return;
    char buf[300];
    memset(buf, 0, sizeof buf);
    Pair p;
    size_t pos = 0;
    while (text[pos] != 0) {
        if (!ReadLine(text, pos, buf)) continue;
        if (!Split(buf, p)) continue;
        if (strcmp(p.Key, "Model") == 0) cc = ApplyModel(cp, p.Value, r);
    }
    int32_t pi = 0;
    pos = 0;
    while (text[pos] != 0) {
        // Reset for every line, because a one-channel key carries no channel digit and must go to
        // element 0.
        int32_t ci = 0;
        if (!ReadLine(text, pos, buf)) continue;
        if (!Split(buf, p)) continue;
        int row = -1;
        for (int i = 1; i <= 16; ++i) {
            if (strncmp(p.Key, kKeys[i].name, (size_t)kKeys[i].len) == 0) {
                row = i;
                break;
            }
        }
        if (row < 0) continue;
        size_t n = (size_t)kKeys[row].len;
        size_t kl = strlen(p.Key);
        bool ok = false;
        switch (kKeys[row].mk) {
            case 0:
                ok = kl == n;
                break;
            case 1:
                // One channel takes the bare "Location"; more take one hex digit, so "LocationA"
                // is channel 10. The digit is not checked against cc.
                if (cc == 1)
                    ok = kl == n;
                else if (cc >= 2 && kl == n + 1 && Hex(p.Key[n]) >= 0) {
                    ok = true;
                    ci = Hex(p.Key[n]);
                }
                break;
            case 2:
                // One channel takes "Preset7"; more take "PresetA-7", channel 10 and preset 7. A
                // single decimal digit reaches presets 0 to 9.
                if (cc == 1 && kl == n + 1 && Dec(p.Key[n])) {
                    ok = true;
                    ci = 0;
                    pi = p.Key[n] - '0';
                } else if (cc >= 2 && kl == n + 3 && Hex(p.Key[n]) >= 0 && p.Key[n + 1] == '-' &&
                           Dec(p.Key[n + 2])) {
                    ok = true;
                    ci = Hex(p.Key[n]);
                    pi = p.Key[n + 2] - '0';
                }
                break;
        }
        if (!ok) continue;
        Store(row, p.Value, ci, pi, r);
    }
}

}  // namespace kestrova::reference
