/*
 * Carries one name and autostart id pair to QML; both properties are CONSTANT, so they must not
 * change once the object has been handed out.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantList>

// One stock airframe as the airframe page shows it.
class Airframe : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER _name CONSTANT)
    Q_PROPERTY(int autostartId MEMBER _autostartId CONSTANT)

public:
    Airframe(const QString &name, int autostartId, QObject *parent = nullptr);

    QString text() const { return _name; }
    int autostartId() const { return _autostartId; }

private:
    QString _name;
    int _autostartId = 0;
};
