// The library's internals that the tool reads: its tables, the mapping and
// parameter lookups, and the parse that the tool watches line by line. The
// one place where the tool names the core's headers.
#pragma once

#include "api/record_fields.hpp"
#include "frame/text.hpp"
#include "models/lookup.hpp"
#include "models/tables.hpp"
#include "sysinfo/scanner.hpp"
#include "sysinfo/store.hpp"
#include "sysinfo/tables.hpp"
