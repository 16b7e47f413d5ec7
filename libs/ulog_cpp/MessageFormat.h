#pragma once

#include "Field.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ulog_cpp {

// A message format ('F' message): a name and its typed fields.
class MessageFormat
{
public:
    /// Parses the payload text "name:type field;type field;..."; raises ParsingException when malformed.
    MessageFormat(const char *text, size_t length);
    explicit MessageFormat(const std::string &text) : MessageFormat(text.data(), text.size()) {}

    const std::string &name() const { return _name; }
    const std::map<std::string, std::shared_ptr<Field>> &fieldMap() const { return _fieldMap; }
    const std::vector<std::shared_ptr<Field>> &fields() const { return _fields; }
    std::shared_ptr<Field> field(const std::string &name) const;

    /// Resolves every field with consecutive offsets.
    void resolveDefinition(const MessageFormats &formats) const;
    /// The sum of the sizes of the fields of the map (ParsingException on an unresolved one).
    int64_t sizeBytes() const;

private:
    friend class Field;
    void resolveFields(const MessageFormats &formats, int depth) const;

    std::string _name;
    std::map<std::string, std::shared_ptr<Field>> _fieldMap;
    std::vector<std::shared_ptr<Field>> _fields;
};

} // namespace ulog_cpp
