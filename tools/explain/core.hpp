// SPDX-License-Identifier: MIT
// The library's internals that the tool reads: its tables, the mapping and
// parameter lookups, and the parse that the tool watches line by line. The
// one place where the tool names the core's headers.
#pragma once

#include "char_class.hpp"
#include "flag_list.hpp"
#include "flag_name_tables.hpp"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "record_fields.hpp"
#include "scan_sysinfo.hpp"
#include "store_sysinfo_value.hpp"
#include "sysinfo_defaults.hpp"
#include "sysinfo_key_table.hpp"
#include "text_helpers.hpp"
