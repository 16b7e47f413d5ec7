#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class Fact;

// One frame class the Frame page offers (a FRAME_CLASS value, or Q_FRAME_CLASS of a QuadPlane): the frame types
// offered for it, the one chosen with the class, and the pictures of its layouts, from the frame picture table.
class MrvAPMFrameClass : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(int frameClass READ frameClass CONSTANT)
    Q_PROPERTY(int frameType READ frameType NOTIFY frameTypeChanged)
    Q_PROPERTY(QStringList frameTypeEnumStrings READ frameTypeEnumStrings CONSTANT)
    Q_PROPERTY(QVariantList frameTypeEnumValues READ frameTypeEnumValues CONSTANT)
    Q_PROPERTY(int defaultFrameType READ defaultFrameType CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource NOTIFY imageResourceChanged)
    Q_PROPERTY(QString imageResourceDefault READ imageResourceDefault CONSTANT)
    Q_PROPERTY(bool frameTypeSupported READ frameTypeSupported CONSTANT)
    Q_PROPERTY(int notSupportFrameType READ notSupportFrameType CONSTANT)

public:
    /// The frame type of a class that has none to choose (-1 is a frame type of its own).
    static constexpr int noFrameType = -2;

    /// copter: a multicopter or QuadPlane class (false for rovers and boats); frameTypeFact may be null.
    MrvAPMFrameClass(const QString &name, bool copter, int frameClass, Fact *frameTypeFact, QObject *parent = nullptr);

    QString name() const { return _name; }
    int frameClass() const { return _frameClass; }
    /// The frame type fact's value; noFrameType without the fact.
    int frameType() const;
    QStringList frameTypeEnumStrings() const { return _frameTypeEnumStrings; }
    QVariantList frameTypeEnumValues() const { return _frameTypeEnumValues; }
    int defaultFrameType() const { return _defaultFrameType; }
    /// The picture of the current frame type.
    QString imageResource() const;
    QString imageResourceDefault() const { return _imageResourceDefault; }
    bool frameTypeSupported() const { return _defaultFrameType != noFrameType; }
    int notSupportFrameType() const { return noFrameType; }

signals:
    void frameTypeChanged();
    void imageResourceChanged();

private:
    void _buildCopterTypes();

    const QString _name;
    const bool _copter;
    const int _frameClass;
    Fact *const _frameTypeFact;
    QStringList _frameTypeEnumStrings;
    QVariantList _frameTypeEnumValues;
    int _defaultFrameType = noFrameType;
    QString _imageResourceDefault;
};
