// SPDX-License-Identifier: MIT
// Why an identification string is or is not supported, in the device's
// terms, from the decision of the same mapping code the export runs; for
// a string that is not, the nearest form that is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrova::cli {

// The sentences of the explanation, in order.
std::vector<std::string> ExplainMapping(const char* id);

}  // namespace kestrova::cli
