/*
 * Parses the text of a format message into named fields and lays them out. The by-name map shares
 * its field objects with the ordered vector, so resolving through the vector also shows through
 * the map. Sizes depend on resolution, which has to run before sizeBytes is called.
 */
#include "MessageFormat.h"

#include "Exception.h"

#include <limits>
#include <string_view>

namespace ulog_cpp {

MessageFormat::MessageFormat(const char *text, size_t length)
{
    const std::string_view all(text, length);
    const size_t colon = all.find(':');
    if (colon == std::string_view::npos) {
        throw ParsingException("Invalid message format (no :)");
    }
    _name = std::string(all.substr(0, colon));
    size_t position = colon + 1;
    while (position < all.size()) {
        const size_t semicolon = all.find(';', position);
        if (semicolon == std::string_view::npos) {
            throw ParsingException("Invalid message format (no ;)");
        }
        auto field = std::make_shared<Field>(all.substr(position, semicolon - position));
        // The first field of a name is the one the map keeps.
        _fieldMap.try_emplace(field->name(), field);
        // Moved last, because the move empties the pointer that the map entry is copied from.
        _fields.push_back(std::move(field));
        position = semicolon + 1;
    }
}

std::shared_ptr<Field> MessageFormat::field(const std::string &name) const
{
    const auto found = _fieldMap.find(name);
    return found == _fieldMap.end() ? nullptr : found->second;
}

void MessageFormat::resolveDefinition(const MessageFormats &formats) const
{
    resolveFields(formats, 0);
}

// Const only for the format itself: the shared fields it points to are changed. A field resolved
// earlier is left as it is but still adds its size; sizes 8, 4 and 2 give offsets 0, 8 and 12.
void MessageFormat::resolveFields(const MessageFormats &formats, int depth) const
{
    // 64 bits wide, so a sum past the int32_t range is caught below instead of wrapping.
    int64_t offset = 0;
    for (const auto &field : _fields) {
        if (!field->definitionResolved()) {
            if (offset > std::numeric_limits<int32_t>::max()) {
                throw ParsingException("Message format too large: " + _name);
            }
            field->resolveDefinition(formats, static_cast<int32_t>(offset), depth);
        }
        if (!field->definitionResolved()) {
            throw ParsingException("Unresolved type " + field->type().name);
        }
        offset += field->totalSize();
    }
}

int64_t MessageFormat::sizeBytes() const
{
    int64_t size = 0;
    for (const auto &entry : _fieldMap) {
        if (!entry.second->definitionResolved()) {
            throw ParsingException("Unresolved type " + entry.second->type().name);
        }
        size += entry.second->totalSize();
    }
    return size;
}

} // namespace ulog_cpp
