/*
 * Maps a frame class and type to a picture and to the list of types a user can choose, using one
 * fixed table for copters and one for rovers. The constructor works out everything that stays
 * constant: the default type, the default picture and the choices. The current type and picture
 * are instead read from the frame type fact on request, and that fact's change signal tells the
 * user interface to ask again.
 */
#include "APMFrameClass.h"

#include "Fact.h"

namespace {

struct FrameImage
{
    int frameClass;
    int frameType; // -1: any
    const char *image;
};

// Searched in this order.
constexpr FrameImage kCopterImages[] = {
    {1, 1, "QuadRotorX"},         {1, 0, "QuadRotorPlus"},    {1, 2, "QuadRotorWide"},
    {1, 3, "QuadRotorH"},         {1, 4, "QuadRotorVTail"},   {1, 5, "QuadRotorATail"},
    {2, 1, "HexaRotorX"},         {2, 0, "HexaRotorPlus"},    {3, 1, "OctoRotorX"},
    {3, 0, "OctoRotorPlus"},      {3, 2, "AirframeUnknown"},  {3, 3, "AirframeUnknown"},
    {4, 1, "OctoRotorXCoaxial"},  {4, 0, "OctoRotorPlusCoaxial"}, {4, 2, "AirframeUnknown"},
    {4, 3, "AirframeUnknown"},    {5, 10, "Y6B"},             {5, 11, "AirframeUnknown"},
    {5, -1, "Y6A"},               {12, 1, "AirframeUnknown"}, {12, 0, "AirframeUnknown"},
    {6, -1, "Helicopter"},        {7, -1, "YPlus"},
};

// Rover rows are matched by class alone, so their type column plays no part.
constexpr FrameImage kRoverImages[] = {
    {1, -1, "Rover"},
    {2, -1, "Boat"},
};

constexpr const char kUnknownImage[] = "AirframeUnknown";

QString imagePath(const char *image)
{
    return QStringLiteral("/qmlimages/Airframe/%1").arg(QLatin1String(image));
}

} // namespace

APMFrameClass::APMFrameClass(const QString &name, bool copter, int frameClass, Fact *frameTypeFact, QObject *parent)
    : QObject(parent)
    , _name(name)
    , _copter(copter)
    , _frameClass(frameClass)
    , _frameTypeFact(frameTypeFact)
{
    // The picture depends on the type, so one change of the fact has to announce both properties.
    if (_frameTypeFact) {
        (void)connect(_frameTypeFact, &Fact::rawValueChanged, this, &APMFrameClass::imageResourceChanged);
        (void)connect(_frameTypeFact, &Fact::rawValueChanged, this, &APMFrameClass::frameTypeChanged);
    }
    if (_copter) {
        QList<int> types;
        bool first = true;
        for (const FrameImage &row : kCopterImages) {
            if (row.frameClass != _frameClass) {
                continue;
            }
            // The first row of a class sets its default, so the order of the table matters: class
            // 1 defaults to type 1 with QuadRotorX, and class 5 to type 10 with Y6B.
            if (first) {
                _defaultFrameType = row.frameType;
                _imageResourceDefault = imagePath(row.image);
                first = false;
            }
            // A row with -1 names no particular type and is therefore not offered as a choice.
            if (row.frameType != -1) {
                types.append(row.frameType);
            }
        }
        if (first) {
            _imageResourceDefault = QStringLiteral("/qmlimages/Airframe/AirframeUnknown.svg");
        }
        if (_frameTypeFact) {
            const QVariantList knownValues = _frameTypeFact->enumValues();
            const QStringList knownStrings = _frameTypeFact->enumStrings();
            // Only types the fact's own enumeration knows are offered, labelled with its strings
            // but in table order. Values and strings are appended in pairs, so the two lists share
            // their indexes.
            for (int type : std::as_const(types)) {
                for (qsizetype i = 0; i < knownValues.size() && i < knownStrings.size(); ++i) {
                    if (knownValues.at(i).toInt() == type) {
                        _frameTypeEnumValues.append(QVariant(type));
                        _frameTypeEnumStrings.append(knownStrings.at(i));
                        break;
                    }
                }
            }
        }
    } else {
        _imageResourceDefault = imageResource();
    }
    // Stays false for rovers, for copter classes without a row, and for classes whose first row
    // has -1, such as 6 and 7.
    _frameTypeSupported = _defaultFrameType != -1;
}

int APMFrameClass::frameType() const
{
    return _frameTypeFact ? _frameTypeFact->rawValue().toInt() : -1;
}

QString APMFrameClass::imageResource() const
{
    const int type = frameType();
    const char *image = kUnknownImage;
    if (_copter) {
        for (const FrameImage &row : kCopterImages) {
            // Without a fact the type is -1 and the first row of the class wins. With one, class 1
            // and type 3 gives QuadRotorH.
            if (row.frameClass == _frameClass && (type == -1 || row.frameType == type)) {
                image = row.image;
                break;
            }
        }
    } else {
        for (const FrameImage &row : kRoverImages) {
            if (row.frameClass == _frameClass) {
                image = row.image;
                break;
            }
        }
    }
    return imagePath(image);
}
