#pragma once

#include "Exception.h"
#include "Field.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

namespace ulog_cpp {

using NativeValue = std::variant<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float,
                                 double, bool, char, std::vector<int8_t>, std::vector<uint8_t>, std::vector<int16_t>,
                                 std::vector<uint16_t>, std::vector<int32_t>, std::vector<uint32_t>,
                                 std::vector<int64_t>, std::vector<uint64_t>, std::vector<float>,
                                 std::vector<double>, std::vector<bool>, std::string>;

namespace detail {

/// A little-endian value from any alignment.
template<typename T>
T readLittleEndian(const uint8_t *p)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

} // namespace detail

// A view of one field (or one element of an array field) inside a byte range; owns neither.
class FieldValue
{
public:
    FieldValue(const Field &field, const uint8_t *begin, const uint8_t *end, int32_t index = -1)
        : _field(&field), _index(index), _begin(begin), _end(end)
    {
    }

    const Field &field() const { return *_field; }
    int32_t index() const { return _index; }

    /// Decodes the value; raises AccessException when it cannot be read from the range.
    NativeValue native() const;
    /// One element of a whole array field.
    FieldValue element(int32_t index) const;

    /// Decodes and converts to the numeric type T.
    template<typename T>
    T as() const
    {
        return std::visit([](const auto &value) { return convert<T>(value); }, native());
    }

    /// as<T>() of a whole scalar field that the range holds, read without building the native value; every
    /// other case (arrays, elements, nested fields, a short range) goes through as<T>() with its errors.
    template<typename T>
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    T scalarAs() const
    {
        const Field &field = *_field;
        const int64_t offset = field.offsetInMessage();
        if (_index < 0 && field.arrayLength() < 0 && offset >= 0 && _end >= _begin
            && offset + field.type().size <= static_cast<int64_t>(_end - _begin)
            && field.type().type != BasicType::Nested) {
            return readScalar<T>(field.type().type, _begin + offset);
        }
        return as<T>();
    }

    /// The scalar of a basic type other than Nested at p, as scalarAs<T>() reads it; for a caller that
    /// checked the field and the range once for many values.
    template<typename T>
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    static T readScalar(BasicType type, const uint8_t *p)
    {
        switch (type) {
        case BasicType::Int8: return convertScalar<T>(detail::readLittleEndian<int8_t>(p));
        case BasicType::UInt8: return convertScalar<T>(p[0]);
        case BasicType::Int16: return convertScalar<T>(detail::readLittleEndian<int16_t>(p));
        case BasicType::UInt16: return convertScalar<T>(detail::readLittleEndian<uint16_t>(p));
        case BasicType::Int32: return convertScalar<T>(detail::readLittleEndian<int32_t>(p));
        case BasicType::UInt32: return convertScalar<T>(detail::readLittleEndian<uint32_t>(p));
        case BasicType::Int64: return convertScalar<T>(detail::readLittleEndian<int64_t>(p));
        case BasicType::UInt64: return convertScalar<T>(detail::readLittleEndian<uint64_t>(p));
        case BasicType::Float: return convertScalar<T>(detail::readLittleEndian<float>(p));
        case BasicType::Double: return convertScalar<T>(detail::readLittleEndian<double>(p));
        case BasicType::Char: return convertScalar<T>(static_cast<char>(p[0]));
        case BasicType::Bool:
        case BasicType::Nested: break;
        }
        return convertScalar<T>(p[0] != 0);
    }

private:
    template<typename T, typename V>
    static T convertScalar(V value)
    {
        if constexpr (std::is_same_v<V, bool>) {
            return static_cast<T>(value ? 1 : 0);
        } else if constexpr (std::is_same_v<V, char> || std::is_same_v<V, uint8_t>) {
            return static_cast<T>(static_cast<uint8_t>(value));
        } else if constexpr (std::is_floating_point_v<V> && std::is_integral_v<T>) {
            // Truncated toward zero; NaN gives 0 and values beyond the target's range its nearest bound.
            if (std::isnan(value)) {
                return T(0);
            }
            if (value <= static_cast<V>(std::numeric_limits<T>::min())) {
                return std::numeric_limits<T>::min();
            }
            if (value >= static_cast<V>(std::numeric_limits<T>::max())) {
                return std::numeric_limits<T>::max();
            }
            return static_cast<T>(value);
        } else {
            return static_cast<T>(value);
        }
    }

    template<typename T, typename V>
    static T convert(const V &value)
    {
        if constexpr (std::is_same_v<V, std::string>) {
            throw AccessException("Assign strings and non-string types");
        } else if constexpr (std::is_arithmetic_v<V>) {
            return convertScalar<T>(value);
        } else {
            if (value.empty()) {
                throw AccessException("Cannot convert empty vector to non-vector type");
            }
            return convertScalar<T, typename V::value_type>(value[0]);
        }
    }

    const Field *_field;
    int32_t _index;
    const uint8_t *_begin;
    const uint8_t *_end;
};

} // namespace ulog_cpp
