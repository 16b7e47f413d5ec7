/*
 * Puts the actuator model of a vehicle behind one QObject that QML reads through properties and
 * drives through invokable methods. The mixer, the actuator test and the motor assignment are
 * embedded objects with their own logic; this class hands out pointers to them or forwards their
 * state. The lists of outputs and actions are held by pointer, and the selected output is kept as
 * an index. loadMetadataFile has to supply the document before initFromMetadata can build anything
 * from it, and initialized() tells whether that has happened. Parameter changes enter through
 * parametersChanged, and each changeable property has its own signal for QML.
 */
#pragma once

#include "ActuatorMetadata.h"
#include "ActuatorTesting.h"
#include "Mixer.h"
#include "MotorAssignment.h"
#include "QmlObjectListModel.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QSizeF>
#include <QtCore/QString>

class Fact;
class Vehicle;

namespace ActuatorOutputs {
// A forward declaration is enough for the pointers used here; the meta-object code needs the
// complete type, which Q_MOC_INCLUDE in the class supplies.
class ActuatorOutput;
}

// The actuator configuration of one vehicle, built from the actuators metadata it publishes: output groups and
// their functions, the mixer geometry, the test sliders, the actions and the geometry image, all kept up to date
// as the vehicle's parameters change.
class Actuators : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("ActuatorOutputs.h")
    Q_PROPERTY(QmlObjectListModel *actuatorOutputs READ actuatorOutputs NOTIFY actuatorOutputsChanged)
    Q_PROPERTY(QmlObjectListModel *actuatorActions READ actuatorActions NOTIFY actuatorActionsChanged)
    Q_PROPERTY(bool isMultirotor READ isMultirotor CONSTANT)
    Q_PROPERTY(bool imageRefreshFlag READ imageRefreshFlag NOTIFY imageRefreshFlagChanged)
    Q_PROPERTY(bool hasUnsetRequiredFunctions READ hasUnsetRequiredFunctions NOTIFY hasUnsetRequiredFunctionsChanged)
    Q_PROPERTY(bool motorAssignmentActive READ motorAssignmentActive NOTIFY motorAssignmentActiveChanged)
    Q_PROPERTY(bool motorAssignmentEnabled READ motorAssignmentEnabled NOTIFY motorAssignmentEnabledChanged)
    Q_PROPERTY(QString motorAssignmentMessage READ motorAssignmentMessage NOTIFY motorAssignmentMessageChanged)
    Q_PROPERTY(ActuatorTesting::ActuatorTest *actuatorTest READ actuatorTest CONSTANT)
    Q_PROPERTY(Mixer::Mixers *mixer READ mixer CONSTANT)
    Q_PROPERTY(ActuatorOutputs::ActuatorOutput *selectedActuatorOutput READ selectedActuatorOutput NOTIFY
                   selectedActuatorOutputChanged)

public:
    Actuators(QObject *parent, Vehicle *vehicle);
    ~Actuators() override;

    QmlObjectListModel *actuatorOutputs() { return _actuatorOutputs; }
    QmlObjectListModel *actuatorActions() { return _actuatorActions; }
    // The mixer returns an empty type while none of its options holds, so this is false before a
    // mixer is selected as well as for other types.
    bool isMultirotor() const { return _mixer.selectedMixerType() == QLatin1String("multirotor"); }
    bool imageRefreshFlag() const { return _imageRefreshFlag; }
    bool hasUnsetRequiredFunctions() const { return _hasUnsetRequiredFunctions; }
    bool motorAssignmentActive() const { return _motorAssignment.active(); }
    // This is a stored flag, unlike motorAssignmentActive, which asks the assignment object each
    // time. The two have separate signals and can differ.
    bool motorAssignmentEnabled() const { return _motorAssignmentEnabled; }
    QString motorAssignmentMessage() const { return _motorAssignment.message(); }
    // The test object is a member, so its address stays the same for the life of this object. That
    // is why the property can be CONSTANT, and why a caller must not delete the pointer. The same
    // holds for mixer().
    ActuatorTesting::ActuatorTest *actuatorTest() { return &_actuatorTest; }
    Mixer::Mixers *mixer() { return &_mixer; }
    ActuatorOutputs::ActuatorOutput *selectedActuatorOutput() const;
    MotorAssignment *motorAssignment() { return &_motorAssignment; }

    Q_INVOKABLE void imageClicked(QSizeF displaySize, float x, float y);
    Q_INVOKABLE void selectActuatorOutput(int index);
    Q_INVOKABLE bool initMotorAssignment();
    Q_INVOKABLE void startMotorAssignment();
    Q_INVOKABLE void spinCurrentMotor();
    Q_INVOKABLE void abortMotorAssignment();

    /// Reads the vehicle's actuators metadata file; the document is parsed by initFromMetadata.
    void loadMetadataFile(const QString &fileName);
    /// Builds the model from the document once the parameters are ready (once).
    void initFromMetadata();
    bool initialized() const { return _initialized; }
    /// Initialised and the document's show-UI condition holds.
    bool actuatorPageEnabled() const;
    void watchFact(Fact *fact);
    void setMotorHighlight(bool on);
    // Returns a reference to the member, not a copy: it is valid only while this object lives and
    // shows later changes to the table.
    const OutputFunctions &functions() const { return _functions; }

public slots:
    void parametersChanged();

signals:
    void actuatorOutputsChanged();
    void actuatorActionsChanged();
    void imageRefreshFlagChanged();
    void hasUnsetRequiredFunctionsChanged();
    void motorAssignmentActiveChanged();
    void motorAssignmentEnabledChanged();
    void motorAssignmentMessageChanged();
    void selectedActuatorOutputChanged();

private slots:
    void updateGeometryImage();

private:
    bool parseJson(const QJsonDocument &json);
    void updateFunctionMetadata();
    void updateActuatorActions();
    void _parseOutputs(const QJsonArray &outputs);

    QSet<Fact *> _watchedFacts;
    QJsonDocument _jsonMetadata;
    bool _initialized = false;
    ParamCondition _showUi;
    QmlObjectListModel *_actuatorOutputs = nullptr;
    QmlObjectListModel *_actuatorActions = nullptr;
    ActuatorTesting::ActuatorTest _actuatorTest;
    Mixer::Mixers _mixer;
    // Members are destroyed in reverse order of declaration, so the motor assignment goes first,
    // then the mixer, then the actuator test. Keep this order if one of them comes to refer to
    // another.
    MotorAssignment _motorAssignment;
    bool _motorAssignmentEnabled = false;
    bool _hasUnsetRequiredFunctions = false;
    bool _imageRefreshFlag = false;
    int _selectedActuatorOutput = 0;
    Vehicle *_vehicle = nullptr;
    QMap<int, QString> _usedMixerLabels;
    OutputFunctions _functions;
};
