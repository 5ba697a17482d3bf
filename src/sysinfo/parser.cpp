#include "sysinfo/parser.hpp"

namespace kestrova {

// Placeholder until the parser lands: writes nothing.
void ParseSysInfo(const char*, SysInfo*) {}

}  // namespace kestrova
