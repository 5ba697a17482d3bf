// map, params, models and version: what the model lookups give a host.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "commands.hpp"
#include "kestrova.h"
#include "model_lookups.hpp"
#include "model_tables.hpp"
#include "text_helpers.hpp"

namespace kestrova::cli {
namespace {

// Why an identification string is or is not supported, from the decision
// of the same mapping code the export runs.
void ExplainMapping(const char* id, const MapDecision& d, const char* mapped) {
    // The length in bytes is compared with two limits below, one for long prefixes and one for
    // friendly names, to tell which searches could apply. The match itself is read from d and not
    // searched again.
    const size_t length = std::strlen(id);
    std::printf("identification string %s, %zu bytes\n", Quoted(id).c_str(), length);
    if (length >= kPrefixedIdMinLength) {
        std::printf("length %zu >= %zu: the long prefixes are tried\n", length,
                    kPrefixedIdMinLength);
        // Long enough is not yet a match: d.prefix_row tells whether one was found, and a miss
        // goes on to the friendly-name part below.
        if (d.prefix_row != kNoRow) {
            const ModelPrefix& m = ModelPrefixTable[static_cast<size_t>(d.prefix_row)];
            std::printf(
                "prefix row %d %s matches: model code %s and the %zu characters after "
                "the prefix\n",
                d.prefix_row, Quoted(m.LongPrefix).c_str(), m.ShortModel, kPrefixTailLength);
        } else {
            std::printf("no long prefix begins it\n");
        }
    } else {
        std::printf("length %zu < %zu: too short for a long prefix\n", length,
                    kPrefixedIdMinLength);
    }
    // A prefix match settles the mapping, so friendly names are discussed just when there was
    // none. The length is tested before the row, so a short string is reported as short even if a
    // friendly name begins it.
    if (d.prefix_row == kNoRow) {
        if (length < kMappedNameLength) {
            std::printf("length %zu < %zu: too short for a friendly name\n", length,
                        kMappedNameLength);
        } else if (d.friendly_row != kNoRow) {
            const FriendlyNameRow& r = FriendlyNameTable[static_cast<size_t>(d.friendly_row)];
            std::printf("friendly-name row %d %s begins it: its first %zu characters are kept\n",
                        d.friendly_row, Quoted(r.FriendlyName).c_str(), kMappedNameLength);
        } else {
            std::printf("no friendly name begins it\n");
        }
    }
    if (d.status != KESTROVA_STATUS_OK) {
        std::printf("result: not supported (status %d)\n", d.status);
        return;
    }
    std::printf("mapped friendly name %s\n", Quoted(mapped).c_str());
    ServerParam scratch;
    // The family is found from the mapped name by a second lookup. p.friendly_row comes from this
    // search and not from d, which matters after a long prefix, where a prefix row made the
    // decision. If the lookup fails, the family line is left out and the mapped name still stands.
    const ParamDecision p = FindParamByFriendlyName(ActiveCodePage(), mapped, &scratch);
    if (p.status == KESTROVA_STATUS_OK) {
        const FriendlyNameRow& r = FriendlyNameTable[static_cast<size_t>(p.friendly_row)];
        std::printf("family %s, through friendly-name row %d %s and family row %d\n", r.FamilyName,
                    p.friendly_row, Quoted(r.FriendlyName).c_str(), p.family_row);
    }
}

// The family a friendly name reaches, by the core's own row search; "" for
// a name that reaches none.
const char* FamilyOf(const char* name) {
    const int row = FindFriendlyRow(ActiveCodePage(), name);
    // Gives "" and not null when there is no row, so that callers can hand the result straight to
    // %s, std::string or string_view, none of which accepts a null pointer.
    return row == kNoRow ? "" : FriendlyNameTable[static_cast<size_t>(row)].FamilyName;
}

// Prints the same record as PrintParamJson, in the same order, so a field added to one belongs in
// the other as well. A codec mask takes one line here, where the JSON form has a number and a
// separate list of names.
void PrintParamText(const ServerParam& p, const char* family) {
    const auto video = VideoCodecNames();
    const auto audio = AudioCodecNames();
    // Pads labels to 18 characters, which holds the longest, CameraControlPath at 17, so the
    // values line up.
    auto line = [](const char* label, const std::string& value) {
        std::printf("%-18s %s\n", label, value.c_str());
    };
    auto path = [&](const char* label, std::string_view text) {
        line(label, text.empty() ? "(none)" : Printable(text));
    };
    line("Name", Printable(FieldText(p.Name)));
    line("Family", family);
    line("CameraNumber", std::to_string(p.CameraNumber));
    line("UartNumber", std::to_string(p.UartNumber));
    line("DINumber", std::to_string(p.DINumber));
    line("DONumber", std::to_string(p.DONumber));
    line("VideoCodec", MaskWithNames(p.VideoCodec, video));
    line("AudioCodec", MaskWithNames(p.AudioCodec, audio));
    path("VideoPath", FieldText(p.VideoPath));
    path("DownstreamPath", FieldText(p.DownstreamPath));
    path("UpstreamPath", FieldText(p.UpstreamPath));
    path("QuadPath", FieldText(p.QuadPath));
    path("CameraControlPath", FieldText(p.CameraControlPath));
    path("RecallPath", FieldText(p.RecallPath));
    path("PresetPath", FieldText(p.PresetPath));
    path("GetDIPath", FieldText(p.GetDIPath));
    path("SetDOPath", FieldText(p.SetDOPath));
    path("SendDataPath", FieldText(p.SendDataPath));
    line("FamilyCode", std::to_string(p.FamilyCode));
    line("FamilyText", Printable(FieldText(p.FamilyText)));
    line("FamilyValue", std::to_string(p.FamilyValue[0]) + ", " + std::to_string(p.FamilyValue[1]) +
                            ", " + std::to_string(p.FamilyValue[2]) + ", " +
                            std::to_string(p.FamilyValue[3]));
}

void PrintParamJson(const ServerParam& p, const char* family) {
    const auto video = VideoCodecNames();
    const auto audio = AudioCodecNames();
    std::printf("{\n");
    auto text = [](const char* key, std::string_view value) {
        std::printf("  \"%s\": %s,\n", key, JsonString(value).c_str());
    };
    auto number = [](const char* key, int32_t value) {
        std::printf("  \"%s\": %d,\n", key, static_cast<int>(value));
    };
    text("Name", FieldText(p.Name));
    text("Family", family);
    number("CameraNumber", p.CameraNumber);
    number("UartNumber", p.UartNumber);
    number("DINumber", p.DINumber);
    number("DONumber", p.DONumber);
    number("VideoCodec", p.VideoCodec);
    std::printf("  \"VideoCodecNames\": %s,\n",
                JsonNameList(FlagNames(p.VideoCodec, video)).c_str());
    number("AudioCodec", p.AudioCodec);
    std::printf("  \"AudioCodecNames\": %s,\n",
                JsonNameList(FlagNames(p.AudioCodec, audio)).c_str());
    text("VideoPath", FieldText(p.VideoPath));
    text("DownstreamPath", FieldText(p.DownstreamPath));
    text("UpstreamPath", FieldText(p.UpstreamPath));
    text("QuadPath", FieldText(p.QuadPath));
    text("CameraControlPath", FieldText(p.CameraControlPath));
    text("RecallPath", FieldText(p.RecallPath));
    text("PresetPath", FieldText(p.PresetPath));
    text("GetDIPath", FieldText(p.GetDIPath));
    text("SetDOPath", FieldText(p.SetDOPath));
    text("SendDataPath", FieldText(p.SendDataPath));
    number("FamilyCode", p.FamilyCode);
    text("FamilyText", FieldText(p.FamilyText));
    // FamilyValue closes the object and so has no comma after it, unlike what the text and number
    // helpers print. A new member has to go above this line, or the JSON breaks.
    std::printf("  \"FamilyValue\": [%d, %d, %d, %d]\n}\n", static_cast<int>(p.FamilyValue[0]),
                static_cast<int>(p.FamilyValue[1]), static_cast<int>(p.FamilyValue[2]),
                static_cast<int>(p.FamilyValue[3]));
}

}  // namespace

// Takes one identification string and an optional --explain, in either order. Both modes give the
// same exit codes: kExitOk for a string that maps and kExitUnsupported for one that does not.
int RunMap(Args args) {
    const char* id = nullptr;
    bool explain = false;
    for (const char* a : args) {
        const std::string_view s(a);
        if (s == "--explain") {
            explain = true;
        } else if (s.size() > 1 && s[0] == '-') {
            // Arguments that begin with a dash and have more characters are options; a lone "-" or
            // an empty string passes on as the identification string.
            return UsageError("map", "unknown option '" + std::string(s) + "'");
        } else if (id == nullptr) {
            id = a;
        } else {
            return UsageError("map", "expected one identification string");
        }
    }
    if (id == nullptr) return UsageError("map", "missing identification string");

    char name[KESTROVA_FRIENDLY_NAME_SIZE] = {};
    if (explain) {
        // The explanation needs the rows behind the result, which the exported call below does not
        // give, so the mapping is called directly.
        const MapDecision d = MapFriendlyName(ActiveCodePage(), id, name);
        ExplainMapping(id, d, name);
        return d.status == KESTROVA_STATUS_OK ? kExitOk : kExitUnsupported;
    }
    if (Kestrova_GetMappingFriendlyName(id, name) != KESTROVA_STATUS_OK) {
        std::fprintf(stderr, "kestrova: %s is not a supported device\n", Quoted(id).c_str());
        return kExitUnsupported;
    }
    std::printf("%s\n", Printable(name).c_str());
    return kExitOk;
}

// Looks up a record by identification string or by friendly name, and prints it as text or JSON.
// Parsing stops at the first bad argument, and printing starts after the lookup has succeeded, so
// a failed lookup leaves stdout empty.
int RunParams(Args args) {
    const char* id = nullptr;
    const char* friendly = nullptr;
    bool json = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view s(args[i]);
        if (s == "--json") {
            json = true;
        } else if (s == "--name") {
            if (i + 1 >= args.size()) return UsageError("params", "--name needs a friendly name");
            // Takes the next argument as the name whatever it looks like, so "--name --json" asks
            // for a name of "--json". The increment keeps the loop from reading it again as an
            // argument. A later --name replaces an earlier one.
            friendly = args[++i];
        } else if (s.size() > 1 && s[0] == '-') {
            return UsageError("params", "unknown option '" + std::string(s) + "'");
        } else if (id == nullptr) {
            id = args[i];
        } else {
            return UsageError("params", "expected one identification string");
        }
    }
    // Equal when both are missing or both are given, so exactly one source gets past this test:
    // with an id alone it compares false with true.
    if ((id == nullptr) == (friendly == nullptr)) {
        return UsageError("params", "give either an identification string or --name NAME");
    }

    ServerParam p{};
    const int32_t status = id != nullptr ? Kestrova_GetParamForServer(id, &p)
                                         : Kestrova_GetParamForServerByFriendlyName(friendly, &p);
    if (status != KESTROVA_STATUS_OK) {
        std::fprintf(stderr, "kestrova: %s is not a supported %s\n",
                     Quoted(id != nullptr ? id : friendly).c_str(),
                     id != nullptr ? "device" : "friendly name");
        return kExitUnsupported;
    }
    // The family's own name is not in the record: Name holds the name that
    // was asked for.
    const char* family = FamilyOf(p.Name);
    if (json) {
        PrintParamJson(p, family);
    } else {
        PrintParamText(p, family);
    }
    return kExitOk;
}

int RunModels(Args args) {
    bool json = false;
    for (const char* a : args) {
        if (std::string_view(a) == "--json") {
            json = true;
        } else {
            return UsageError("models", "unexpected argument '" + std::string(a) + "'");
        }
    }
    // The library allocates the list; it has to go back through Kestrova_FreeFriendlyNameList,
    // after the last read of its strings.
    char** list = nullptr;
    int32_t count = 0;
    if (Kestrova_EnumerateSupportingMode(&list, &count) != KESTROVA_STATUS_OK) {
        std::fprintf(stderr, "kestrova: out of memory\n");
        return kExitUnsupported;
    }
    if (json) std::printf("[\n");
    for (int32_t i = 0; i < count; ++i) {
        const char* family = FamilyOf(list[i]);
        if (json) {
            // A comma follows all entries but the last: with a count of 3, rows 0 and 1 get one
            // and row 2 does not. A count of 0 leaves an empty array.
            std::printf("  {\"FriendlyName\": %s, \"Family\": %s}%s\n", JsonString(list[i]).c_str(),
                        JsonString(family).c_str(), i + 1 < count ? "," : "");
        } else {
            std::printf("%-14s %s\n", list[i], family);
        }
    }
    if (json) std::printf("]\n");
    Kestrova_FreeFriendlyNameList(&list);
    return kExitOk;
}

int RunVersion(Args args) {
    if (!args.empty()) return UsageError("version", "takes no arguments");
    // Unsigned bytes widen without a sign when passed to printf, so 200 prints as 200.
    uint8_t v[4] = {};
    Kestrova_GetVersionInfo(&v[0], &v[1], &v[2], &v[3]);
    std::printf("kestrova %u.%u.%u.%u\n", v[0], v[1], v[2], v[3]);
    return kExitOk;
}

}  // namespace kestrova::cli
