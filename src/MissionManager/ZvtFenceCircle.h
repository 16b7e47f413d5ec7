#pragma once

#include "ZvtMapCircle.h"

// A geofence circle: a map circle that keeps the vehicle inside (inclusion) or outside.
class ZvtFenceCircle : public ZvtMapCircle
{
    Q_OBJECT
    Q_PROPERTY(bool inclusion READ inclusion WRITE setInclusion NOTIFY inclusionChanged)

public:
    explicit ZvtFenceCircle(QObject *parent = nullptr);
    ZvtFenceCircle(const QGeoCoordinate &center, double radius, bool inclusion, QObject *parent = nullptr);
    ZvtFenceCircle(const ZvtFenceCircle &other, QObject *parent = nullptr);
    ZvtFenceCircle &operator=(const ZvtFenceCircle &other);

    bool inclusion() const { return _inclusion; }
    void setInclusion(bool inclusion);

    static constexpr int jsonCurrentVersion = 1;
    static constexpr const char *jsonInclusionKey = "inclusion";

    /// Reads "version" (1 only), the circle and "inclusion"; a failure in the circle leaves inclusion as it was.
    bool loadFromJson(const QJsonObject &json, QString &errorString);
    /// Writes "version", "inclusion" and "circle".
    void saveToJson(QJsonObject &json) const;

signals:
    void inclusionChanged(bool inclusion);

private slots:
    void _setDirty();

private:
    bool _inclusion = true;
};
