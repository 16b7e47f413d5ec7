/*
 * Runs the actuator model against a simulated PX4 vehicle that is connected once and shared by all
 * tests. Most tests write a parameter and read the model straight afterwards, then put the
 * parameter back, because later tests count on the starting values. Documents other than the
 * example are loaded into separate models on the same vehicle. These also feed the one shared
 * geometry image, so a test that builds such a model and leaves the image changed calls
 * parametersChanged() on the vehicle's own model at its end. The last tests look at the PX4 page
 * list and at a second vehicle.
 */
#include "ActuatorOutputs.h"
#include "ActuatorsTestSupport.h"
#include "BadInputRunner.h"
#include "Mixer.h"
#include "MultiVehicleManager.h"
#include "ParamCondition.h"
#include "VehicleGeometryImageProvider.h"
#include "ZvtTestApplication.h"

#include <QtCore/QProcess>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

// The actuator model built from the example document that the simulated PX4 vehicle publishes, with the
// parameters it names: output groups, functions, the mixer and its geometry image, conditions, rules, axis presets
// and prefixes (from documents of our own), bad documents, and the PX4 page list around it.
class ActuatorsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before all tests, init before every test function and data
    // row, and cleanupTestCase once at the end.
    void initTestCase();
    void cleanupTestCase();
    void init();

    void documentsMatchSchema();
    void readsExample();
    void geometryImage();
    void conditions_data();
    void conditions();
    void rotorCount_data();
    void rotorCount();
    void fixedGeometry();
    void groupsNumberOn();
    void axisPreset();
    void ruleDefaultOnlyOnChange();
    void missingSection();
    void badDocuments();
    void pageList_data();
    void pageList();
    void prerequisites_data();
    void prerequisites();
    void fixedWingAndHitl();

private:
    /// A model of our own on the vehicle, read from this document.
    std::unique_ptr<Actuators> _model(const QString &file);
    // Writes a parameter of the shared vehicle. Callers put the old value back themselves.
    void _setParam(const QString &name, const QVariant &value);
    // Finds a channel by group and position in the current mixer. The pointer should not be kept
    // over a change that rebuilds the groups.
    Mixer::MixerChannel *_channel(Actuators &model, int group, int channel);

    // Installed as the hook object of three interfaces, so it has to outlive the vehicle. It also
    // holds the QML engine and the count of image provider registrations that the tests read.
    ActuatorsSim::StationHooks _hooks;
    // Stays null until initTestCase creates it, which is how cleanupTestCase knows whether there
    // is anything to close.
    ZvtSimVehicle *_sim = nullptr;
    ActuatorsSim::MetadataTree _tree;
    SharedLinkConfigurationPtr _config;
    Vehicle *_vehicle = nullptr;
    // The vehicle's own model, as opposed to those that _model() makes. It is borrowed from the
    // vehicle and not deleted here.
    Actuators *_actuators = nullptr;
};

void ActuatorsTest::initTestCase()
{
    // The hooks go in before the vehicle is connected, so that their records begin with its
    // connection.
    FirmwarePluginHooks::setInstance(&_hooks);
    ZvtVehicleHooks::setInstance(&_hooks);
    SetupHooks::setInstance(&_hooks);
    _sim = new ZvtSimVehicle;
    _vehicle = ActuatorsSim::connect(*_sim, _tree, _config, ActuatorsSim::readFile(ActuatorsSim::exampleFile()),
                                     ActuatorsSim::vehicleParams());
    QVERIFY(_vehicle);
    // The vehicle hands its model out under a more general type, hence the cast. A null here means
    // no model was made, or one of another class.
    _actuators = qobject_cast<Actuators *>(_vehicle->actuators());
    QVERIFY2(_actuators, "the vehicle made no actuator model from its metadata");
    // Initialised already at this point: the tests need not wait for metadata or parameters.
    QVERIFY(_actuators->initialized());
}

void ActuatorsTest::cleanupTestCase()
{
    if (_sim) {
        // The vehicle is closed while the hooks are still installed. They are then cleared in the
        // reverse order of their installation.
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
    SetupHooks::setInstance(nullptr);
    ZvtVehicleHooks::setInstance(nullptr);
    FirmwarePluginHooks::setInstance(nullptr);
}

void ActuatorsTest::init()
{
    // Messages shown during one test must not satisfy a check in the next. The cast relies on the
    // test's main creating a ZvtTestApplication.
    static_cast<ZvtTestApplication *>(qApp)->clearAppMessages();
}

void ActuatorsTest::_setParam(const QString &name, const QVariant &value)
{
    // Callers read the model directly after this, without running the event loop, so the model has
    // to follow the change within the call.
    _vehicle->parameterManager()->getParameter(-1, name)->setRawValue(value);
}

// The caller owns the result. A document that cannot be used is not reported here: the model comes
// back all the same, and initialized() tells whether it was read.
std::unique_ptr<Actuators> ActuatorsTest::_model(const QString &file)
{
    auto model = std::make_unique<Actuators>(nullptr, _vehicle);
    // Loading comes first because initFromMetadata() works on what was loaded.
    model->loadMetadataFile(file);
    model->initFromMetadata();
    return model;
}

// Returns null when the group does not exist, for instance after an airframe change that leaves
// fewer groups.
Mixer::MixerChannel *ActuatorsTest::_channel(Actuators &model, int group, int channel)
{
    auto *configGroup = model.mixer()->groups()->value<Mixer::MixerConfigGroup *>(group);
    return configGroup ? configGroup->channels()->value<Mixer::MixerChannel *>(channel) : nullptr;
}

void ActuatorsTest::documentsMatchSchema()
{
    // Our own documents follow the published schema; the one without outputs is refused exactly for them.
    const QString script = QStringLiteral(
        "import json, sys, jsonschema\n"
        "schema = json.load(open(sys.argv[1]))\n"
        "for path in sys.argv[2:]:\n"
        "    errors = [list(e.path) for e in jsonschema.Draft7Validator(schema).iter_errors(json.load(open(path)))]\n"
        "    print(path.split('/')[-1], errors)\n");
    // The script prints one line per document: its file name and the places in it where validation
    // failed. An empty list means the document is valid.
    QProcess python;
    // With -c, Python's argv[0] is "-c" itself, so the schema is argv[1] and the documents follow
    // from argv[2].
    python.start(QStringLiteral("/usr/bin/python3"), // the system interpreter, with python3-jsonschema
                 {"-c", script, ActuatorsSim::schemaFile(), ActuatorsSim::documentFile("mixer-rules.json"),
                  ActuatorsSim::documentFile("empty-sections.json"),
                  ActuatorsSim::documentFile("missing-outputs.json")});
    // This is false for a timeout and also when the interpreter could not be started.
    QVERIFY(python.waitForFinished(ZvtTest::scaledMs(20000)));
    // A missing jsonschema module or an unreadable file ends the script with a non-zero code, so
    // it shows here and not as a puzzling difference in the output.
    QCOMPARE(python.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts),
             (QStringList{"mixer-rules.json []", "empty-sections.json []", "missing-outputs.json [['outputs_v1']]"}));
}

void ActuatorsTest::readsExample()
{
    // HITL has neither its enable parameter nor function parameters on this vehicle; UAVCAN keeps its group by its
    // enable parameter.
    QStringList groups;
    // The order of the outputs matters below, where they are fetched by position: 0 is MAIN, 1 AUX
    // and 2 UAVCAN.
    for (int i = 0; i < _actuators->actuatorOutputs()->count(); ++i) {
        groups << _actuators->actuatorOutputs()->value<ActuatorOutputs::ActuatorOutput *>(i)->label();
    }
    QCOMPARE(groups, (QStringList{"MAIN", "AUX", "UAVCAN"}));
    auto *main = _actuators->actuatorOutputs()->value<ActuatorOutputs::ActuatorOutput *>(0);
    QList<Fact *> functions;
    main->getAllChannelFunctions(functions);
    QCOMPARE(functions.size(), 4);
    // The functions come in channel order, so index 2 is the third channel.
    QCOMPARE(functions.at(2)->name(), QStringLiteral("PWM_MAIN_FUNC3"));
    auto *subgroup = main->subgroups()->value<ActuatorOutputs::ActuatorOutputSubgroup *>(0);
    QCOMPARE(subgroup->primaryParam()->fact()->name(), QStringLiteral("PWM_MAIN_TIM0"));
    // A configuration parameter the vehicle lacks keeps its entry, but without a fact. Users of
    // the list must be ready for a null fact.
    QCOMPARE(subgroup->configParams()->count(), 1);
    QVERIFY(!subgroup->configParams()->value<ActuatorOutputs::ConfigParameter *>(0)->fact()); // FMU_TIM0_EXTRA
    auto *aux = _actuators->actuatorOutputs()->value<ActuatorOutputs::ActuatorOutput *>(1);
    QList<Fact *> auxFunctions;
    aux->getAllChannelFunctions(auxFunctions);
    QCOMPARE(auxFunctions.size(), 8);
    auto *uavcan = _actuators->actuatorOutputs()->value<ActuatorOutputs::ActuatorOutput *>(2);
    QCOMPARE(uavcan->enableParam()->fact()->name(), QStringLiteral("UAVCAN_ENABLE"));
    // The output stays listed so that its enable parameter can be reached, while its channel
    // groups are hidden.
    QVERIFY(!uavcan->groupsVisible());

    QCOMPARE(_actuators->functions().size(), 17);
    // 2032 belongs to no actuator type, so its type is the empty string, whereas 103 falls in the
    // motor range.
    QCOMPARE(_actuators->functions().value(2032).actuatorType, QString());
    QCOMPARE(_actuators->functions().value(103).actuatorType, QStringLiteral("motor"));
    QVERIFY(_actuators->functions().value(2032).excludeFromActuatorTesting);
    // The camera note shows while triggering is off and a channel drives the camera.
    _setParam("PWM_AUX_FUNC1", 2032);
    QCOMPARE(aux->notes(), QStringList{"Camera triggering needs to be enabled and configured via TRIG_* parameters."});
    _setParam("PWM_AUX_FUNC1", 0);
    QVERIFY(aux->notes().isEmpty());

    // From here on the mixer: one group whose size comes from a parameter, its channels numbered
    // through from function 101.
    QVERIFY(_actuators->isMultirotor());
    QCOMPARE(_actuators->mixer()->groups()->count(), 1);
    auto *motors = _actuators->mixer()->groups()->value<Mixer::MixerConfigGroup *>(0);
    QCOMPARE(motors->label(), QStringLiteral("Motors"));
    QCOMPARE(motors->countParam()->fact()->name(), QStringLiteral("CA_MC_R_COUNT"));
    QList<int> mixerFunctions;
    for (int i = 0; i < motors->channels()->count(); ++i) {
        mixerFunctions << motors->channels()->value<Mixer::MixerChannel *>(i)->outputFunction();
    }
    // Channel i has function 101 + i, so the four rotors take 101 to 104.
    QCOMPARE(mixerFunctions, (QList<int>{101, 102, 103, 104}));
    QCOMPARE(_channel(*_actuators, 0, 1)->label(), QStringLiteral("Motor 2"));
    QCOMPARE(_actuators->mixer()->functionsInUse(true), (QSet<int>{101, 102, 103, 104}));

    // One slider per assigned function, and "All Motors" over them.
    QmlObjectListModel *sliders = _actuators->actuatorTest()->actuators();
    QCOMPARE(sliders->count(), 4);
    auto *first = sliders->value<ActuatorTesting::Actuator *>(0);
    QCOMPARE(first->label(), QStringLiteral("Motor 1"));
    QVERIFY(first->isMotor());
    // NaN marks a motor without a default position, so comparing the default with a number tells
    // nothing.
    QVERIFY(std::isnan(first->defaultValue()));
    // The slider for all motors is held apart from the list, which is why the count above is four
    // and not five.
    QVERIFY(_actuators->actuatorTest()->allMotorsActuator());
    QCOMPARE(_actuators->actuatorTest()->allMotorsActuator()->label(), QStringLiteral("All Motors"));
    QVERIFY(!_actuators->hasUnsetRequiredFunctions());
    QVERIFY(_actuators->motorAssignmentEnabled());
    QVERIFY(_actuators->actuatorPageEnabled());

    // A required motor without an output: the page is no longer set up.
    QSignalSpy unset(_actuators, &Actuators::hasUnsetRequiredFunctionsChanged);
    _setParam("PWM_MAIN_FUNC4", 0);
    // Function 104 is now on no output, although the mixer still has a fourth rotor that needs it.
    QVERIFY(_actuators->hasUnsetRequiredFunctions());
    _setParam("PWM_MAIN_FUNC4", 104);
    QVERIFY(!_actuators->hasUnsetRequiredFunctions());
    // One signal for the loss and one for the recovery at the least. More are allowed, because
    // only the transitions matter.
    QVERIFY(unset.count() >= 2);
}

void ActuatorsTest::geometryImage()
{
    // The page's picture through the engine the provider was handed to: four discs around the body.
    QCOMPARE(_hooks.providerRegistrations, 1);
    // The engine returns the general provider base class. The cast gives access to requestPixmap()
    // and yields null if nothing of that kind is registered under the name.
    auto *provider = dynamic_cast<QQuickImageProvider *>(_hooks.engine.imageProvider(QStringLiteral("actuators")));
    QVERIFY(provider);
    QCOMPARE(GeometryImage::VehicleGeometryImageProvider::instance()->motorCount(), 4);
    QSignalSpy refresh(_actuators, &Actuators::imageRefreshFlagChanged);
    // One changed position must cause exactly one refresh. The old value goes back before the
    // picture is requested, as the positions below assume 0.15.
    _setParam("CA_MC_R0_PX", 0.2);
    QCOMPARE(refresh.count(), 1);
    _setParam("CA_MC_R0_PX", 0.15);
    QSize size;
    const QImage image = provider->requestPixmap(QStringLiteral("geometry"), &size, QSize(400, 400)).toImage();
    QCOMPARE(size, QSize(400, 400));
    // Layout as drawn: h = w = 375 with the 15 px shift; d = 0.31 * 375; extents 0.3 and 0.5.
    const double d = 375 * 0.31;
    // The sideways extent decides: 258.75 / 0.5 = 517.5 pixels per metre against 862.5 lengthwise.
    const double k = std::min((375 - d) / 0.3, (375 - d) / 0.5);
    const double cx = 375 / 2.0 + 15 + 5;
    const double cy = 375 / 2.0 + 5;
    // Pairs of x (forward) and y (right) in metres, in motor order. Motor 0 at (0.15, 0.25) has
    // its centre at about (337, 115) in the image.
    const double positions[4][2] = {{0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}, {-0.15, 0.25}};
    for (int i = 0; i < 4; ++i) {
        // Above the number, inside the disc: green for direction 1 (KM > 0 reads true: direction 2, blue).
        const QPoint p(int(k * positions[i][1] + cx), int(cy - k * positions[i][0] - d / 2 + 10));
        const QColor colour = image.pixelColor(p);
        QVERIFY2(colour.alpha() > 150, qPrintable(QString("motor %1 at %2,%3").arg(i).arg(p.x()).arg(p.y())));
        // Even motors have direction 2 and must be blue, odd ones direction 1 and green. Only the
        // two channels are compared, so the exact shade may change.
        QVERIFY2(i % 2 ? colour.green() > colour.blue() : colour.blue() > colour.green(), qPrintable(colour.name()));
    }
    // The centre of the body is about 151 px from each motor's centre and the discs have a radius
    // of 58 px, so none of them covers the triangle here.
    const QColor heading = image.pixelColor(int(cx), int(cy));
    QVERIFY2(heading.red() > heading.green() + 100, qPrintable(heading.name())); // the red heading triangle
}

void ActuatorsTest::conditions_data()
{
    // An empty "warning" means that the row announces none.
    QTest::addColumn<QString>("condition");
    QTest::addColumn<int>("trigMode");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("warning");
    QTest::newRow("== at 0") << "TRIG_MODE==0" << 0 << true << "";
    QTest::newRow("== at 1") << "TRIG_MODE==0" << 1 << false << "";
    QTest::newRow("!= at 0") << "TRIG_MODE!=0" << 0 << false << "";
    QTest::newRow("!= at 1") << "TRIG_MODE!=0" << 1 << true << "";
    // The minus sign belongs to the number and ">=" must be read as one operator. The next row
    // tests the strict form at the same boundary.
    QTest::newRow(">= -5") << "TRIG_MODE>=-5" << -5 << true << "";
    QTest::newRow("> -5 at -5") << "TRIG_MODE>-5" << -5 << false << "";
    QTest::newRow("<= at 1") << "TRIG_MODE<=1" << 1 << true << "";
    QTest::newRow("< at 1") << "TRIG_MODE<1" << 1 << false << "";
    QTest::newRow("true") << "true" << 0 << true << "";
    QTest::newRow("false") << "false" << 0 << false << "";
    // No condition at all counts as fulfilled, so an entry without one is shown.
    QTest::newRow("empty") << "" << 0 << true << "";
    // An unknown operator also leaves the condition fulfilled, but with a warning. The double
    // space is the text's own followed by the one QDebug adds, and the quotes come from printing a
    // QString.
    QTest::newRow("single equals") << "TRIG_MODE=3" << 0 << true << "Unknown condition operation:  \"=\"";
    QTest::newRow("reversed") << "TRIG_MODE=<3" << 0 << true << "Unknown condition operation:  \"=<\"";
    // TRIG_MODE is 0 here, so a comparison with 1 or 1.5 would be false. The true result shows
    // that the condition is dropped as a whole.
    QTest::newRow("not an integer") << "TRIG_MODE==1.5" << 0 << true << "";
    // Conditions compare integers only. A float parameter makes the result false, just like a
    // parameter the vehicle does not have, whatever the operator.
    QTest::newRow("float parameter") << "MOT_SLEW_MAX==0" << 0 << false << "";
    QTest::newRow("missing parameter") << "NO_SUCH_PARAM==0" << 0 << false << "";
}

void ActuatorsTest::conditions()
{
    QFETCH(QString, condition);
    QFETCH(int, trigMode);
    QFETCH(bool, expected);
    QFETCH(QString, warning);
    // Set before the condition is built and evaluated, so that evaluate() sees the row's value.
    _setParam("TRIG_MODE", trigMode);
    if (!warning.isEmpty()) {
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    }
    const ParamCondition parsed(condition, _vehicle->parameterManager());
    QCOMPARE(parsed.evaluate(), expected);
    if (condition.contains(QLatin1String(">=-5"))) {
        // Checks the parsed number itself, since the comparison alone could also hold with a wrong
        // one.
        QCOMPARE(parsed.value(), -5);
    }
    _setParam("TRIG_MODE", 0);
}

void ActuatorsTest::rotorCount_data()
{
    // "count" is what the parameter is set to and "channels" what the mixer makes of it, which
    // lies between 0 and 8.
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("channels");
    QTest::newRow("none") << 0 << 0;
    QTest::newRow("two") << 2 << 2;
    QTest::newRow("eight") << 8 << 8;
    // The motor type has eight functions: a count beyond them is capped, so no count hangs the page.
    QTest::newRow("2^31 - 1") << 2147483647 << 8;
    QTest::newRow("negative") << -3 << 0;
}

void ActuatorsTest::rotorCount()
{
    QFETCH(int, count);
    QFETCH(int, channels);
    // The spy is on the mixer object, which stays the same while its groups are replaced.
    QSignalSpy rebuilt(_actuators->mixer(), &Mixer::Mixers::groupsChanged);
    _setParam("CA_MC_R_COUNT", count);
    QVERIFY(rebuilt.count() >= 1);
    // Fetched anew after the change, and again after the reset below, because a pointer taken
    // earlier may belong to a group that no longer exists.
    auto *motors = _actuators->mixer()->groups()->value<Mixer::MixerConfigGroup *>(0);
    QCOMPARE(motors->channels()->count(), channels);
    // Back to the four rotors that the other tests assume.
    _setParam("CA_MC_R_COUNT", 4);
    QCOMPARE(_actuators->mixer()->groups()->value<Mixer::MixerConfigGroup *>(0)->channels()->count(), 4);
}

void ActuatorsTest::fixedGeometry()
{
    // CA_AIRFRAME 5: three motors and four servos of fixed positions, labelled by their prefixes.
    _setParam("CA_AIRFRAME", 5);
    // The airframe parameter selects which mixer option applies, and the groups are exchanged
    // within the write.
    QCOMPARE(_actuators->mixer()->groups()->count(), 2);
    QVERIFY(!_actuators->isMultirotor());
    // A label is the item's prefix with the function's name in brackets, while labelForFunction()
    // below gives the prefix alone when it is unique.
    QCOMPARE(_channel(*_actuators, 0, 0)->label(), QStringLiteral("Front Left Motor (Motor 1)"));
    QCOMPARE(_channel(*_actuators, 1, 3)->label(), QStringLiteral("Right Elevon (Servo 4)"));
    // The servo functions begin at 201, so the fourth servo has 201 + 3 = 204.
    QCOMPARE(_channel(*_actuators, 1, 3)->outputFunction(), 204);
    QCOMPARE(_actuators->mixer()->labelForFunction(201), QStringLiteral("Front Left Tilt"));
    Mixer::ChannelConfigInstance *x = _channel(*_actuators, 0, 2)->cellOf(Mixer::Function::PositionX);
    // A fixed position still has a fact, so the page can show it like any other cell, but a
    // read-only one: there is no parameter behind it to edit.
    QVERIFY(x && x->fact() && x->fact()->readOnly());
    QCOMPARE(x->fact()->rawValue().toFloat(), -0.75f);
    QCOMPARE(_channel(*_actuators, 0, 1)->cellOf(Mixer::Function::PositionY)->fact()->rawValue().toFloat(), 0.3f);
    // Motors 4 to 8 and the servos lie in no required group now: the MAIN outputs' motors 1 to 4 still count.
    _setParam("CA_AIRFRAME", 7);
    // No option applies to airframe 7. The mixer is then empty, title included, and that is not an
    // error.
    QCOMPARE(_actuators->mixer()->groups()->count(), 0);
    QCOMPARE(_actuators->mixer()->title(), QString());
    // The multirotor comes back complete from the parameter alone, without the document being
    // loaded again.
    _setParam("CA_AIRFRAME", 1);
    QCOMPARE(_actuators->mixer()->groups()->count(), 1);
}

void ActuatorsTest::groupsNumberOn()
{
    // Groups of four and two motors number their actuators 0-3 and 4-5 and their functions on from motor 1; a
    // prefix with "${i}" counts from 1.
    std::unique_ptr<Actuators> model = _model(ActuatorsSim::documentFile("mixer-rules.json"));
    // This also guards the calls below, which use the channel pointers without a null check.
    QVERIFY(model->initialized());
    QCOMPARE(model->mixer()->title(), QStringLiteral("Two rotor groups"));
    QCOMPARE(model->mixer()->groups()->count(), 3);
    QCOMPARE(_channel(*model, 0, 0)->label(), QStringLiteral("Rotor 1 (Motor 1)"));
    QCOMPARE(_channel(*model, 0, 3)->outputFunction(), 104);
    // The first group uses functions 101 to 104, so the second goes on at 105 and its second
    // channel is motor 6.
    QCOMPARE(_channel(*model, 1, 0)->outputFunction(), 105);
    QCOMPARE(_channel(*model, 1, 1)->label(), QStringLiteral("Motor 6"));
    QCOMPARE(_channel(*model, 2, 1)->label(), QStringLiteral("Right surface (Servo 2)"));
    ActuatorGeometry geometry;
    QVERIFY(_channel(*model, 1, 1)
                ->fillGeometry(model->mixer()->actuatorTypes(),
                               model->mixer()->groups()->value<Mixer::MixerConfigGroup *>(1)->group(), geometry));
    // The index counts over both groups from 0: four motors before it and one in its own group
    // make 5. With the label offset of 1 the image shows 6.
    QCOMPARE(geometry.index, 5);
    QCOMPARE(geometry.labelIndexOffset, 1);
    QCOMPARE(geometry.y, 0.3f);
    // The third group holds servo surfaces, which have no place in the image. fillGeometry()
    // returns false for them, and the caller must then leave the geometry unused.
    QVERIFY(!_channel(*model, 2, 0)
                 ->fillGeometry(model->mixer()->actuatorTypes(),
                                model->mixer()->groups()->value<Mixer::MixerConfigGroup *>(2)->group(), geometry));
    // Four and two motors. The number comes from the shared provider, so this model has replaced
    // the vehicle's motors there.
    QCOMPARE(GeometryImage::VehicleGeometryImageProvider::instance()->motorCount(), 6);
    // Removed first, so that the vehicle's model is the last to fill the image.
    model.reset();
    _actuators->parametersChanged(); // the image is the vehicle's again
}

void ActuatorsTest::axisPreset()
{
    std::unique_ptr<Actuators> model = _model(ActuatorsSim::documentFile("mixer-rules.json"));
    // The first rotor group, whose axis parameters are the ones replaced by a choice of presets.
    auto *group = model->mixer()->groups()->value<Mixer::MixerConfigGroup *>(0);
    // The virtual "Axis" column stands where the axis x column was.
    QStringList columns;
    for (int i = 0; i < group->channelConfigs()->count(); ++i) {
        columns << group->channelConfigs()->value<Mixer::ChannelConfig *>(i)->label();
    }
    QCOMPARE(columns, (QStringList{"Position X", "Position Y", "Position Z", "Axis", "Axis X", "Axis Y", "Axis Z"}));
    Mixer::MixerChannel *channel = _channel(*model, 0, 0);
    // Taken by its position, 3 in the column list above, because the virtual column stands for no
    // single mixer function.
    auto *axis = channel->configInstances()->value<Mixer::ChannelConfigInstance *>(3);
    Mixer::ChannelConfigInstance *x = channel->cellOf(Mixer::Function::AxisX);
    Mixer::ChannelConfigInstance *z = channel->cellOf(Mixer::Function::AxisZ);
    QVERIFY(axis->fact());
    QCOMPARE(axis->fact()->enumStringValue(), QStringLiteral("Upwards"));
    // While a preset describes the axis, the separate components stay hidden and only the choice
    // is shown.
    QVERIFY(!x->visible() && !z->visible());
    QVERIFY(axis->visible());

    // An x of 0.5 fits no preset, so the choice falls back to "Custom" and the components appear
    // for editing.
    x->fact()->setRawValue(0.5);
    QCOMPARE(axis->fact()->enumStringValue(), QStringLiteral("Custom"));
    QVERIFY(x->visible() && z->visible());

    axis->fact()->setRawValue(3); // Forwards
    // Choosing a preset writes all it covers: x becomes 1 and z, which another preset had set,
    // returns to 0.
    QCOMPARE(x->fact()->rawValue().toFloat(), 1.f);
    QCOMPARE(z->fact()->rawValue().toFloat(), 0.f);
    QVERIFY(!x->visible());
    axis->fact()->setRawValue(1);
    // The same in the other direction, so the x left over from the earlier choice must be cleared
    // again.
    QCOMPARE(z->fact()->rawValue().toFloat(), -1.f);
    QCOMPARE(x->fact()->rawValue().toFloat(), 0.f);
}

void ActuatorsTest::ruleDefaultOnlyOnChange()
{
    // Both values are in place before the model is built, so anything that construction writes
    // would show in the trim.
    _setParam("CA_SV_CS0_TYPE", 1);
    _setParam("CA_SV_CS0_TRIM", 0.1);
    std::unique_ptr<Actuators> model = _model(ActuatorsSim::documentFile("mixer-rules.json"));
    // The third group holds the control surfaces. In its first channel, cell 0 is the type and
    // cell 1 the trim that the rule acts on.
    Mixer::MixerChannel *surface = _channel(*model, 2, 0);
    Fact *type = surface->configInstances()->value<Mixer::ChannelConfigInstance *>(0)->fact();
    auto *trim = surface->configInstances()->value<Mixer::ChannelConfigInstance *>(1);
    QCOMPARE(type->name(), QStringLiteral("CA_SV_CS0_TYPE"));
    // Building the channel writes nothing: the default of type 1 is not applied.
    QCOMPARE(trim->fact()->rawValue().toFloat(), 0.1f);
    // Two surfaces of type 1 would both be called "1", so the function's name is added to tell
    // them apart. Once the type below changes, "2" is unique and stands alone.
    QCOMPARE(model->mixer()->labelForFunction(201), QStringLiteral("1 (Servo 1)")); // both surfaces of type 1
    // Clamping applies at every change.
    trim->fact()->setRawValue(0.9);
    // The rule for type 1 allows at most 0.5, so 0.9 is cut down as it is written.
    QCOMPARE(trim->fact()->rawValue().toFloat(), 0.5f);
    // A new type applies its default and hides the trim.
    QSignalSpy hidden(trim, &Mixer::ChannelConfigInstance::visibleChanged);
    type->setRawValue(2);
    QCOMPARE(trim->fact()->rawValue().toFloat(), -0.3f);
    QVERIFY(!trim->visible());
    QVERIFY(hidden.count() >= 1);
    QCOMPARE(model->mixer()->labelForFunction(201), QStringLiteral("2"));
    // The same type again: the default is not applied to the user's own value.
    trim->fact()->setRawValue(0.05);
    // Only a change of the type brings in the default of -0.3. An edit of the trim under an
    // unchanged type keeps the user's number.
    QCOMPARE(trim->fact()->rawValue().toFloat(), 0.05f);
    // The model is still alive and its rule reacts to the type. The trim must therefore be written
    // second, or the default for type 1 could replace it.
    _setParam("CA_SV_CS0_TYPE", 1);
    _setParam("CA_SV_CS0_TRIM", 0.1);
}

void ActuatorsTest::missingSection()
{
    // The pattern is anchored at the start only, because the rest of the message depends on the
    // document.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Missing json section:"));
    std::unique_ptr<Actuators> model = _model(ActuatorsSim::documentFile("missing-outputs.json"));
    // One missing section makes the whole document unusable, and the page is then not offered at
    // all.
    QVERIFY(!model->initialized());
    QVERIFY(!model->actuatorPageEnabled());
    // All three sections present but empty: read, with no groups, and the page shown (no "show-ui-if").
    std::unique_ptr<Actuators> empty = _model(ActuatorsSim::documentFile("empty-sections.json"));
    QVERIFY(empty->initialized());
    QVERIFY(empty->actuatorPageEnabled());
    // Empty sections differ from missing ones: the model counts as initialised and simply has
    // nothing to list.
    QCOMPARE(empty->actuatorOutputs()->count(), 0);
    QCOMPARE(empty->mixer()->groups()->count(), 0);
    // Lets the vehicle's own model fill the shared image again after the two foreign ones.
    _actuators->parametersChanged();
}

void ActuatorsTest::badDocuments()
{
    const QByteArray seed = ActuatorsSim::readFile(ActuatorsSim::exampleFile());
    // An empty seed would leave nothing to mutate, and the run would pass without testing the
    // reader.
    QVERIFY(!seed.isEmpty());
    ZvtTest::BadInputRunner runner(QStringLiteral("actuators"), 2000);
    const QString failure = runner.runFileMutations(QStringLiteral("actuators.json"), seed, 150, 60,
                                                    [&](const QString &path, bool &accepted) {
                                                        // Each mutated document gets a model of its own,
                                                        // destroyed at the end of the callback, so building
                                                        // and tearing down are both exercised.
                                                        std::unique_ptr<Actuators> model = _model(path);
                                                        // Reading and refusing a damaged document are both
                                                        // acceptable outcomes. The runner is only told which
                                                        // one it was, and the empty string reports no
                                                        // failure.
                                                        accepted = model->initialized();
                                                        return QString();
                                                    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    _actuators->parametersChanged();
}

void ActuatorsTest::pageList_data()
{
    QTest::addColumn<int>("ctrlAlloc");
    QTest::addColumn<bool>("hil");
    QTest::addColumn<QStringList>("pages");
    // SYS_CTRL_ALLOC decides whether "Actuators" or "Motors" stands in the sixth place. The other
    // pages are the same in both rows.
    QTest::newRow("actuators") << 1 << false
                               << QStringList{"Airframe",  "Sensors", "Radio",      "Flight Modes",   "Power",
                                              "Actuators", "Safety",  "PID Tuning", "Flight Behavior"};
    QTest::newRow("motors") << 0 << false << QStringList{"Airframe", "Sensors", "Radio",      "Flight Modes",   "Power",
                                                         "Motors",   "Safety",  "PID Tuning", "Flight Behavior"};
    // In hardware-in-the-loop mode "Sensors" is left out, which makes eight pages instead of nine.
    QTest::newRow("HIL") << 1 << true << QStringList{"Airframe",  "Radio",  "Flight Modes", "Power",
                                                     "Actuators", "Safety", "PID Tuning",   "Flight Behavior"};
}

void ActuatorsTest::pageList()
{
    QFETCH(int, ctrlAlloc);
    QFETCH(bool, hil);
    QFETCH(QStringList, pages);
    _setParam("SYS_CTRL_ALLOC", ctrlAlloc);
    if (hil) {
        // 32 is MAVLink's hardware-in-the-loop flag. It is not among the bits of 81 (64 + 16 + 1),
        // so the mode becomes 113 and the rest stays as it was.
        QVERIFY(_sim->setState({{"baseMode", 81 | 32}}));
        // The mode travels over the link, so unlike a local parameter write it has to be waited
        // for.
        QVERIFY(QTest::qWaitFor([this] { return _vehicle->baseMode() & 32; }, ZvtTest::scaledMs(5000)));
    }
    // A fresh plugin for each row, so that its list is made under the parameter and mode just set.
    PX4AutoPilotPlugin plugin(_vehicle, nullptr);
    QCOMPARE(ActuatorsSim::pageNames(&plugin), pages);
    // The actuator page's completeness follows the model without a trigger parameter.
    if (VehicleComponent *actuators = ActuatorsSim::page(&plugin, "Actuators")) {
        // This block is skipped for the row with "Motors", where no page of that name is found.
        QVERIFY(actuators->setupComplete());
        QVERIFY(actuators->requiresSetup());
        QVERIFY(!actuators->allowSetupWhileArmed());
        QSignalSpy complete(actuators, &VehicleComponent::setupCompleteChanged);
        // Motor 2 loses its output, so a required function is unset and the page becomes
        // incomplete, with a signal, while the same page object stays in use.
        _setParam("PWM_MAIN_FUNC2", 0);
        QVERIFY(!actuators->setupComplete());
        QVERIFY(complete.count() >= 1);
        _setParam("PWM_MAIN_FUNC2", 102);
    }
    VehicleComponent *safety = ActuatorsSim::page(&plugin, "Safety");
    QVERIFY(safety->allowSetupWhileFlying());
    QCOMPARE(safety->summaryQmlSource().toString(),
             QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/SafetyComponentSummary.qml"));
    QCOMPARE(ActuatorsSim::page(&plugin, "PID Tuning")->setupSource().toString(),
             QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4TuningComponentCopter.qml"));
    QCOMPARE(ActuatorsSim::page(&plugin, "Flight Behavior")->setupSource().toString(),
             QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4FlightBehaviorCopter.qml"));
    if (hil) {
        // Back to the normal mode, and waited for, so that the next test does not start with the
        // flag still set.
        QVERIFY(_sim->setState({{"baseMode", 81}}));
        QVERIFY(QTest::qWaitFor([this] { return !(_vehicle->baseMode() & 32); }, ZvtTest::scaledMs(5000)));
    }
    _setParam("SYS_CTRL_ALLOC", 1);
    // However many actuator pages are made, the image provider goes to the engine once.
    QCOMPARE(_hooks.providerRegistrations, 1);
}

void ActuatorsTest::prerequisites_data()
{
    // Zero for "autostart" means that no airframe has been chosen, and any other number, such as
    // 4001, that one has.
    QTest::addColumn<int>("autostart");
    QTest::addColumn<int>("rcInMode");
    QTest::addColumn<QStringList>("prerequisites"); // of the pages in list order
    // The nine answers follow the page order Airframe, Sensors, Radio, Flight Modes, Power,
    // Actuators, Safety, PID Tuning, Flight Behavior. An empty string means that nothing has to be
    // set up first.
    QTest::newRow("airframe set") << 4001 << 0 << QStringList{"", "", "", "", "", "", "", "", ""};
    QTest::newRow("no airframe") << 0 << 0 << QStringList{"", "Airframe", "Airframe", "Airframe", "Airframe",
                                                          "", "Airframe", "Airframe", ""};
    // Without RC input, Radio and Flight Modes no longer wait for the airframe. The other pages
    // answer as in the row above.
    QTest::newRow("no airframe, no RC input")
        << 0 << 1 << QStringList{"", "Airframe", "", "", "Airframe", "", "Airframe", "Airframe", ""};
}

void ActuatorsTest::prerequisites()
{
    QFETCH(int, autostart);
    QFETCH(int, rcInMode);
    QFETCH(QStringList, prerequisites);
    _setParam("SYS_AUTOSTART", autostart);
    _setParam("COM_RC_IN_MODE", rcInMode);
    // The vehicle's own plugin serves all rows, so the prerequisites have to be worked out from
    // the parameters at each call and not remembered from the first.
    auto *plugin = qobject_cast<AutoPilotPlugin *>(_vehicle->autopilotPlugin());
    QStringList answers;
    for (const QVariant &entry : plugin->vehicleComponents()) {
        answers << plugin->prerequisiteSetup(entry.value<VehicleComponent *>());
    }
    QCOMPARE(answers, prerequisites);
    // The later tests need a vehicle with its airframe chosen.
    _setParam("SYS_AUTOSTART", 4001);
    _setParam("COM_RC_IN_MODE", 0);
}

void ActuatorsTest::fixedWingAndHitl()
{
    // A second vehicle: a plane in a hardware-in-the-loop simulation whose document lacks its outputs section.
    auto *app = static_cast<ZvtTestApplication *>(qApp);
    ZvtSimVehicle *plane = new ZvtSimVehicle;
    ActuatorsSim::MetadataTree tree;
    SharedLinkConfigurationPtr config;
    // Announced before connecting, because the model is built and the warning printed while the
    // vehicle connects.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Missing json section:"));
    // System id 2 keeps the plane apart from the first vehicle on MAVLink, and type 1 is a fixed
    // wing. SYS_HITL is set from the start so that the warning checked below can appear.
    Vehicle *vehicle = ActuatorsSim::connect(
        *plane, tree, config, ActuatorsSim::readFile(ActuatorsSim::documentFile("missing-outputs.json")),
        ActuatorsSim::vehicleParams({{"SYS_HITL", 1}}), {"--sysid", "2", "--type", "1"}, 2);
    QVERIFY(vehicle);
    auto *plugin = qobject_cast<AutoPilotPlugin *>(vehicle->autopilotPlugin());
    // The model is not initialised, so "Motors" takes the place of "Actuators". "Sensors" stays,
    // although SYS_HITL is 1: this list differs from the row with the mode flag.
    QCOMPARE(ActuatorsSim::pageNames(plugin), (QStringList{"Airframe", "Sensors", "Radio", "Flight Modes", "Power",
                                                           "Motors", "Safety", "PID Tuning", "Flight Behavior"}));
    QCOMPARE(ActuatorsSim::page(plugin, "PID Tuning")->setupSource().toString(),
             QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/PX4/PX4TuningComponentPlane.qml"));
    // The page is listed for a plane too, but has no setup view there.
    QVERIFY(ActuatorsSim::page(plugin, "Flight Behavior")->setupSource().isEmpty());
    QVERIFY(app->appMessageTexts().contains(
        QStringLiteral("Warning: Hardware In The Loop (HITL) simulation is enabled for this vehicle.")));
    // The model object exists even though its document was refused, so code that gets one must
    // still ask initialized().
    QVERIFY(!qobject_cast<Actuators *>(vehicle->actuators())->initialized());
    // The second vehicle does not hand the image provider over again, as one registration serves
    // them all.
    QCOMPARE(_hooks.providerRegistrations, 1);
    // Closed here, while the local metadata tree and link configuration that it was connected with
    // still exist.
    QVERIFY(VehicleTest::closeSimVehicle(config, plane, 2));
}

ZVT_VEHICLE_TEST_MAIN(ActuatorsTest)
#include "ActuatorsTest.moc"
