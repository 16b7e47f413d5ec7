/*
 * Holds one selectable frame class for a QML page. What describes the class itself is computed
 * once in the constructor and exposed as constant properties, while the current type and picture
 * follow the frame type fact through their change signals.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class Fact;

// One frame class the vehicle's FRAME_CLASS allows: the frame types that fit it and its pictures.
class APMFrameClass : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name MEMBER _name CONSTANT)
    Q_PROPERTY(int frameClass MEMBER _frameClass CONSTANT)
    Q_PROPERTY(int frameType READ frameType NOTIFY frameTypeChanged)
    Q_PROPERTY(QStringList frameTypeEnumStrings MEMBER _frameTypeEnumStrings CONSTANT)
    Q_PROPERTY(QVariantList frameTypeEnumValues MEMBER _frameTypeEnumValues CONSTANT)
    Q_PROPERTY(int defaultFrameType MEMBER _defaultFrameType CONSTANT)
    Q_PROPERTY(QString imageResource READ imageResource NOTIFY imageResourceChanged)
    Q_PROPERTY(QString imageResourceDefault MEMBER _imageResourceDefault CONSTANT)
    Q_PROPERTY(bool frameTypeSupported MEMBER _frameTypeSupported CONSTANT)

public:
    // frameTypeFact may be null; the type then reads as -1 and no type choices are listed. copter
    // selects which picture table is searched.
    APMFrameClass(const QString &name, bool copter, int frameClass, Fact *frameTypeFact, QObject *parent = nullptr);

    int frameType() const;
    QString imageResource() const;
    QString name() const { return _name; }
    int frameClass() const { return _frameClass; }
    QStringList frameTypeEnumStrings() const { return _frameTypeEnumStrings; }
    QVariantList frameTypeEnumValues() const { return _frameTypeEnumValues; }
    int defaultFrameType() const { return _defaultFrameType; }
    QString imageResourceDefault() const { return _imageResourceDefault; }
    bool frameTypeSupported() const { return _frameTypeSupported; }

signals:
    void frameTypeChanged();
    void imageResourceChanged();

private:
    const QString _name;
    const bool _copter;
    const int _frameClass;
    // A plain pointer that frameType() reads through on each call, so the fact has to outlive this
    // object.
    Fact *const _frameTypeFact;
    QStringList _frameTypeEnumStrings;
    QVariantList _frameTypeEnumValues;
    // -1 means there is no default type, and frameTypeSupported is derived from exactly that.
    int _defaultFrameType = -1;
    QString _imageResourceDefault;
    bool _frameTypeSupported = false;
};
