// SPDX-License-Identifier: MIT
// The JSON document of an identification string's mapping: whether it is
// supported, the friendly name, what decided it, the family, the nearest
// supported string and, asked for, the sentences of its explanation.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::explain {

// Appends the members of id's document, from "schema_version" on, without
// the braces around them. warning: the message of a NUL byte that ended
// the string the tool read ("" for none), given as the "warnings" member.
void AppendMapJsonMembers(std::string& out, const char* id, bool explain, std::string_view warning);

// The "warnings" member of an identification string's document when a NUL
// byte ended the string that the tool read (warning, its message); nothing
// for "".
void AppendIdWarningsJson(std::string& out, std::string_view warning);

// The whole document, as the library hands it to a host: "{", the members
// with "explanation", "}".
void AppendMapDocument(std::string& out, const char* id);

}  // namespace kestrova::explain
