#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace ulog_cpp {

class MessageFormat;
using MessageFormats = std::map<std::string, std::shared_ptr<MessageFormat>>;

enum class BasicType { Int8, UInt8, Int16, UInt16, Int32, UInt32, Int64, UInt64, Float, Double, Char, Bool, Nested };

/// Type name in keys -> (basic type, size in bytes), for the twelve basic types.
const std::map<std::string, std::pair<BasicType, int32_t>> &typeTable();

struct FieldType
{
    std::string name;
    BasicType type = BasicType::Nested;
    int32_t size = 0;
    // Weak: a format may nest itself; the map of formats owns them.
    std::weak_ptr<MessageFormat> nestedMessage;
};

// One typed field of a format or of an information key: "type[len] name".
class Field
{
public:
    /// Parses key text; raises ParsingException on a malformed key.
    explicit Field(std::string_view keyText);

    const FieldType &type() const { return _type; }
    int32_t arrayLength() const { return _arrayLength; }
    int32_t offsetInMessage() const { return _offset; }
    const std::string &name() const { return _name; }

    bool definitionResolved() const;
    /// Sets the offset and, for a nested type, its format and size (ParsingException when it cannot).
    void resolveDefinition(const MessageFormats &formats, int32_t offset);
    /// Resolves a basic type at offset 0 (information values); a nested type stays unresolved.
    void resolveBasic();
    /// Size times array length (1 when not an array).
    int64_t totalSize() const;

private:
    void resolveDefinition(const MessageFormats &formats, int32_t offset, int depth);
    friend class MessageFormat;

    FieldType _type;
    int32_t _arrayLength = -1;
    int32_t _offset = -1;
    std::string _name;
};

} // namespace ulog_cpp
