/*
 * Decodes the bytes behind a field view into a variant whose alternative follows the field's type.
 * native() first rejects views that cannot be decoded, then checks the byte range, and only then
 * calls readOne for a scalar or element, or readArray for a whole array; those two helpers check
 * no range themselves. Char arrays become strings. element() merely narrows the view to one index
 * and leaves the range check to the later native() call.
 */
#include "FieldValue.h"

#include <cstring>

namespace ulog_cpp {

namespace {

using detail::readLittleEndian;

// The caller must have checked that count elements fit. A count of 0 gives an empty vector.
template<typename T>
NativeValue readArray(const uint8_t *p, int32_t count, int32_t size)
{
    std::vector<T> values;
    values.reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; i++) {
        if constexpr (std::is_same_v<T, bool>) {
            // Bytes are compared with zero instead of copied into a bool, for which values other
            // than 0 and 1 would be invalid.
            values.push_back(p[static_cast<size_t>(i)] != 0);
        } else {
            values.push_back(readLittleEndian<T>(p + static_cast<size_t>(i) * size));
        }
    }
    // The element type of the vector selects the alternative of the variant.
    return values;
}

// The static type of each returned expression picks the alternative, so an int8_t stays distinct
// from a char.
NativeValue readOne(BasicType type, const uint8_t *p)
{
    switch (type) {
    case BasicType::Int8: return readLittleEndian<int8_t>(p);
    case BasicType::UInt8: return readLittleEndian<uint8_t>(p);
    case BasicType::Int16: return readLittleEndian<int16_t>(p);
    case BasicType::UInt16: return readLittleEndian<uint16_t>(p);
    case BasicType::Int32: return readLittleEndian<int32_t>(p);
    case BasicType::UInt32: return readLittleEndian<uint32_t>(p);
    case BasicType::Int64: return readLittleEndian<int64_t>(p);
    case BasicType::UInt64: return readLittleEndian<uint64_t>(p);
    case BasicType::Float: return readLittleEndian<float>(p);
    case BasicType::Double: return readLittleEndian<double>(p);
    case BasicType::Char: return static_cast<char>(p[0]);
    case BasicType::Bool: return p[0] != 0;
    case BasicType::Nested: break;
    }
    throw AccessException("Can't get nested field as basic type");
}

} // namespace

NativeValue FieldValue::native() const
{
    const Field &field = *_field;
    const BasicType type = field.type().type;
    const int32_t size = field.type().size;
    if (_index >= 0 && field.arrayLength() < 0) {
        throw AccessException("Can not access array element of non-array field");
    }
    if (type == BasicType::Nested) {
        throw AccessException("Can't get nested field as basic type. Field " + field.name());
    }
    // A reversed range gives -1, which makes every later check fail, even for zero elements.
    const int64_t available = _end >= _begin ? static_cast<int64_t>(_end - _begin) : -1;
    const int64_t offset = field.offsetInMessage();
    // Checks that elements 0 .. count-1 from the start lie inside the range.
    auto check = [&](int64_t start, int64_t count) {
        // Computed in 64 bits, so a large count cannot wrap past the test. Three 4-byte elements
        // from start 4 need 16 available bytes.
        if (available < 0 || offset < 0 || start + count * size > available) {
            throw AccessException("Unexpected data type size");
        }
    };
    if (field.arrayLength() < 0 || _index >= 0) {
        // Element 3 of a uint16_t array at offset 8 starts at 8 + 3 * 2 = 14.
        const int64_t start = offset + (_index >= 0 ? static_cast<int64_t>(_index) * size : 0);
        check(start, 1);
        return readOne(type, _begin + start);
    }
    const int32_t count = field.arrayLength();
    // The pointer is formed before the range check, so an offset beyond the end falls back to
    // _begin; the checks below throw before p is read in that case.
    const uint8_t *p = _begin + (available >= offset ? offset : 0);
    if (type == BasicType::Char) {
        // The full declared length must be present, even if the text ends earlier.
        if (available < 0 || offset < 0 || offset + count > available) {
            throw AccessException("Decoding fault, memory too short");
        }
        size_t length = 0;
        // Stops at the first zero byte or at the declared length, so a text that fills its array
        // needs no terminator.
        while (length < static_cast<size_t>(count) && p[length] != 0) {
            length++;
        }
        return std::string(reinterpret_cast<const char *>(p), length);
    }
    // One check covers all elements, before readArray reserves memory for them.
    check(offset, count);
    switch (type) {
    case BasicType::Int8: return readArray<int8_t>(p, count, size);
    case BasicType::UInt8: return readArray<uint8_t>(p, count, size);
    case BasicType::Int16: return readArray<int16_t>(p, count, size);
    case BasicType::UInt16: return readArray<uint16_t>(p, count, size);
    case BasicType::Int32: return readArray<int32_t>(p, count, size);
    case BasicType::UInt32: return readArray<uint32_t>(p, count, size);
    case BasicType::Int64: return readArray<int64_t>(p, count, size);
    case BasicType::UInt64: return readArray<uint64_t>(p, count, size);
    case BasicType::Float: return readArray<float>(p, count, size);
    case BasicType::Double: return readArray<double>(p, count, size);
    case BasicType::Bool: return readArray<bool>(p, count, size);
    default: break;
    }
    throw AccessException("Unexpected data type size");
}

// The new view refers to the same field and bytes, which must outlive it. Called on an element, it
// replaces the index and does not nest.
FieldValue FieldValue::element(int32_t index) const
{
    if (_field->arrayLength() < 0) {
        throw AccessException("Cannot access field of non-array type");
    }
    if (index < 0 || index >= _field->arrayLength()) {
        throw AccessException("Index out of bounds");
    }
    return FieldValue(*_field, _begin, _end, index);
}

} // namespace ulog_cpp
