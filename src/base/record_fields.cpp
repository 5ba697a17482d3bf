// SPDX-License-Identifier: MIT
// The field tables of the two records are read by the tool and the tests,
// not by the exports; this file compiles them into every library build, so
// that their checks against the compiler's layout run even when nothing
// else is built. It defines nothing.
#include "record_fields.hpp"
