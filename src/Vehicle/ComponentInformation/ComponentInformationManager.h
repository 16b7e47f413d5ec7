#pragma once

#include <QtCore/QObject>

class Vehicle;

// Fetches the component metadata of a vehicle. So far no metadata type is built in: a request has nothing to
// do and completes at once.
class ComponentInformationManager : public QObject
{
    Q_OBJECT

public:
    typedef void (*RequestAllCompleteFn)(void *requestAllCompleteFnData);

    ComponentInformationManager(Vehicle *vehicle, QObject *parent = nullptr);
    ~ComponentInformationManager() override;

    /// Requests every kind of component information; calls requestAllComplete with its data when done,
    /// successfully or not.
    void requestAllComponentInformation(RequestAllCompleteFn requestAllComplete, void *requestAllCompleteFnData);

signals:
    void progressUpdate(float progress);

private:
    Vehicle *_vehicle = nullptr;
};
