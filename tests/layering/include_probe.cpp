// SPDX-License-Identifier: MIT
// Includes the one header that KESTROVA_PROBE_HEADER names, from a target
// that sees the headers of one layer and of the layers below it, no more.
#include KESTROVA_PROBE_HEADER

int main() {
    return 0;
}
