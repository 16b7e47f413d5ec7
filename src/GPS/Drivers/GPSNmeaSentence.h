#pragma once

#include <cstdint>

// One checked NMEA-style sentence ("$" to "*HH") split at its commas; field 0 is the address ("$GPGGA"). Missing or
// empty fields read as 0.
class GPSNmeaSentence
{
public:
    static constexpr int MaxFields = 64;

    GPSNmeaSentence(const char *text, int length);

    int length() const { return _length; }
    int commas() const { return _commas; }
    /// Whether characters from..from+strlen(word)-1 are word.
    bool hasAt(int from, const char *word) const;
    bool startsWith(const char *word) const { return hasAt(0, word); }
    bool contains(const char *word) const;
    char charAt(int offset) const { return offset >= 0 && offset < _length ? _text[offset] : '\0'; }
    /// The offset just after the first occurrence of word, or -1.
    int after(const char *word) const;

    bool present(int field) const;
    double number(int field) const;
    /// A whole number clamped to [-1e9, 1e9].
    int integer(int field) const;
    char letter(int field) const;
    /// Field index of the text offset (the field that holds it).
    int fieldAt(int offset) const;

    /// ddmm.mmmm with its hemisphere letter (S and W negate) as degrees.
    static double degrees(double degreesMinutes, char hemisphere);

    /// The position a GGA sentence gives.
    struct Gga {
        double latitude = 0;
        double longitude = 0;
        int quality = 0;
        int satellites = 0;
        double altitude = 0;
    };
    Gga gga() const;

private:
    const char *_text;
    int _length;
    int _commas = 0;
    int _fieldCount = 0;
    int _start[MaxFields] = {};
    int _end[MaxFields] = {};
};
