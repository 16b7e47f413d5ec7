/*
 * Parses key text such as "float[3] q" into a typed field, then gives the field its offset and
 * size once the formats are known. The constructor settles basic types at once; any other type
 * name stays Nested with size 0 until resolveDefinition finds it in the map. Resolving a nested
 * type also resolves the fields of its format, one depth level further down. An offset of -1 marks
 * an unresolved field, and an array length of -1 a field that is no array.
 */
#include "Field.h"

#include "Exception.h"
#include "MessageFormat.h"

#include <cctype>
#include <limits>

namespace ulog_cpp {

namespace {

// Nesting deeper than this is refused: resolution recurses once per level.
constexpr int kMaxNestingDepth = 64;

// Leading blanks and a sign are accepted and reading stops at the first non-digit, so " +12" gives
// 12.
int32_t parseArrayLength(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) {
        i++;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        i++;
    }
    int64_t value = 0;
    size_t digits = 0;
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
        value = value * 10 + (text[i] - '0');
        // Checked after each digit, so value never grows far enough to overflow 64 bits, however
        // long the text is.
        if (value > std::numeric_limits<int32_t>::max()) {
            throw ParsingException("Invalid key format");
        }
        digits++;
        i++;
    }
    // Refuses empty brackets and negative lengths; the latter would collide with -1, the mark for
    // no array. "-0" passes as 0.
    if (digits == 0 || (negative && value != 0)) {
        throw ParsingException("Invalid key format");
    }
    return static_cast<int32_t>(value);
}

struct BasicTypeName
{
    std::string_view name;
    BasicType type;
    int32_t size;
};

// The entries of typeTable(), looked up without building a string.
constexpr BasicTypeName kBasicTypes[] = {
    {"int8_t", BasicType::Int8, 1},   {"uint8_t", BasicType::UInt8, 1},   {"int16_t", BasicType::Int16, 2},
    {"uint16_t", BasicType::UInt16, 2}, {"int32_t", BasicType::Int32, 4}, {"uint32_t", BasicType::UInt32, 4},
    {"int64_t", BasicType::Int64, 8}, {"uint64_t", BasicType::UInt64, 8}, {"float", BasicType::Float, 4},
    {"double", BasicType::Double, 8}, {"char", BasicType::Char, 1},       {"bool", BasicType::Bool, 1},
};

} // namespace

// Built on the first call and kept until the program ends, so callers may hold the reference.
const std::map<std::string, std::pair<BasicType, int32_t>> &typeTable()
{
    static const std::map<std::string, std::pair<BasicType, int32_t>> table = {
        {"int8_t", {BasicType::Int8, 1}},     {"uint8_t", {BasicType::UInt8, 1}},
        {"int16_t", {BasicType::Int16, 2}},   {"uint16_t", {BasicType::UInt16, 2}},
        {"int32_t", {BasicType::Int32, 4}},   {"uint32_t", {BasicType::UInt32, 4}},
        {"int64_t", {BasicType::Int64, 8}},   {"uint64_t", {BasicType::UInt64, 8}},
        {"float", {BasicType::Float, 4}},     {"double", {BasicType::Double, 8}},
        {"char", {BasicType::Char, 1}},       {"bool", {BasicType::Bool, 1}},
    };
    return table;
}

// For "uint8_t[4] id" the blank is at 10 and the bracket at 7, which gives type "uint8_t", length
// text "4" and name "id".
Field::Field(std::string_view keyText)
{
    const size_t blank = keyText.find(' ');
    if (keyText.empty() || blank == std::string_view::npos) {
        throw ParsingException("Invalid key format");
    }
    // Only the first blank separates, so further blanks become part of the name.
    _name = std::string(keyText.substr(blank + 1));
    const std::string_view typePart = keyText.substr(0, blank);
    const size_t bracket = typePart.find('[');
    if (bracket != std::string_view::npos) {
        _type.name = std::string(typePart.substr(0, bracket));
        if (typePart.back() != ']') {
            throw ParsingException("Invalid key format (missing ])");
        }
        // The subtraction cannot wrap: the last character is ']' and so lies behind the '[' at
        // bracket.
        _arrayLength = parseArrayLength(typePart.substr(bracket + 1, typePart.size() - bracket - 2));
    } else {
        _type.name = std::string(typePart);
    }
    // Without a match the type keeps its defaults, Nested and size 0.
    for (const BasicTypeName &basic : kBasicTypes) {
        if (basic.name == _type.name) {
            _type.type = basic.type;
            _type.size = basic.size;
            break;
        }
    }
}

// The nested format is held weakly, so a resolved field becomes unresolved again once its format
// is destroyed.
bool Field::definitionResolved() const
{
    return _offset >= 0 && (_type.type != BasicType::Nested || !_type.nestedMessage.expired());
}

int64_t Field::totalSize() const
{
    // Widened before multiplying, since a double[1000000000] takes 8000000000 bytes, beyond 32
    // bits. An unresolved nested type counts as 0.
    return static_cast<int64_t>(_type.size) * (_arrayLength < 0 ? 1 : _arrayLength);
}

void Field::resolveBasic()
{
    if (_type.type != BasicType::Nested) {
        _offset = 0;
    }
}

void Field::resolveDefinition(const MessageFormats &formats, int32_t offset)
{
    resolveDefinition(formats, offset, 0);
}

void Field::resolveDefinition(const MessageFormats &formats, int32_t offset, int depth)
{
    // A resolved field keeps its first offset, even if another is passed now.
    if (definitionResolved()) {
        return;
    }
    _offset = offset;
    if (_type.type != BasicType::Nested) {
        return;
    }
    const auto found = formats.find(_type.name);
    if (found == formats.end() || !found->second) {
        throw ParsingException("Message format not found: " + _type.name);
    }
    if (depth >= kMaxNestingDepth) {
        throw ParsingException("Nested types too deep: " + _type.name);
    }
    // Set before descending, so that this field counts as resolved if the recursion comes back to
    // it through a format that nests itself.
    _type.nestedMessage = found->second;
    found->second->resolveFields(formats, depth + 1);
    const int64_t size = found->second->sizeBytes();
    // Sizes are summed in 64 bits but stored in 32, so larger ones are refused before the cast.
    if (size > std::numeric_limits<int32_t>::max()) {
        throw ParsingException("Message format too large: " + _type.name);
    }
    _type.size = static_cast<int32_t>(size);
}

} // namespace ulog_cpp
