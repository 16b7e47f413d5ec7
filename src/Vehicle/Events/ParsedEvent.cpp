/*
 * Decodes the packed argument bytes of an event and expands message templates into display text.
 * Raw bytes from argumentBytes() become numbers in argumentValue() and text in
 * argumentValueString(), which processMessage() calls for each placeholder it accepts. Argument
 * types and order come from the event definition, while the formatters and the profile come from
 * the parser configuration. Rendering changes no member, so it can be repeated.
 */
#include "ParsedEvent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace events::parser {

namespace {

constexpr const char *kBlanks = " \t\n\r\v\f";

// The first of chars at or after from, passing over every character that follows a backslash.
size_t findUnescaped(const std::string &text, const char *chars, size_t from)
{
    for (size_t i = from; i < text.size(); i++) {
        if (text[i] == '\\') {
            // Steps over the escaped character too; a backslash at the very end simply ends the
            // search.
            i++;
            continue;
        }
        if (std::strchr(chars, text[i])) {
            return i;
        }
    }
    return std::string::npos;
}

template <typename T>
T readLittleEndian(const std::array<uint8_t, 8> &bytes)
{
    uint64_t raw = 0;
    for (size_t i = 0; i < sizeof(T); i++) {
        // The cast must precede the shift, which can reach 56 bits and would be too wide for an
        // int. Bytes 0x34 0x12 read as uint16_t give 0x1234.
        raw |= uint64_t(bytes[i]) << (8 * i);
    }
    T value;
    // Copies the bit pattern, which also serves float, where a conversion would change the value.
    std::memcpy(&value, &raw, sizeof(T));
    return value;
}

// Truncated towards zero; NaN gives 0 and values beyond 64 bits the nearest limit.
int64_t truncated(float value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // The limit is 2^63, which a float holds exactly, unlike the largest int64_t. Casting a float
    // outside the range is undefined, so both ends are handled before the cast.
    if (value >= 9.2233720368547758e18f) {
        return std::numeric_limits<int64_t>::max();
    }
    if (value <= -9.2233720368547758e18f) {
        return std::numeric_limits<int64_t>::min();
    }
    return int64_t(value);
}

bool isSigned(BaseType type)
{
    return type == BaseType::Int8 || type == BaseType::Int16 || type == BaseType::Int32 || type == BaseType::Int64;
}

} // namespace

ParsedEvent::ParsedEvent(uint32_t id, uint8_t logLevels, const std::array<uint8_t, kArgumentBytes> &arguments,
                         const ParserConfig &config, const EventDefinition &definition)
    : _id(id)
    , _logLevels(logLevels)
    , _arguments(arguments)
    , _config(config)
    , _definition(definition)
{
}

std::array<uint8_t, 8> ParsedEvent::argumentBytes(int index) const
{
    std::array<uint8_t, 8> bytes{};
    if (index < 0 || index >= numArguments()) {
        return bytes;
    }
    // Arguments are packed without padding: after a uint8 and a uint32, the third one starts at
    // byte 5.
    int offset = 0;
    for (int i = 0; i < index; i++) {
        offset += baseTypeSize(_definition.arguments[size_t(i)].type);
    }
    const int size = baseTypeSize(_definition.arguments[size_t(index)].type);
    // An argument ending exactly at byte 40 still fits; one reaching past it is not read even in
    // part.
    if (offset + size <= kArgumentBytes) {
        std::memcpy(bytes.data(), _arguments.data() + offset, size_t(size));
    }
    return bytes;
}

uint64_t ParsedEvent::argumentValue(int index) const
{
    if (index < 0 || index >= numArguments()) {
        return 0;
    }
    const std::array<uint8_t, 8> bytes = argumentBytes(index);
    switch (_definition.arguments[size_t(index)].type) {
    case BaseType::Uint8:
        return readLittleEndian<uint8_t>(bytes);
    case BaseType::Int8:
        // Passing through int64_t extends the sign: byte 0xFF becomes -1 with all 64 bits set,
        // which _number() casts back to print "-1".
        return uint64_t(int64_t(readLittleEndian<int8_t>(bytes)));
    case BaseType::Uint16:
        return readLittleEndian<uint16_t>(bytes);
    case BaseType::Int16:
        return uint64_t(int64_t(readLittleEndian<int16_t>(bytes)));
    case BaseType::Uint32:
        return readLittleEndian<uint32_t>(bytes);
    case BaseType::Int32:
        return uint64_t(int64_t(readLittleEndian<int32_t>(bytes)));
    case BaseType::Uint64:
        return readLittleEndian<uint64_t>(bytes);
    case BaseType::Int64:
        return uint64_t(readLittleEndian<int64_t>(bytes));
    case BaseType::Float:
        return uint64_t(truncated(readLittleEndian<float>(bytes)));
    case BaseType::Invalid:
        return 0;
    }
    return 0;
}

// Expects an index already checked, as argumentValueString() does.
std::string ParsedEvent::_number(int index, int precision) const
{
    const BaseType type = _definition.arguments[size_t(index)].type;
    // Ample room: the largest float has 39 digits before the point, and the precision is capped at
    // 30 decimals.
    char buffer[512];
    if (type == BaseType::Float) {
        const double value = readLittleEndian<float>(argumentBytes(index));
        // A negative precision means none was asked for; %g then shows up to six significant
        // digits.
        if (precision < 0) {
            std::snprintf(buffer, sizeof(buffer), "%g", value);
        } else {
            std::snprintf(buffer, sizeof(buffer), "%.*f", std::min(precision, int(kMaxPrecision)), value);
        }
        return buffer;
    }
    const uint64_t value = argumentValue(index);
    if (isSigned(type)) {
        return std::to_string(int64_t(value));
    }
    return std::to_string(value);
}

std::string ParsedEvent::_enumText(const ArgumentDefinition &argument, uint64_t value) const
{
    const EnumDefinition &enumDefinition = *argument.enumDefinition;
    // Holds the whole value, also when only one bit of a bitfield has no entry: with value 5 and
    // an entry for 1 alone, the text ends in "(unknown: 5)".
    const std::string unknown = "(unknown: " + std::to_string(value) + ")";
    if (!enumDefinition.isBitfield) {
        const auto it = enumDefinition.entries.find(value);
        return it == enumDefinition.entries.end() ? unknown : it->second.description;
    }
    std::string result;
    bool first = true;
    // Limits the scan to the width of the enum's type, so higher bits, such as those set by sign
    // extension, are ignored. No set bit gives an empty text.
    const int bits = baseTypeSize(enumDefinition.type) * 8;
    for (int bit = 0; bit < bits; bit++) {
        const uint64_t mask = uint64_t(1) << bit;
        if (!(value & mask)) {
            continue;
        }
        if (!first) {
            result += enumDefinition.separator;
        }
        first = false;
        const auto it = enumDefinition.entries.find(mask);
        result += it == enumDefinition.entries.end() ? unknown : it->second.description;
    }
    return result;
}

std::string ParsedEvent::argumentValueString(int index, int precision, const std::string &unit) const
{
    if (index < 0 || index >= numArguments()) {
        return "(unknown)";
    }
    const ArgumentDefinition &argument = _definition.arguments[size_t(index)];
    // Enum arguments are shown by their descriptions, and precision and unit are ignored.
    if (argument.enumDefinition) {
        return _enumText(argument, argumentValue(index));
    }
    if (argument.type == BaseType::Invalid) {
        return "(unknown)";
    }
    std::string result = _number(index, precision);
    if (!unit.empty()) {
        result += ' ';
        result += unit == "m_v" ? std::string("m") : unit;
    }
    return result;
}

std::string ParsedEvent::processMessage(const std::string &messageTemplate) const
{
    const Formatters &formatters = _config.formatters;
    std::string s = messageTemplate;
    // Text before mark is finished output. Text from mark to i has been scanned but not yet
    // escaped, and text from i on is still template.
    size_t mark = 0;

    // Escapes the text from the mark up to pos, returns how far pos moved.
    auto escapeUpTo = [&](size_t pos) -> ptrdiff_t {
        const std::string piece = s.substr(mark, pos - mark);
        const std::string escaped = formatters.escape(piece);
        s.replace(mark, pos - mark, escaped);
        mark += escaped.size();
        return ptrdiff_t(escaped.size()) - ptrdiff_t(piece.size());
    };

    size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        // Drops the backslash and passes the next character unread, so \{1} comes out as {1}
        // instead of an argument.
        if (c == '\\') {
            s.erase(i, 1);
            i++;
            continue;
        }

        if (c == '<') {
            const size_t nameEnd = findUnescaped(s, "> ", i + 1);
            // The name ends at a space or at '>'; after a space, the tag's end is still to be
            // found.
            const size_t tagClose = nameEnd == std::string::npos ? nameEnd : (s[nameEnd] == '>' ? nameEnd : findUnescaped(s, ">", nameEnd));
            if (tagClose == std::string::npos) {
                i++;
                continue;
            }
            const std::string name = s.substr(i + 1, nameEnd - i - 1);
            const std::string closing = "</" + name + ">";
            const size_t closePos = s.find(closing, tagClose + 1);
            // An opening tag without its closing one stays as ordinary text, to be escaped later.
            if (closePos == std::string::npos) {
                i++;
                continue;
            }
            const std::string content = s.substr(tagClose + 1, closePos - tagClose - 1);
            std::string attributeName;
            std::string attributeValue;
            // Takes the first attribute with a double-quoted value, as in href="x"; otherwise both
            // strings stay empty.
            if (s[nameEnd] == ' ') {
                const std::string attribute = s.substr(nameEnd + 1, tagClose - nameEnd - 1);
                const size_t equals = attribute.find("=\"");
                if (equals != std::string::npos) {
                    const size_t quote = attribute.find('"', equals + 2);
                    if (quote != std::string::npos) {
                        attributeName = attribute.substr(0, equals);
                        attributeValue = attribute.substr(equals + 2, quote - equals - 2);
                    }
                }
            }
            // Taken before escaping, while closePos and i still refer to the same text. Escaping
            // changes only what lies before the tag, so the length remains valid; i moves by the
            // growth, for example by 4 if one character becomes five.
            const size_t length = closePos + closing.size() - i;
            i = size_t(ptrdiff_t(i) + escapeUpTo(i));

            if (name == "param") {
                // The output is jumped over, so it is not escaped twice, and placeholders inside
                // the content are not expanded.
                const std::string replacement = formatters.param(formatters.escape(content));
                s.replace(i, length, replacement);
                i += replacement.size();
                mark = i;
            } else if (name == "a") {
                // Without a usable href, the content serves as the link as well.
                const std::string link = attributeName == "href" && !attributeValue.empty() ? attributeValue : content;
                const std::string replacement = formatters.url(formatters.escape(content), link);
                s.replace(i, length, replacement);
                i += replacement.size();
                mark = i;
            } else if (name == "profile") {
                bool keep = true;
                if (attributeName == "name" && !attributeValue.empty()) {
                    // A leading '!' inverts the test: with "!x" the content is kept for every
                    // profile but x. Without a name it is kept for all.
                    keep = attributeValue[0] == '!' ? attributeValue.substr(1) != _config.profile : attributeValue == _config.profile;
                }
                s.replace(i, length, keep ? content : std::string());
                // i stays at the start of the kept content, so that tags and placeholders inside
                // it are processed in the next rounds.
                mark = i;
            } else {
                // An unknown tag disappears together with its content.
                s.erase(i, length);
                mark = i;
            }
            continue;
        }

        if (c == '{') {
            const size_t close = s.find('}', i + 1);
            if (close == std::string::npos) {
                i++;
                continue;
            }
            const std::string inner = s.substr(i + 1, close - i - 1);
            char *end = nullptr;
            const long number = std::strtol(inner.c_str(), &end, 0);
            // Placeholders count from 1. One that has no number or is out of range remains as
            // literal text.
            if (end == inner.c_str() || number < 1 || number > numArguments()) {
                i++;
                continue;
            }
            std::string rest(end);
            int precision = -1;
            // For "{2:.1m}" the rest is ":.1m", which gives precision 1 and unit "m"; a float of
            // 3.14159 becomes "3.1 m".
            if (!rest.empty() && rest[0] == ':') {
                rest.erase(0, 1);
                if (!rest.empty() && rest[0] == '.') {
                    char *precisionEnd = nullptr;
                    const long value = std::strtol(rest.c_str() + 1, &precisionEnd, 0);
                    precision = value < 0 ? -1 : int(std::min<long>(value, kMaxPrecision));
                    // precisionEnd points into rest itself, so a copy is built before rest is
                    // overwritten.
                    rest = std::string(precisionEnd);
                }
            }
            const std::string replacement = argumentValueString(int(number - 1), precision, rest);
            const size_t length = close - i + 1;
            i = size_t(ptrdiff_t(i) + escapeUpTo(i));
            s.replace(i, length, replacement);
            i += replacement.size();
            // The inserted value counts as finished: it is neither escaped nor scanned, so braces
            // in an enum description have no effect.
            mark = i;
            continue;
        }
        i++;
    }
    // Escapes the text left after the last replacement, or the whole text if there was none.
    escapeUpTo(s.size());

    // Trimming comes last, since removed tags can leave blanks at the ends. A text of blanks only
    // becomes empty.
    const size_t first = s.find_first_not_of(kBlanks);
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = s.find_last_not_of(kBlanks);
    return s.substr(first, last - first + 1);
}

} // namespace events::parser
