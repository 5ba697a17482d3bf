// SPDX-License-Identifier: MIT
// The library's internals that the tool reads: its tables, the mapping and
// parameter lookups, and the parse that the tool watches line by line. The
// layers above explain/ name no core header themselves: they read the core
// through explain's headers, this one first. Below it, io/ sees the base
// layer only (the byte classes and the fast paths' helpers); beside it,
// key_words.hpp and letters.hpp name the few core headers they need.
#pragma once

#include "char_class.hpp"
#include "flag_list.hpp"
#include "flag_name_tables.hpp"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "parse_sysinfo.hpp"
#include "record_fields.hpp"
#include "scan_sysinfo.hpp"
#include "store_sysinfo_value.hpp"
#include "sysinfo_defaults.hpp"
#include "sysinfo_key_table.hpp"
#include "text_helpers.hpp"
