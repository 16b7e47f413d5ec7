#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>

// What an ArduPilot parameter metadata file says of one parameter, as the file writes it. Turned into a
// FactMetaData of the fact's own type only when a fact asks for it.
class APMFactMetaDataRaw : public QObject
{
    Q_OBJECT

public:
    /// (code or bit number, description), in file order.
    using Pairs = QList<QPair<QString, QString>>;

    explicit APMFactMetaDataRaw(QObject *parent = nullptr);

    QString name;
    QString category;
    QString group;
    QString shortDescription;
    QString longDescription;
    QString min;
    QString max;
    QString increment;
    QString units;
    bool rebootRequired = false;
    bool readOnly = false;
    Pairs values;
    Pairs bitmask;
};
