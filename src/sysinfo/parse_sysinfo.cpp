// SPDX-License-Identifier: MIT
#include "parse_sysinfo.hpp"

#include "code_page.hpp"
#include "scan_sysinfo.hpp"

namespace kestrova {

void ParseSysInfo(const char* text, SysInfo* info) {
    SilentScan silent;
    // The scan takes the text's length with strlen, so text must be NUL-terminated.
    ScanSysInfo(ActiveCodePage(), text, info, silent);
}

}  // namespace kestrova
