#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonValue>
#include <QtCore/QString>

// Reads the replies of the Copernicus elevation service: checks a reply and takes its data section, and turns
// a carpet reply (the heights of one rectangle) into terrain tile bytes. Pure functions of their input.
class TerrainTileCopernicus
{
public:
    TerrainTileCopernicus() = delete;

    /// The elevation service's address.
    static QString serviceBaseUrl();

    /// The reply's "data" section; a null value when the reply is not usable.
    static QJsonValue getJsonFromData(const QByteArray &input);
    /// The terrain tile of a carpet reply; empty on any failure.
    static QByteArray serializeFromData(const QByteArray &input);

    /// The most heights one tile may hold (a tile of the service holds a few thousand): a larger carpet is
    /// refused before anything is allocated for it.
    static constexpr qsizetype maxCarpetSamples = 1024 * 1024;
};
