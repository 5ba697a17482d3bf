/*
 * Instantiates the two-pass scan with the active code page and a silent observer.
 */
#include "sysinfo/parser.hpp"

#include "frame/text.hpp"
#include "sysinfo/scanner.hpp"

namespace kestrova {

void ParseSysInfo(const char* text, SysInfo* info) {
    SilentScan silent;
    ScanSysInfo(ActiveCodePage(), text, info, silent);
}

}  // namespace kestrova
