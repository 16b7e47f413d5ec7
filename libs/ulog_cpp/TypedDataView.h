#pragma once

#include "Exception.h"
#include "FieldValue.h"
#include "MessageFormat.h"
#include "Messages.h"

#include <string>

namespace ulog_cpp {

// A data message read through the format of its subscription; both held by reference for one call.
class TypedDataView
{
public:
    TypedDataView(const DataMessage &data, const MessageFormat &format) : _data(data), _format(format) {}

    const MessageFormat &format() const { return _format; }

    FieldValue value(const std::string &name) const
    {
        const auto field = _format.field(name);
        if (!field) {
            throw AccessException("Field not found: " + name);
        }
        if (!field->definitionResolved()) {
            throw ParsingException("Field definition not resolved");
        }
        return FieldValue(*field, _data.begin(), _data.end());
    }

    FieldValue value(const Field &field) const { return FieldValue(field, _data.begin(), _data.end()); }

private:
    const DataMessage &_data;
    const MessageFormat &_format;
};

} // namespace ulog_cpp
