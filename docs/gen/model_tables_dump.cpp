// SPDX-License-Identifier: MIT
// The golden dump of the model tables: every value a host can read, in the
// families' table order.
#include <cstdint>
#include <string>
#include <string_view>

#include "kestrova.h"
#include "model_tables_view.hpp"

namespace kestrova_docs {

// Spacing, order and wording are all part of the compared bytes, so any change here makes the
// committed dump differ even when the tables stay the same.
std::string Dump(const ModelTables& tables) {
    std::string out;
    auto line = [&out](const std::string& text) { out += text + "\n"; };
    // Values start in column 21, counted from 0: two blanks, then the name padded to 19
    // characters. The resize cuts as well as pads, so a field name must stay shorter than that to
    // keep a blank before its value.
    auto field = [&](std::string_view name, const std::string& value) {
        std::string text = "  ";
        text += name;
        text.resize(21, ' ');
        line(text + value);
    };
    line("# Every value of the built-in model tables that a host can read. Written by");
    line("# docs/gen/model_tables_report.cpp and compared with the library byte for");
    line("# byte by the model_tables_golden test. After an intended change of the");
    line("# tables, rewrite this file and docs/models.md with");
    line("#   " KESTROVA_REGENERATE_COMMAND);
    line("");
    // The count before each list makes an added or removed row show in the heading as well.
    line("identification prefixes " + std::to_string(tables.prefixes.size()));
    for (const Prefix& prefix : tables.prefixes) {
        line("  " + Quoted(prefix.long_prefix) + " -> " + Quoted(prefix.model));
    }
    line("");
    line("friendly names " + std::to_string(tables.friendly_names.size()));
    // The slot is the position in the enumerated list. Slot 12 becomes "  12" padded to 7
    // characters; the quoted name then has 15 characters up to column 22, where the family begins.
    for (size_t slot = 0; slot < tables.friendly_names.size(); ++slot) {
        std::string text = "  " + std::to_string(slot);
        text.resize(7, ' ');
        text += Quoted(tables.friendly_names[slot].name);
        text.resize(22, ' ');
        line(text + "family " + Quoted(tables.friendly_names[slot].family));
    }
    line("");
    line("families " + std::to_string(tables.families.size()));
    for (const Family& family : tables.families) {
        const ServerParam& record = family.record;
        line("");
        line("family " + std::to_string(family.row) + " " + Quoted(family.name));
        // The family's name is printed, not record.Name, because the record was fetched by a
        // friendly name and its Name field holds that one.
        field("Name", Quoted(family.name));
        field("CameraNumber", std::to_string(record.CameraNumber));
        field("UartNumber", std::to_string(record.UartNumber));
        field("DINumber", std::to_string(record.DINumber));
        field("DONumber", std::to_string(record.DONumber));
        field("VideoCodec", std::to_string(record.VideoCodec));
        field("AudioCodec", std::to_string(record.AudioCodec));
        // RequestPaths fixes the order of these lines by the library's own field table, so
        // reordering that table reorders the dump.
        for (const RequestPath& request : RequestPaths(record)) {
            field(request.field, Quoted(request.path));
        }
        field("FamilyCode", std::to_string(record.FamilyCode));
        field("FamilyText", Quoted(FieldText(record.FamilyText)));
        std::string values;
        // A blank goes before every value but the first, which the still empty string marks; the
        // friendly names below are joined the same way.
        for (const int32_t value : record.FamilyValue) {
            values += (values.empty() ? "" : " ") + std::to_string(value);
        }
        field("FamilyValue", values);
        std::string names;
        for (const std::string& name : family.friendly_names) {
            names += (names.empty() ? "" : " ") + Quoted(name);
        }
        field("friendly names", names);
    }
    return out;
}

}  // namespace kestrova_docs
