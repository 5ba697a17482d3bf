// SPDX-License-Identifier: MIT
// The record layouts hosts read by position, as a C++ compiler sees the
// public header. Every field's offset and size stands once, in the field
// table, which checks itself against offsetof when it compiles; the C
// compiler's view is checked in c_host_test.c and sysinfo_layout_c.c.
#include <cstddef>
#include <cstdint>

#include "kestrova.h"
#include "record_fields.hpp"

static_assert(sizeof(ServerParam) == 496);
static_assert(kestrova::kServerParamFields.front().name == "Name");
static_assert(kestrova::kServerParamFields.back().offset +
                  kestrova::kServerParamFields.back().size ==
              496);
static_assert(
    kestrova::kServerParamFields[kestrova::FieldIndex(kestrova::kServerParamFields, "FamilyValue")]
        .offset == 480);

static_assert(KESTROVA_STATUS_OK == 0);
static_assert(KESTROVA_STATUS_NOT_FOUND == -1);
static_assert(static_cast<uint32_t>(KESTROVA_STATUS_OUT_OF_MEMORY) == 0x80000002u);
