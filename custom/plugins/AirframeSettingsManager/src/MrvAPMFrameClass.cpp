/*
 * Answers which frame types a frame class offers and which picture shows it, from two fixed tables
 * searched by class and type. The constructor settles the offered types, the default type and the
 * default picture once. frameType() and imageResource() instead read the frame type fact on each
 * call, so the signals passed on from the fact are what keeps a bound page current. Row order in
 * the copter table carries meaning: the first row of a class supplies its default.
 */
#include "MrvAPMFrameClass.h"

#include "Fact.h"

namespace {

struct FramePicture
{
    int frameClass;
    int frameType;
    const char *image;
};

// Searched in this order; -1 is a frame type of its own.
constexpr FramePicture kCopterPictures[] = {
    {1, 1, "QuadRotorX"},
    {1, 0, "QuadRotorPlus"},
    {1, 2, "QuadRotorWide"},
    {1, 3, "QuadRotorH"},
    {1, 4, "QuadRotorVTail"},
    {1, 5, "QuadRotorATail"},
    {1, 12, "QuadRotorBetaflightX"},
    {1, 18, "QuadRotorBetaflightXReversed"},
    {1, 13, "QuadRotorDJIX"},
    {1, 14, "QuadRotorClockWiseX"},
    {1, 6, "QuadRotorPlusReversed"},
    {1, 16, "QuadRotorPlusNoYawTorque"},
    {1, 17, "QuadRotorXNoYawTorque"},
    {1, 19, "QuadRotorY4"},
    {2, 1, "HexaRotorX"},
    {2, 0, "HexaRotorPlus"},
    {2, 3, "HexaRotorH"},
    {2, 13, "HexaRotorDJIX"},
    {2, 14, "HexaRotorClockWiseX"},
    {3, 1, "OctoRotorX"},
    {3, 0, "OctoRotorPlus"},
    {3, 2, "OctoRotorV"},
    {3, 3, "OctoRotorH"},
    {3, 13, "OctoRotorDJIX"},
    {3, 14, "OctoRotorClockWiseX"},
    {3, 15, "OctoRotorI"},
    {4, 1, "OctoRotorXCoaxial"},
    {4, 0, "OctoRotorPlusCoaxial"},
    {4, 2, "OctoRotorVCoaxial"},
    {4, 3, "OctoRotorHCoaxial"},
    {4, 12, "OctoRotorBetaFlightXCoaxial"},
    {4, 18, "OctoRotorBetaFlightXReversedCoaxial"},
    {4, 14, "OctoRotorClockWiseXCoaxial"},
    {5, -1, "Y6A"},
    {5, 10, "Y6B"},
    {5, 11, "Y6F"},
    {12, 1, "DodecaHexaX"},
    {12, 0, "DodecaHexaPlus"},
    {14, 1, "DecaX"},
    {14, 0, "DecaPlus"},
    {6, -1, "Helicopter"},
    {7, -1, "YPlus"},
    {7, 6, "TriPitchReversed"},
};

constexpr FramePicture kGroundPictures[] = {
    {1, MrvAPMFrameClass::noFrameType, "Rover"},
    {2, MrvAPMFrameClass::noFrameType, "Boat"},
};

constexpr int kTriClass = 7;
constexpr int kY6Class = 5;

QString picturePath(const char *image)
{
    return QStringLiteral("/qmlimages/Airframe/%1").arg(QLatin1String(image));
}

} // namespace

MrvAPMFrameClass::MrvAPMFrameClass(const QString &name, bool copter, int frameClass, Fact *frameTypeFact,
                                   QObject *parent)
    : QObject(parent)
    , _name(name)
    , _copter(copter)
    , _frameClass(frameClass)
    , _frameTypeFact(frameTypeFact)
{
    // Type and picture are both computed from the fact, so one value change has to announce both.
    // Without a fact neither signal is emitted.
    if (_frameTypeFact) {
        (void)connect(_frameTypeFact, &Fact::rawValueChanged, this, &MrvAPMFrameClass::imageResourceChanged);
        (void)connect(_frameTypeFact, &Fact::rawValueChanged, this, &MrvAPMFrameClass::frameTypeChanged);
    }
    if (_copter) {
        _buildCopterTypes();
    } else {
        // A ground class keeps noFrameType as its default, so frameTypeSupported() stays false.
        // Its picture depends on the class alone, which lets the current picture serve as the
        // default too.
        _imageResourceDefault = imageResource();
    }
}

void MrvAPMFrameClass::_buildCopterTypes()
{
    QList<int> offered;
    for (const FramePicture &row : kCopterPictures) {
        if (row.frameClass != _frameClass) {
            continue;
        }
        // The first match is the default: class 7 meets {7, -1, "YPlus"} before {7, 6,
        // "TriPitchReversed"}, so it starts with type -1 and the YPlus picture. Moving rows within
        // a class changes this.
        if (offered.isEmpty()) {
            _defaultFrameType = row.frameType;
            _imageResourceDefault = picturePath(row.image);
        }
        offered.append(row.frameType);
    }
    if (offered.isEmpty()) {
        _imageResourceDefault = picturePath("AirframeUnknown");
        return;
    }
    // The default type and picture are set by now; without the fact only the two lists stay empty.
    if (!_frameTypeFact) {
        return;
    }
    const QVariantList values = _frameTypeFact->enumValues();
    const QStringList strings = _frameTypeFact->enumStrings();
    for (const int type : std::as_const(offered)) {
        // Type -1 is not looked up in the fact's enum, so it is offered whether or not the enum
        // lists it, under a fixed label.
        if (type == -1) {
            _frameTypeEnumValues.append(-1);
            _frameTypeEnumStrings.append(_frameClass == kTriClass ? QStringLiteral("Tri")
                                         : _frameClass == kY6Class ? QStringLiteral("Y6A")
                                                                   : QStringLiteral("-1"));
            continue;
        }
        qsizetype index = -1;
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (values.at(i).toInt() == type) {
                index = i;
                break;
            }
        }
        // A type missing from the fact's enum is not offered. The label sits at the same position
        // in strings as the type in values, hence the bounds check; class 7 skips it because its
        // label is fixed.
        if (index < 0 || (_frameClass != kTriClass && index >= strings.size())) {
            continue;
        }
        _frameTypeEnumValues.append(type);
        _frameTypeEnumStrings.append(_frameClass == kTriClass ? QStringLiteral("TriPitchReversed") : strings.at(index));
    }
}

int MrvAPMFrameClass::frameType() const
{
    return _frameTypeFact ? _frameTypeFact->rawValue().toInt() : noFrameType;
}

QString MrvAPMFrameClass::imageResource() const
{
    const int type = frameType();
    const char *image = "AirframeUnknown";
    if (_copter) {
        // Without a fact the first row of the class matches, the same one that gave the default.
        // With one, class 1 and type 3 give QuadRotorH, while class 1 and type 7 match no row and
        // keep AirframeUnknown.
        for (const FramePicture &row : kCopterPictures) {
            if (row.frameClass == _frameClass && (type == noFrameType || row.frameType == type)) {
                image = row.image;
                break;
            }
        }
    } else {
        for (const FramePicture &row : kGroundPictures) {
            if (row.frameClass == _frameClass) {
                image = row.image;
                break;
            }
        }
    }
    return picturePath(image);
}
