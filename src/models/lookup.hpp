// Lookups over the model tables: identification string to friendly name,
// friendly name to family parameters, and the list of friendly names.
#pragma once

#include <cstddef>
#include <cstdint>

#include "frame/text.hpp"
#include "kestrova.h"

namespace kestrova {

inline constexpr int kNoRow = -1;

// How a mapping was decided. The exports read only the status; the tool's
// explain mode reads the rest.
struct MapDecision {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    size_t length = 0;          // the id's length, counted up to the 14 that matter
    int prefix_row = kNoRow;    // ModelPrefixTable row that matched
    int friendly_row = kNoRow;  // FriendlyNameTable row that matched
};

// Maps an identification string to its friendly name in out[0..11]; writes
// nothing unless the status is OK.
MapDecision MapFriendlyName(const CodePage& cp, const char* id, char* out);

struct ParamDecision {
    int32_t status = KESTROVA_STATUS_NOT_FOUND;
    int friendly_row = kNoRow;  // FriendlyNameTable row whose name begins the text
    int family_row = kNoRow;    // FamilyParamTable row copied
};

// The first FriendlyNameTable row whose name begins text, or kNoRow.
int FindFriendlyRow(const CodePage& cp, const char* text);

// Fills *param from the family of a FriendlyNameTable row, with name in
// Name; gives the family row.
int FillParamFromFriendlyRow(int friendly_row, const char* name, ServerParam* param);

// Finds the family of the first friendly name that begins name; fills
// *param only when one is found. Inline, so that a caller that reads only
// the status does not wait for a decision assembled in memory.
inline ParamDecision FindParamByFriendlyName(const CodePage& cp, const char* name,
                                             ServerParam* param) {
    const int friendly_row = FindFriendlyRow(cp, name);
    if (friendly_row == kNoRow) return ParamDecision{};
    const int family_row = FillParamFromFriendlyRow(friendly_row, name, param);
    return ParamDecision{KESTROVA_STATUS_OK, friendly_row, family_row};
}

// Maps an identification string and fills *param from the mapped name's
// family, as MapFriendlyName followed by FindParamByFriendlyName on the
// mapped name; gives the status.
int32_t FindParamForServer(const CodePage& cp, const char* id, ServerParam* param);

// Where the friendly-name list gets its memory. The exports use the
// process heap; tests substitute an allocator that fails on demand.
struct Allocator {
    void* (*allocate_zeroed)(void* context, size_t size);
    void (*release)(void* context, void* block);
    void* context;
};

const Allocator& HeapAllocator();

int32_t EnumerateFriendlyNames(const Allocator& alloc, char*** list, int32_t* count);
void FreeFriendlyNames(const Allocator& alloc, char*** list);

}  // namespace kestrova
