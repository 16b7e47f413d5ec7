/*
 * Checks the actuator page's building blocks one at a time, with no vehicle connected. Facts and
 * JSON records are made inside each test, while the drawing tests share the one geometry image
 * provider: they assign its actuator list, ask for a pixmap and then read pixels or send clicks.
 * Clicks are answered from the last drawing, so the pixmap request has to come before the hit
 * tests. Where pixel positions matter, they come from layout(), which repeats the provider's
 * arithmetic.
 */
#include "ActuatorGeometry.h"
#include "ActuatorKind.h"
#include "ActuatorMetadata.h"
#include "Fact.h"
#include "FactBitset.h"
#include "FactFloatAsBool.h"
#include "VehicleGeometryImageProvider.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace ActuatorHelpers {

// Positions are in metres, x forward and y to the right. The label offset of 1 makes index 0 show
// as number 1. Only highlighted motors are meant to be clickable, so tests that click must pass or
// set highlight.
ActuatorGeometry motor(int index, float x, float y, int spin, bool highlight = false)
{
    ActuatorGeometry geometry;
    geometry.kind = ActuatorKind::Motor;
    geometry.index = index;
    geometry.labelIndexOffset = 1;
    geometry.x = x;
    geometry.y = y;
    geometry.spinDirection = spin;
    geometry.highlight = highlight;
    return geometry;
}

// The image's layout for a square of side `side` (the provider's own formula, for the expectations below).
struct Layout
{
    // d is the disc diameter, o the downward shift of a stacked lower disc and k the pixels per
    // metre. A motor at (x, y) has its centre at image point (k * y + cx, cy - k * x): the axes
    // swap, and forward points up.
    double d, o, k, cx, cy;
};

// The extents are those of the motor centres, and both must be non-zero because the scale divides
// by them. Pass stacked when two motors share a position, since room for the lower disc is then
// taken from the height.
Layout layout(double side, int actuators, bool stacked, double minX, double maxX, double minY, double maxY)
{
    double h = side - 10, w = side - 10, s = 0;
    // For the sides used here this branch is taken: side 400 gives h = w = 400 - 10 - 15 = 375,
    // with everything moved 15 px to the right.
    if (side + 60 > side) {
        h -= 15;
        w -= 15;
        s = 15;
    }
    Layout l{};
    // Six actuators still get the larger disc and the seventh switches to the smaller. With h = w
    // = 375 and three actuators, d = 0.31 * 375 = 116.25.
    l.d = std::min(h, w) * (actuators > 6 ? 0.25 : 0.31);
    l.o = stacked ? l.d * 0.44 : 0;
    // One disc diameter is kept free in each direction so that the outermost discs fit whole, and
    // the tighter direction sets the scale for both. In coaxialPair that is min(207.6 / 0.4,
    // 258.75 / 0.4) = 519 pixels per metre.
    l.k = std::min((h - l.o - l.d) / (maxX - minX), (w - l.d) / (maxY - minY));
    l.cx = w / 2 + s + 5 - (minY + maxY) / 2 * l.k;
    l.cy = (h - l.o) / 2 + 5 + (minX + maxX) / 2 * l.k;
    return l;
}

} // namespace ActuatorHelpers

// The actuator page's helpers without a vehicle: the derived check-box facts, the actuator kinds, the metadata
// records of the mixer section and the geometry image, drawn and looked at.
class ActuatorHelpersTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slots in the order of declaration. This one must stay first, because any
    // later test that requests a pixmap gives the shared provider an image size.
    void clickBeforeFirstDrawing();
    void factBitset_data();
    void factBitset();
    void factFloatAsBool_data();
    void factFloatAsBool();
    void vehicleUpdateWritesNothingBack();
    void actuatorKind_data();
    void actuatorKind();
    void mixerRecords();
    void coaxialPair();
    void collinearDrawsNothing();
    void overlappingHighlights();
    void manyActuatorsUseSmallerDiscs();

private:
    // The same instance serves every test, so actuators and image size carry over from one to the
    // next. A drawing test therefore assigns its own list first.
    GeometryImage::VehicleGeometryImageProvider *_provider() const
    {
        return GeometryImage::VehicleGeometryImageProvider::instance();
    }
};

void ActuatorHelpersTest::clickBeforeFirstDrawing()
{
    // Both motors are highlighted, so the -1 below cannot be put down to a missing highlight.
    _provider()->actuators() = {ActuatorHelpers::motor(0, 1, 1, 1, true), ActuatorHelpers::motor(1, -1, -1, 2, true)};
    // ignoreMessage also fails the test if the message never comes, so the warning is part of what
    // is checked.
    QTest::ignoreMessage(QtWarningMsg, "Image size is not set, cannot scale position");
    QCOMPARE(_provider()->motorIndexAt(QSizeF(100, 100), QPointF(50, 50)), -1);
}

void ActuatorHelpersTest::factBitset_data()
{
    // "reads" is the check box before the write, and "written" is the whole integer after it. The
    // rows show that the other bits survive: 5 is binary 101, so clearing bit 2 leaves 1 and
    // setting bit 1 gives 7.
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("write");
    QTest::addColumn<int>("written");
    QTest::newRow("bit 2 of 5 off") << 5 << 2 << true << false << 1;
    QTest::newRow("bit 1 of 5 on") << 5 << 1 << false << true << 7;
    QTest::newRow("bit 0 of 5 off") << 5 << 0 << true << false << 4;
    // The bit number wraps at the 32 bits of the integer: 33 - 32 = 1, hence the same result as
    // the row for bit 1.
    QTest::newRow("bit 33 acts on bit 1") << 5 << 33 << false << true << 7;
}

void ActuatorHelpersTest::factBitset()
{
    QFETCH(int, value);
    QFETCH(int, bit);
    QFETCH(bool, reads);
    QFETCH(bool, write);
    QFETCH(int, written);
    Fact integer(-1, QStringLiteral("CA_MOT_REV"), FactMetaData::valueTypeInt32);
    integer.forceSetRawValue(value);
    // The bitset is a bool view on the integer fact. It is made after the value is set, so its
    // first reading shows what construction picks up.
    FactBitset bitset(nullptr, &integer, bit);
    QCOMPARE(bitset.type(), FactMetaData::valueTypeBool);
    QCOMPARE(bitset.rawValue().toBool(), reads);
    bitset.setRawValue(write);
    QCOMPARE(integer.rawValue().toInt(), written);
    QCOMPARE(bitset.rawValue().toBool(), write);
}

void ActuatorHelpersTest::factFloatAsBool_data()
{
    // The sign carries the flag and the magnitude is kept: a positive number reads true, and
    // switching the box only flips the sign.
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("reads");
    QTest::addColumn<bool>("write");
    QTest::addColumn<float>("written");
    QTest::newRow("1500 off") << 1500.f << true << false << -1500.f;
    QTest::newRow("-1500 on") << -1500.f << false << true << 1500.f;
    // Zero cannot become positive: the float stays 0 and the box stays on until the float next changes.
    QTest::newRow("0 on") << 0.f << false << true << 0.f;
}

void ActuatorHelpersTest::factFloatAsBool()
{
    QFETCH(float, value);
    QFETCH(bool, reads);
    QFETCH(bool, write);
    QFETCH(float, written);
    Fact number(-1, QStringLiteral("CA_MC_R0_KM"), FactMetaData::valueTypeFloat);
    number.forceSetRawValue(value);
    FactFloatAsBool box(nullptr, &number);
    QCOMPARE(box.rawValue().toBool(), reads);
    box.setRawValue(write);
    QCOMPARE(number.rawValue().toFloat(), written);
    QCOMPARE(box.rawValue().toBool(), write);
}

void ActuatorHelpersTest::vehicleUpdateWritesNothingBack()
{
    Fact integer(-1, QStringLiteral("CA_MOT_REV"), FactMetaData::valueTypeInt32);
    integer.forceSetRawValue(0);
    FactBitset bitset(nullptr, &integer, 3);
    // The spy starts after the initial value is in place, so it counts only what the update below
    // causes.
    QSignalSpy writes(&integer, &Fact::rawValueChanged);
    // This stands for a value arriving from the vehicle. 8 is bit 3 alone, so the box turns on. If
    // the box then wrote its new state back, the integer would signal again and the count would
    // exceed 1.
    integer.containerSetRawValue(8);
    QCOMPARE(bitset.rawValue().toBool(), true);
    QCOMPARE(writes.count(), 1);
    QCOMPARE(integer.rawValue().toInt(), 8);
}

void ActuatorHelpersTest::actuatorKind_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");
    // Names match by exact case: "Motor" is not "motor", and whatever is not recognised, the empty
    // name included, becomes Other.
    QTest::newRow("motor") << "motor" << int(ActuatorKind::Motor);
    QTest::newRow("servo") << "servo" << int(ActuatorKind::Servo);
    QTest::newRow("Motor") << "Motor" << int(ActuatorKind::Other);
    QTest::newRow("DEFAULT") << "DEFAULT" << int(ActuatorKind::Other);
    QTest::newRow("empty") << "" << int(ActuatorKind::Other);
}

void ActuatorHelpersTest::actuatorKind()
{
    QFETCH(QString, name);
    QFETCH(int, kind);
    QCOMPARE(int(actuatorKindOf(name)), kind);
}

void ActuatorHelpersTest::mixerRecords()
{
    // Each entry carries one irregularity: a default beside "default-is-nan", overlapping and
    // reversed function ranges, value lists whose length differs from the count, an unknown
    // function name, and rule rows of the wrong length or with a key that is no number.
    const QJsonObject mixer = QJsonDocument::fromJson(R"({
      "actuator-types": {
        "motor": {"function-min": 101, "function-max": 104, "values": {"min": 0, "max": 1, "default": 5, "default-is-nan": true}},
        "zz": {"function-min": 103, "function-max": 104},
        "servo": {"function-min": 201, "function-max": 200}
      },
      "config": [{"option": "CA_AIRFRAME==1", "type": "multirotor", "actuators": [
        {"count": 4, "actuator-type": "motor", "item-label-prefix": ["A", "B"], "per-item-parameters": [
          {"function": "posx", "value": [1, 2]},
          {"function": "posy", "value": [1]},
          {"function": "posz", "value": [1, 2, 3, 4]},
          {"function": "wobble", "name": "X${i}"}]},
        {"count": "CA_ROTOR_COUNT", "actuator-type": "motor", "item-label-prefix": "Rotor ${i}"}]}],
      "rules": [{"select-identifier": "t", "apply-identifiers": ["a", "b", "c"],
                 "items": {"1": [{"min": 0}, {"max": 1}, {"default": 2}], "2": [{}, {}], "x": [{}, {}, {}]}}]
    })")
                                  .object();
    const ActuatorTypes types = ActuatorMetadata::readActuatorTypes(mixer.value("actuator-types").toObject());
    // "default-is-nan" wins over the default of 5. NaN is unequal to itself, so QCOMPARE with a
    // NaN constant is no substitute for isnan.
    QVERIFY(std::isnan(types.value("motor").values.defaultValue));

    OutputFunctions functions;
    // 103 and 104 lie in the ranges of both motor and zz, and 201 is where the reversed servo
    // range begins.
    for (int id : {101, 102, 103, 104, 201}) {
        functions.insert(id, OutputFunctionInfo{QString::number(id), {}, {}, false, {}});
    }
    ActuatorMetadata::assignActuatorTypes(types, functions);
    QCOMPARE(functions.value(101).actuatorType, QStringLiteral("motor"));
    QCOMPARE(functions.value(103).actuatorType, QStringLiteral("zz")); // overlapping ranges: the name sorting last
    QCOMPARE(functions.value(201).actuatorType, QString());            // a range with max below min assigns nothing

    // The numbers are the item count and the list length. Warnings must be announced before the
    // call that prints them, and these texts must match in full, down to the space QDebug puts
    // before the comma.
    QTest::ignoreMessage(QtWarningMsg, "Invalid mixer param config: 4 , 2");
    QTest::ignoreMessage(QtWarningMsg, "Unknown param function: \"wobble\"");
    QTest::ignoreMessage(QtWarningMsg, "Invalid mixer config (item-label-prefix): 4 , 2");
    const QList<MixerOptionInfo> options = ActuatorMetadata::readMixerOptions(mixer.value("config").toArray());
    QCOMPARE(options.size(), 1);
    const MixerActuatorGroup &fixed = options.first().groups.at(0);
    QCOMPARE(fixed.fixedCount, 4);
    QCOMPARE(fixed.perItemParameters.size(), 3); // the list of two values is dropped
    // posx is gone, so posy moves up to index 0. Its single value is accepted for all four items,
    // and posz passes with exactly four.
    QCOMPARE(fixed.perItemParameters.at(0).function, Mixer::Function::PositionY);
    // An unknown function name costs a warning but not the column, which is kept as Unspecified.
    QCOMPARE(fixed.perItemParameters.at(2).function, Mixer::Function::Unspecified);
    // Unlike a value list, a prefix list of the wrong length is kept in spite of its warning.
    QCOMPARE(fixed.itemLabelPrefixes, (QStringList{"A", "B"}));
    const MixerActuatorGroup &counted = options.first().groups.at(1);
    // A count given as text names a parameter, and the fixed count then stays 0.
    QCOMPARE(counted.countParameter, QStringLiteral("CA_ROTOR_COUNT"));
    QCOMPARE(counted.fixedCount, 0);
    // A single string becomes a list of one, with the placeholder still unexpanded at this stage.
    QCOMPARE(counted.itemLabelPrefixes, (QStringList{"Rotor ${i}"}));

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Rules: unexpected num items in .* expected: 3$"));
    const QList<MixerRule> rules = ActuatorMetadata::readRules(mixer.value("rules").toArray());
    QCOMPARE(rules.size(), 1);
    // Row "2" has two items for three identifiers and is dropped with the warning, while "x" is
    // dropped because its key is not a number.
    QCOMPARE(rules.first().items.keys(), QList<int>{1});
    const QList<MixerRuleItem> row = rules.first().items.value(1);
    // The has-flags tell a limit that was given from one that was left out, which a stored number
    // alone could not do.
    QVERIFY(row.at(0).hasMin && !row.at(0).hasMax && !row.at(0).hasDefault);
    QVERIFY(row.at(1).hasMax && row.at(1).max == 1.f);
    QVERIFY(row.at(2).hasDefault && row.at(2).defaultValue == 2.f);
}

void ActuatorHelpersTest::coaxialPair()
{
    // A motor and a second one under it at the front right, one at the rear left: the second disc is drawn
    // 0.44 d lower, with its number and highlight in the strip that shows under the first.
    _provider()->actuators() = {ActuatorHelpers::motor(0, 0.2f, 0.2f, 1), ActuatorHelpers::motor(1, 0.2f, 0.2f, 2),
                                ActuatorHelpers::motor(2, -0.2f, -0.2f, 1)};
    const int side = 400;
    QSize size;
    const QImage image = _provider()->requestPixmap(QString(), &size, QSize(side, side)).toImage();
    QCOMPARE(size, QSize(side, side));
    // With d = 116.25 and k = 519 the pair's centre falls at about (311, 63), and the lower disc's
    // centre about 51 px below it.
    const ActuatorHelpers::Layout l = ActuatorHelpers::layout(side, 3, true, -0.2, 0.2, -0.2, 0.2);
    const QPointF top(l.k * 0.2 + l.cx, l.cy - l.k * 0.2);
    const double r = l.d / 2;
    const auto colourAt = [&image](const QPointF &p) { return image.pixelColor(p.toPoint()); };
    // The first disc, above its number: direction 1 is green.
    const QColor first = colourAt(top + QPointF(0, -r + 12));
    QVERIFY2(first.alpha() > 150 && first.green() > first.blue() && first.green() > first.red(),
             qPrintable(first.name(QColor::HexArgb)));
    // Below the first disc the lower one shows: direction 2 is blue.
    const QColor lower = colourAt(top + QPointF(-35, r + 0.44 * l.d - 20));
    QVERIFY2(lower.alpha() > 150 && lower.blue() > lower.green() && lower.blue() > lower.red(),
             qPrintable(lower.name(QColor::HexArgb)));
    // Under the lower disc's edge nothing is drawn.
    QCOMPARE(colourAt(top + QPointF(0, r + 0.44 * l.d + 6)).alpha(), 0);

    // Highlighted, the lower motor is clicked in the middle of its strip, the upper one in its disc.
    for (ActuatorGeometry &geometry : _provider()->actuators()) {
        geometry.highlight = true;
    }
    (void)_provider()->requestPixmap(QString(), &size, QSize(side, side));
    // The strip is the part of the lower disc that the upper one leaves uncovered. It is 0.44 d
    // high, so its middle lies half of that below the upper disc's edge.
    const QPointF strip = top + QPointF(0, r + 0.44 * l.d / 2);
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), strip), 1);
    // Clicks arrive in the coordinates of the displayed item and are scaled to the drawn image, so
    // halving both the size and the point must find the same motor.
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side / 2, side / 2), strip / 2), 1); // shown at half size
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), top + QPointF(0, -r / 2)), 0);
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), QPointF(2, 2)), -1);
}

void ActuatorHelpersTest::collinearDrawsNothing()
{
    // Both motors have y = 0, so the extent across the vehicle is zero and no scale can be derived
    // from it.
    _provider()->actuators() = {ActuatorHelpers::motor(0, 0.2f, 0.f, 1, true),
                                ActuatorHelpers::motor(1, -0.2f, 0.f, 2, true)};
    QSize size;
    const QImage image = _provider()->requestPixmap(QString(), &size, QSize(200, 150)).toImage();
    // The pixmap still has the requested size. It is merely transparent, which the loop samples at
    // every third pixel in both directions.
    QCOMPARE(image.size(), QSize(200, 150));
    for (int y = 0; y < image.height(); y += 3) {
        for (int x = 0; x < image.width(); x += 3) {
            QCOMPARE(image.pixelColor(x, y).alpha(), 0);
        }
    }
    QCOMPARE(_provider()->motorIndexAt(QSizeF(200, 150), QPointF(100, 75)), -1);
}

void ActuatorHelpersTest::overlappingHighlights()
{
    // Two motors 0.05 m apart (not stacked): their highlight circles overlap between them.
    _provider()->actuators() = {ActuatorHelpers::motor(0, 0.f, 0.f, 1, true),
                                ActuatorHelpers::motor(1, 0.05f, 0.05f, 2, true),
                                ActuatorHelpers::motor(2, 1.f, 1.f, 1, true)};
    const int side = 300;
    QSize size;
    (void)_provider()->requestPixmap(QString(), &size, QSize(side, side));
    // Here d = 85.25 and k = 189.75, so motors 0 and 1 are only about 13 px apart, far less than a
    // disc's width.
    const ActuatorHelpers::Layout l = ActuatorHelpers::layout(side, 3, false, 0, 1, 0, 1);
    const QPointF a(l.cx, l.cy);
    const QPointF b(l.k * 0.05 + l.cx, l.cy - l.k * 0.05);
    // The midpoint lies within both circles. An ambiguous click selects neither motor instead of
    // favouring the first in the list.
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), (a + b) / 2), -1);
    const QPointF c(l.k + l.cx, l.cy - l.k);
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), c), 2);
    QCOMPARE(_provider()->motorCount(), 3);
}

void ActuatorHelpersTest::manyActuatorsUseSmallerDiscs()
{
    QList<ActuatorGeometry> motors;
    // Seven motors on a circle of radius 1 m, motor 0 straight ahead; seven is the smallest number
    // that gets the small discs.
    for (int i = 0; i < 7; ++i) {
        const double angle = i * 2 * M_PI / 7;
        motors.append(ActuatorHelpers::motor(i, float(std::cos(angle)), float(std::sin(angle)), 1, true));
    }
    _provider()->actuators() = motors;
    const int side = 500;
    QSize size;
    (void)_provider()->requestPixmap(QString(), &size, QSize(side, side));
    // The extremes of the ring: motor 3 is the rearmost at x = -0.90, motor 0 the foremost at 1,
    // and motors 5 and 2 reach y = -0.97 and 0.97.
    const ActuatorHelpers::Layout l = ActuatorHelpers::layout(side, 7, false, std::cos(3 * 2 * M_PI / 7), 1,
                                                              std::sin(5 * 2 * M_PI / 7), std::sin(2 * M_PI / 7 * 2));
    // Motor 0 sits at (1, 0): a click 0.9 of a 0.25 disc's radius away still hits it, 1.1 of it not.
    const QPointF centre(l.cx, l.cy - l.k);
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), centre + QPointF(0, -0.9 * l.d / 2)), 0);
    // The disc's radius is 59.4 px, so this click is 65.3 px out. A disc of factor 0.31 would have
    // a radius of 73.6 px and still be hit there.
    QCOMPARE(_provider()->motorIndexAt(QSizeF(side, side), centre + QPointF(0, -1.1 * l.d / 2)), -1);
}

// QPixmap needs a GUI application object, which this macro creates before the tests run. The moc
// include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ActuatorHelpersTest)
#include "ActuatorHelpersTest.moc"
