#pragma once

#include "ZvtMapPolygon.h"

// A geofence polygon: a map polygon that keeps the vehicle inside (inclusion) or outside.
class ZvtFencePolygon : public ZvtMapPolygon
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit ZvtFencePolygon(bool inclusion = true, QObject *parent = nullptr);
    ZvtFencePolygon(const ZvtFencePolygon &other, QObject *parent = nullptr);
    ZvtFencePolygon &operator=(const ZvtFencePolygon &other);

    bool inclusion() const { return _inclusion; }
    void setInclusion(bool inclusion);

    static constexpr int jsonCurrentVersion = 1;
    static constexpr const char *jsonInclusionKey = "inclusion";

    /// Reads "version" (1 only), the polygon and "inclusion"; a failure in the polygon leaves inclusion as it was.
    bool loadFromJson(const QJsonObject &json, bool required, QString &errorString);
    /// Checks the "version" and "inclusion" keys of a fence shape's object; versionError is the text for a version
    /// other than 1, with %1 for the supported version.
    static bool validateFenceKeys(const QJsonObject &json, const QString &versionError, QString &errorString);
    /// Writes "version", "inclusion" and "polygon", which clears dirty.
    void saveToJson(QJsonObject &json);

signals:
    void inclusionChanged(bool inclusion);

private slots:
    void _setDirty();

private:
    bool _inclusion = true;
};
