#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

class Fact;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// The parameter store of one vehicle, keyed by component id and name. So far no parameters are downloaded: a
// refresh reports the parameters ready at once, with every parameter missing, so that a vehicle's connection
// goes on.
class ParameterManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool parametersReady READ parametersReady NOTIFY parametersReadyChanged)
    Q_PROPERTY(bool missingParameters READ missingParameters NOTIFY missingParametersChanged)
    Q_PROPERTY(double loadProgress READ loadProgress NOTIFY loadProgressChanged)

public:
    /// parent is the vehicle, which owns the store.
    ParameterManager(Vehicle *vehicle, QObject *parent);
    ~ParameterManager() override;

    bool parametersReady() const { return _parametersReady; }
    bool missingParameters() const { return _missingParameters; }
    double loadProgress() const { return _loadProgress; }

    /// Loads all parameters of one component, 0 meaning every component.
    void refreshAllParameters(uint8_t componentId = 0);
    /// Component -1 stands for the vehicle's default component.
    bool parameterExists(int componentId, const QString &name) const;
    /// The parameter's fact; for a missing one a warning and a placeholder fact (test parameterExists first).
    Fact *getParameter(int componentId, const QString &name);
    QStringList parameterNames(int componentId) const;
    /// Every message the vehicle accepts from its system.
    void mavlinkMessageReceived(const mavlink_message_t &message);

signals:
    void parametersReadyChanged(bool parametersReady);
    void missingParametersChanged(bool missingParameters);
    void loadProgressChanged(float progress);

private:
    void _setLoadComplete();

    Vehicle *_vehicle = nullptr;
    bool _parametersReady = false;
    bool _missingParameters = false;
    double _loadProgress = 0;
    QMap<int, QMap<QString, Fact *>> _factMap;
    Fact *_defaultFact = nullptr;
};
