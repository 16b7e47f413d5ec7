/*
 * Records where each comma-separated field of a sentence starts and ends, then reads fields on
 * demand from the caller's text. The text is not copied, so it must outlive the object; present()
 * guards the field readers, which makes a missing index and an empty field read alike.
 */
#include "GPSNmeaSentence.h"

#include <cstdlib>
#include <cstring>

GPSNmeaSentence::GPSNmeaSentence(const char *text, int length)
    : _text(text)
    , _length(length)
{
    // In "$GPGGA,1,,5*HH" field 1 is [7, 8), field 2 the empty [9, 9) and field 3 [10, 11), ending
    // at the '*'. Fields beyond MaxFields are dropped, though their commas still count.
    int start = 0;
    int i = 0;
    for (; i < length && text[i] != '*'; i++) {
        if (text[i] == ',') {
            _commas++;
            if (_fieldCount < MaxFields) {
                _start[_fieldCount] = start;
                _end[_fieldCount] = i;
                _fieldCount++;
            }
            start = i + 1;
        }
    }
    for (int j = i; j < length; j++) {
        _commas += text[j] == ',';
    }
    if (_fieldCount < MaxFields) {
        _start[_fieldCount] = start;
        _end[_fieldCount] = i;
        _fieldCount++;
    }
}

bool GPSNmeaSentence::hasAt(int from, const char *word) const
{
    const int n = int(std::strlen(word));
    return from >= 0 && from + n <= _length && std::memcmp(_text + from, word, size_t(n)) == 0;
}

bool GPSNmeaSentence::contains(const char *word) const
{
    return after(word) >= 0;
}

int GPSNmeaSentence::after(const char *word) const
{
    const int n = int(std::strlen(word));
    for (int i = 0; i + n <= _length; i++) {
        if (std::memcmp(_text + i, word, size_t(n)) == 0) {
            return i + n;
        }
    }
    return -1;
}

bool GPSNmeaSentence::present(int field) const
{
    return field >= 0 && field < _fieldCount && _end[field] > _start[field];
}

double GPSNmeaSentence::number(int field) const
{
    if (!present(field)) {
        return 0;
    }
    char buffer[32];
    const int n = _end[field] - _start[field] < 31 ? _end[field] - _start[field] : 31;
    // Fields have no terminator of their own, which strtod needs; text past 31 characters is cut
    // off.
    std::memcpy(buffer, _text + _start[field], size_t(n));
    buffer[n] = '\0';
    return std::strtod(buffer, nullptr);
}

int GPSNmeaSentence::integer(int field) const
{
    const double value = number(field);
    // The negated test also catches NaN, which strtod can return and which becomes 0; clamping
    // comes first because converting an out-of-range double to int is undefined.
    if (!(value > -1e9)) {
        return value < 0 ? -1000000000 : 0;
    }
    return value > 1e9 ? 1000000000 : int(value);
}

char GPSNmeaSentence::letter(int field) const
{
    return present(field) ? _text[_start[field]] : '\0';
}

int GPSNmeaSentence::fieldAt(int offset) const
{
    for (int i = 0; i < _fieldCount; i++) {
        // The end is included, so a comma belongs to the field before it and an empty field can be
        // found.
        if (offset >= _start[i] && offset <= _end[i]) {
            return i;
        }
    }
    return -1;
}

double GPSNmeaSentence::degrees(double degreesMinutes, char hemisphere)
{
    // 4807.038 splits into 48 degrees and 7.038 minutes, giving 48.1173.
    const int whole = int(degreesMinutes / 100.0);
    double value = whole + (degreesMinutes - whole * 100.0) / 60.0;
    if (hemisphere == 'S' || hemisphere == 'W') {
        value = -value;
    }
    return value;
}

GPSNmeaSentence::Gga GPSNmeaSentence::gga() const
{
    Gga gga;
    gga.latitude = degrees(number(2), letter(3));
    gga.longitude = degrees(number(4), letter(5));
    gga.quality = integer(6);
    gga.satellites = integer(7);
    gga.altitude = number(9);
    return gga;
}
