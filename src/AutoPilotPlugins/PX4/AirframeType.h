/*
 * Holds a group's data for QML as constant properties, while C++ code fills the list through
 * addAirframe.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

// A group of stock airframes with its picture, as the airframe page shows it.
class AirframeType : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER _name CONSTANT)
    Q_PROPERTY(QString imageResource MEMBER _imageResource CONSTANT)
    Q_PROPERTY(QVariantList airframes MEMBER _airframes CONSTANT)

public:
    AirframeType(const QString &name, const QString &imageResource, QObject *parent = nullptr);

    QString name() const { return _name; }
    QString imageResource() const { return _imageResource; }
    QVariantList airframes() const { return _airframes; }
    void addAirframe(const QString &name, int autostartId);

private:
    QString _name;
    QString _imageResource;
    // The property is CONSTANT and has no change signal, so a QML binding won't notice airframes
    // added after it read the list.
    QVariantList _airframes;
};
