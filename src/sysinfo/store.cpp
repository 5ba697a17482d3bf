// Values are converted as bytes: a text value is copied byte for byte (a
// double-byte character at the limit is cut after its first byte), and flag
// names are compared byte for byte, case-sensitively.
#include "sysinfo/store.hpp"

#include <bit>
#include <climits>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "frame/bytes.hpp"

namespace kestrova {
namespace {

using namespace store_detail;

constexpr bool TextRowFits(int row, size_t field_size) {
    const SysInfoKey& key = SysInfoKeyTable[static_cast<size_t>(row)];
    return key.ValueType == ValueType::Text && key.MaxLength > 0 &&
           static_cast<size_t>(key.MaxLength) <= field_size;
}

// A text store never writes past its field: HostName and Location keep
// their last byte, a preset slot and RTSPAccessName may be filled to the end.
static_assert(TextRowFits(kHostName, sizeof(SysInfo::HostName)));
static_assert(TextRowFits(kLocation, sizeof(SysInfo::Location[0])));
static_assert(TextRowFits(kRTSPAccessName, sizeof(SysInfo::RTSPAccessName)));
static_assert(TextRowFits(kPreset, sizeof(SysInfo::Preset[0][0])));
static_assert(SysInfoKeyTable[kVideoCodec].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kAudioCodec].ValueType == ValueType::FlagList &&
              SysInfoKeyTable[kStreamingProtocol].ValueType == ValueType::FlagList);
static_assert(SysInfoKeyTable[kCapVersion].ValueType == ValueType::Version);

constexpr PackedFlagTable kVideoFlags = PackFlagTable(VideoCodecTable);
constexpr PackedFlagTable kAudioFlags = PackFlagTable(AudioCodecTable);
constexpr PackedFlagTable kStreamingFlags = PackFlagTable(StreamingProtocolTable);

template <size_t N>
constexpr bool NamesFitThePacking(const std::array<FlagName, N>& table) {
    for (const FlagName& f : table) {
        const size_t length = TableTextLength(f.Name);
        if (length == 0 || length > PackedFlagTable::kMaxNameLength) return false;
    }
    return true;
}
static_assert(NamesFitThePacking(VideoCodecTable) && NamesFitThePacking(AudioCodecTable) &&
              NamesFitThePacking(StreamingProtocolTable));

// Every four-character name has its word.
constexpr bool WordsHoldEveryFourCharacterName(const PackedFlagTable& packed) {
    return static_cast<size_t>(std::popcount(packed.word_lanes)) ==
           static_cast<size_t>(std::popcount(packed.by_length[PackedFlagTable::kWordLength]));
}
static_assert(WordsHoldEveryFourCharacterName(kVideoFlags) &&
              WordsHoldEveryFourCharacterName(kAudioFlags) &&
              WordsHoldEveryFourCharacterName(kStreamingFlags));

// For each token length up to 16, the masks that keep its bytes in the two
// words: looked up, since the lengths of a list's names alternate.
struct KeepMask {
    uint64_t low;
    uint64_t high;
};

constexpr std::array<KeepMask, PackedFlagTable::kMaxNameLength + 1> MakeKeepBytes() {
    std::array<KeepMask, PackedFlagTable::kMaxNameLength + 1> masks{};
    for (size_t length = 0; length < masks.size(); ++length) {
        for (size_t i = 0; i < length; ++i) {
            (i < 8 ? masks[length].low : masks[length].high) |= uint64_t{0xFF} << (8 * (i % 8));
        }
    }
    return masks;
}

constexpr auto kKeepBytes = MakeKeepBytes();

// The token's bytes as the two words of a packed name. Sixteen bytes are
// read at once where the value holds them, the last tokens of a value are
// read byte by byte.
void PackToken(const char* token, size_t length, size_t readable, uint64_t& low, uint64_t& high) {
    if (readable >= 16) {
        low = LoadBytes<8>(token) & kKeepBytes[length].low;
        high = LoadBytes<8>(token + 8) & kKeepBytes[length].high;
        return;
    }
    low = PackBytes(token, length < 8 ? length : 8);
    high = length > 8 ? PackBytes(token + 8, length - 8) : 0;
}

// The row of the name that the token is, or kNoName; names are unique
// within a table, so the one row of equal bytes is the first in row order.
size_t FindFlagName(const PackedFlagTable& table, const char* token, size_t length,
                    size_t readable) {
#if defined(__SSE2__)
    if (length == PackedFlagTable::kWordLength) {
        // One comparison with every four-character name, and no branch on
        // its outcome: whether a token is known follows no pattern.
        const __m128i token_word = _mm_set1_epi32(static_cast<int>(LoadBytes<4>(token)));
        const __m128i words = _mm_load_si128(reinterpret_cast<const __m128i*>(table.words.data()));
        const auto lanes = static_cast<uint32_t>(_mm_movemask_ps(
                               _mm_castsi128_ps(_mm_cmpeq_epi32(token_word, words)))) &
                           table.word_lanes;
        const uint32_t none = uint32_t{1} << PackedFlagTable::kMaxWordNames;
        return table.word_rows[static_cast<size_t>(std::countr_zero(lanes | none))];
    }
#endif
    if (length > PackedFlagTable::kMaxNameLength) return PackedFlagTable::kNoName;
    uint32_t rows = table.by_length[length];
    if (rows == 0) return PackedFlagTable::kNoName;
    uint64_t low;
    uint64_t high;
    PackToken(token, length, readable, low, high);
    for (; rows != 0; rows &= rows - 1) {
        const auto row = static_cast<size_t>(std::countr_zero(rows));
        const PackedFlagTable::Name& name = table.names[row];
        if (name.low == low && name.high == high) return row;
    }
    return PackedFlagTable::kNoName;
}

// The first comma in [p, end), or end: eight bytes at a time where the
// value holds them. Of the flags that ZeroBytes sets, the lowest is exact.
const char* FindComma(const char* p, const char* end) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kEveryByte = 0x0101010101010101u;
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        for (; end - p >= 8; p += 8) {
            const uint64_t v = LoadBytes<8>(p) ^ (kEveryByte * ',');
            const uint64_t zero = (v - kEveryByte) & ~v & kHighBits;
            if (zero != 0) return p + (std::countr_zero(zero) >> 3);
        }
    }
    while (p != end && *p != ',') ++p;
    return p;
}

// Whether the token at start is four characters and a comma with no blank
// at either end, as most codec names stand in their list: its bounds are
// then known without a search or a trim.
inline bool IsBareWordToken(const char* start, const char* end) {
    constexpr size_t kLength = PackedFlagTable::kWordLength;
    if (static_cast<size_t>(end - start) < sizeof(uint64_t)) return false;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr uint64_t kEveryByte = 0x0101010101010101u;
        constexpr uint64_t kHighBits = 0x8080808080808080u;
        const uint64_t v = LoadBytes<8>(start) ^ (kEveryByte * ',');
        // The lowest flag is exact: the first comma must be byte 4.
        const uint64_t commas = (v - kEveryByte) & ~v & kHighBits;
        const bool word_then_comma =
            commas != 0 && static_cast<size_t>(std::countr_zero(commas) >> 3) == kLength;
        return word_then_comma && !IsBlank(start[0]) && !IsBlank(start[kLength - 1]);
    } else {
        return false;
    }
}

}  // namespace

FlagListReport ParseFlagList(std::string_view value, int32_t* field, const PackedFlagTable& table) {
    FlagListReport report;
    int32_t bits = *field;
    const char* const end = value.data() + value.size();
    const char* start = value.data();
    for (;;) {
        // A token runs to the next comma or to the end of the value; k
        // commas make k + 1 tokens, some of them empty.
        const char* stop;
        const char* first = start;
        const char* last;
        if (IsBareWordToken(start, end)) {
            stop = start + PackedFlagTable::kWordLength;
            last = stop;
        } else {
            stop = FindComma(start, end);
            last = stop;
            while (first < last && IsBlank(*first)) ++first;
            while (last > first && IsBlank(last[-1])) --last;
        }
        const size_t length = static_cast<size_t>(last - first);
        if (length != 0 && length <= kMaxFlagTokenLength) {
            const size_t name =
                FindFlagName(table, first, length, static_cast<size_t>(end - first));
            const bool known = name != PackedFlagTable::kNoName;
            bits |= table.names[name].bit;  // 0 for no name
            report.names_matched = static_cast<uint16_t>(report.names_matched + (known ? 1 : 0));
            report.names_unknown = static_cast<uint16_t>(report.names_unknown + (known ? 0 : 1));
        }
        if (stop == end) break;
        start = stop + 1;
    }
    *field = bits;
    return report;
}

StoreReport StoreVersionValue(std::string_view value, SysInfo* record) {
    StoreReport report;
    if (value.size() > kMaxVersionLength) {
        report.result = StoreResult::TooLong;
        return report;
    }
    const size_t bad = FirstNonDigit(value);
    if (bad != value.size()) {
        report.result = StoreResult::NotDigit;
        report.position = static_cast<uint16_t>(bad);
        return report;
    }
    // Major from the first two digits, minor from the next two.
    const size_t split = value.size() < 2 ? value.size() : 2;
    const int32_t major = DigitsToInt32(value.substr(0, split));
    const int32_t minor = DigitsToInt32(value.substr(split));
    record->CapVersion = major * 65536 + minor;
    report.result = StoreResult::Stored;
    return report;
}

StoreReport StoreFlagListValue(int row, std::string_view value, SysInfo* record) {
    StoreReport report;
    int32_t* field = SysInfoIntegerField(row, 0, record);  // no flag list is per channel
    FlagListReport flags;
    switch (row) {
        case kVideoCodec:
            flags = ParseFlagList(value, field, kVideoFlags);
            break;
        case kAudioCodec:
            flags = ParseFlagList(value, field, kAudioFlags);
            break;
        default:
            flags = ParseFlagList(value, field, kStreamingFlags);
            break;
    }
    report.names_matched = flags.names_matched;
    report.names_unknown = flags.names_unknown;
    report.result = flags.names_matched != 0 ? StoreResult::Stored : StoreResult::NoFlagMatched;
    return report;
}

}  // namespace kestrova
