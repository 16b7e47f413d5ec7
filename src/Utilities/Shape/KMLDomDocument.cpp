/*
 * Builds a KML document as a DOM tree. The constructor lays down the XML declaration, the kml
 * element and its Document element, and the other methods create styles, placemarks and further
 * nodes to go below that. Elements are QDom handles to shared nodes, so one can be appended first
 * and filled afterwards.
 */
#include "KMLDomDocument.h"

#include <cmath>

KMLDomDocument::KMLDomDocument(const QString &name)
{
    appendChild(createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"")));

    QDomElement kmlElement = createElement(QStringLiteral("kml"));
    kmlElement.setAttribute(QStringLiteral("xmlns"), QLatin1String(kmlNamespace));
    appendChild(kmlElement);

    _rootDocumentElement = createElement(QStringLiteral("Document"));
    kmlElement.appendChild(_rootDocumentElement);

    addTextElement(_rootDocumentElement, QStringLiteral("name"), name);
    addTextElement(_rootDocumentElement, QStringLiteral("open"), QStringLiteral("1"));

    // Needs _rootDocumentElement to be in place, so it comes after the element is created.
    addStandardStyles();
}

void KMLDomDocument::addStandardStyles()
{
    QDomElement styleElement = createElement(QStringLiteral("Style"));
    styleElement.setAttribute(QStringLiteral("id"), QLatin1String(balloonStyleName));
    QDomElement balloonStyleElement = createElement(QStringLiteral("BalloonStyle"));
    // $[description] is a KML placeholder that a viewer replaces with the feature's own
    // description.
    addTextElement(balloonStyleElement, QStringLiteral("text"), QStringLiteral("$[description]"));
    styleElement.appendChild(balloonStyleElement);
    _rootDocumentElement.appendChild(styleElement);
}

// The returned handle refers to the node already in the document, so the caller adds geometry to
// it without appending it again.
QDomElement KMLDomDocument::createPlacemark(const QString &name, bool visible)
{
    QDomElement placemarkElement = createElement(QStringLiteral("Placemark"));
    _rootDocumentElement.appendChild(placemarkElement);
    addTextElement(placemarkElement, QStringLiteral("name"), name);
    addTextElement(placemarkElement, QStringLiteral("visibility"), visible ? QStringLiteral("1") : QStringLiteral("0"));
    return placemarkElement;
}

void KMLDomDocument::addTextElement(QDomElement &parentElement, const QString &name, const QString &value)
{
    QDomElement textElement = createElement(name);
    // With a text node the serialiser escapes characters such as & and <, so value is passed as
    // plain text.
    textElement.appendChild(createTextNode(value));
    parentElement.appendChild(textElement);
}

void KMLDomDocument::appendChildToRoot(const QDomNode &child)
{
    _rootDocumentElement.appendChild(child);
}

void KMLDomDocument::addLookAt(QDomElement &parentElement, const QGeoCoordinate &coord)
{
    QDomElement lookAtElement = createElement(QStringLiteral("LookAt"));
    addTextElement(lookAtElement, QStringLiteral("latitude"), QString::number(coord.latitude(), 'f', 7));
    addTextElement(lookAtElement, QStringLiteral("longitude"), QString::number(coord.longitude(), 'f', 7));
    addTextElement(lookAtElement, QStringLiteral("altitude"), QString::number(coord.altitude(), 'f', 2));
    addTextElement(lookAtElement, QStringLiteral("heading"), QStringLiteral("-100"));
    addTextElement(lookAtElement, QStringLiteral("tilt"), QStringLiteral("45"));
    addTextElement(lookAtElement, QStringLiteral("range"), QStringLiteral("2500"));
    parentElement.appendChild(lookAtElement);
}

QString KMLDomDocument::kmlCoordString(const QGeoCoordinate &coord)
{
    // A coordinate without altitude holds NaN, which would otherwise end up in the text as a word
    // instead of a number.
    const double altitude = std::isnan(coord.altitude()) ? 0.0 : coord.altitude();
    // KML wants longitude first: latitude 47.5, longitude 8.25 and no altitude give
    // "8.2500000,47.5000000,0.00".
    return QStringLiteral("%1,%2,%3")
        .arg(QString::number(coord.longitude(), 'f', 7), QString::number(coord.latitude(), 'f', 7),
             QString::number(altitude, 'f', 2));
}

// Each channel becomes two zero-padded hex digits, alpha first and red last. Pure red at opacity
// 0.5 gives int(127.5) = 127 = 7f, so the text is "7f0000ff".
QString KMLDomDocument::kmlColorString(const QColor &color, double opacity)
{
    return QStringLiteral("%1%2%3%4")
        .arg(int(opacity * 255), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.red(), 2, 16, QLatin1Char('0'));
}
