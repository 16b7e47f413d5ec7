#pragma once

#include <QtGui/QColor>
#include <QtPositioning/QGeoCoordinate>
#include <QtXml/QDomDocument>

// A KML 2.2 document: starts as an empty Document with the balloon style, plus builders for its content.
// Callers fill it and serialise it (toByteArray) themselves.
class KMLDomDocument : public QDomDocument
{
public:
    explicit KMLDomDocument(const QString &name);

    QDomElement createPlacemark(const QString &name, bool visible);
    void addTextElement(QDomElement &parentElement, const QString &name, const QString &value);
    void appendChildToRoot(const QDomNode &child);
    void addLookAt(QDomElement &parentElement, const QGeoCoordinate &coord);

    /// "lon,lat,alt": 7 decimals for the angles, 2 for the altitude (0.00 when it has none).
    static QString kmlCoordString(const QGeoCoordinate &coord);
    /// KML's aabbggrr colour text; opacity from 0 to 1.
    static QString kmlColorString(const QColor &color, double opacity = 1.0);

    static constexpr const char *balloonStyleName = "BalloonStyle";
    static constexpr const char *kmlNamespace = "http://www.opengis.net/kml/2.2";

protected:
    void addStandardStyles();

    QDomElement _rootDocumentElement;
};
