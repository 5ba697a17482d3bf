// SPDX-License-Identifier: MIT
// The code page of the text helpers, taken once when the library loads and
// never changed while it stays loaded. The host's locale settings do not
// reach it: the helpers never consult the C runtime's multibyte state.
#include "code_page.hpp"

#if defined(_WIN32)
#include <windows.h>
#endif

namespace kestrova {
namespace {

#if defined(_WIN32)
// The process's ANSI code page, as the system reports it: not the C
// runtime's multibyte code page or locale, which the host may switch at
// any time. It is double-byte when its characters take at most two bytes
// and it reports lead-byte ranges; every other code page, UTF-8 included,
// is read byte-wise.
CodePage CaptureProcessCodePage() {
    const UINT acp = GetACP();
    CodePage cp;
    CPINFO info{};
    if (GetCPInfo(acp, &info) == 0 || info.MaxCharSize > 2) return cp;
    for (int i = 0; i + 1 < MAX_LEADBYTES; i += 2) {
        const BYTE first = info.LeadByte[i];
        const BYTE last = info.LeadByte[i + 1];
        if (first == 0 && last == 0) break;
        for (unsigned b = first; b <= last; ++b) {
            cp.lead_bytes[b >> 6] |= uint64_t{1} << (b & 63);
            cp.double_byte = true;
        }
    }
    return cp;
}
#else
// Platforms without a default 8-bit code page read texts byte-wise.
constexpr CodePage CaptureProcessCodePage() {
    return kSingleByteCodePage;
}
#endif

// Taken while the runtime starts the module up, ahead of every other
// constructor in it (the highest priority that a program may use), so that
// no code of the library ever sees the code page before or after it is set.
#if defined(_WIN32) && defined(__GNUC__)
[[gnu::init_priority(101)]]
#endif
const CodePage g_code_page = CaptureProcessCodePage();

}  // namespace

const CodePage& ActiveCodePage() {
    return g_code_page;
}

}  // namespace kestrova
