// SPDX-License-Identifier: MIT
// The version of the documents' schema, their first member. It grows when
// a member changes its meaning or its form, or goes; a new member, a new
// reason code or a new outcome's reason leaves it as it is
// (docs/explanation.md).
#pragma once

namespace kestrova::explain {

inline constexpr int kSchemaVersion = 1;
// "\"schema_version\": 1": the first member of every document.
inline constexpr char kSchemaMember[] = "\"schema_version\": 1";

}  // namespace kestrova::explain
