// SPDX-License-Identifier: MIT
/* Another release of libkestrova, as a host might find it: it reports the
 * version STAND_IN_MAJOR.STAND_IN_MINOR.STAND_IN_PATCH.0 and leaves the
 * other eight exports to the real library it is linked with, which the
 * loader finds through this library's dependencies. The bindings' tests
 * load it in place of the real one and expect a refusal when the major or
 * minor version differs from the binding's.
 *
 *   cc -shared -fPIC -DSTAND_IN_MAJOR=3 -DSTAND_IN_MINOR=0 -DSTAND_IN_PATCH=0 \
 *      -Iinclude stand_in_library.c -o libstand-in.so \
 *      -Wl,--no-as-needed -LDIR -l:libkestrova.so.4 -Wl,-rpath,DIR */
#include <stdint.h>

#include "kestrova.h"

int32_t KESTROVA_CALL Kestrova_GetVersionInfo(uint8_t* major, uint8_t* minor, uint8_t* patch,
                                              uint8_t* build) {
    if (!major || !minor || !patch || !build) {
        return KESTROVA_STATUS_NOT_FOUND;
    }
    *major = STAND_IN_MAJOR;
    *minor = STAND_IN_MINOR;
    *patch = STAND_IN_PATCH;
    *build = 0;
    return KESTROVA_STATUS_OK;
}
