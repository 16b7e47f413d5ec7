#pragma once

#include "AutoPilotPlugin.h"

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariant>

class QQmlContext;
class QQuickItem;
class Vehicle;

// One set-up page of a vehicle: its name, icon, QML page and summary, and whether it is set up, asked again
// whenever one of its trigger parameters changes.
class VehicleComponent : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool requiresSetup READ requiresSetup CONSTANT)
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)
    Q_PROPERTY(QString iconResource READ iconResource CONSTANT)
    Q_PROPERTY(QUrl setupSource READ setupSource NOTIFY setupSourceChanged)
    Q_PROPERTY(QUrl summaryQmlSource READ summaryQmlSource CONSTANT)
    Q_PROPERTY(bool allowSetupWhileArmed READ allowSetupWhileArmed CONSTANT)
    Q_PROPERTY(bool allowSetupWhileFlying READ allowSetupWhileFlying CONSTANT)
    Q_PROPERTY(AutoPilotPlugin::KnownVehicleComponent KnownVehicleComponent READ KnownVehicleComponent CONSTANT)

public:
    /// The component id that addresses the vehicle's default component in parameter look-ups.
    static constexpr int kDefaultComponentId = -1;

    /// What a page tells of itself: its texts, icon and QML sources.
    struct Page
    {
        QString name;
        QString description;
        QString iconResource;
        QUrl setupSource;
        QUrl summaryQmlSource;
        bool requiresSetup = false;
    };

    VehicleComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot,
                     AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent, QObject *parent = nullptr);
    VehicleComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot,
                     AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent, const Page &page,
                     QObject *parent = nullptr);
    ~VehicleComponent() override;

    virtual QString name() const { return _page.name; }
    virtual QString description() const { return _page.description; }
    virtual QString iconResource() const { return _page.iconResource; }
    virtual bool requiresSetup() const { return _page.requiresSetup; }
    virtual bool setupComplete() const = 0;
    /// The set-up page; empty when the page does not exist for this vehicle.
    virtual QUrl setupSource() const { return _page.setupSource; }
    virtual QUrl summaryQmlSource() const { return _page.summaryQmlSource; }
    virtual bool allowSetupWhileArmed() const { return false; }
    virtual bool allowSetupWhileFlying() const { return false; }
    /// A summary button item for this page under parent, made in context.
    virtual void addSummaryButton(QQmlContext *context, QQuickItem *parent);
    /// The parameters whose changes can change setupComplete.
    virtual QStringList triggerParameterNames() const = 0;
    /// Connects the trigger parameters the vehicle has; the others are skipped.
    virtual void connectTriggerParameters();

    AutoPilotPlugin::KnownVehicleComponent KnownVehicleComponent() const { return _knownVehicleComponent; }

signals:
    void setupCompleteChanged();
    void setupSourceChanged();

protected slots:
    void _triggerUpdated(const QVariant &value);

protected:
    /// Whether the vehicle has the parameter on its default component.
    bool _parameterExists(const QString &name) const;
    /// The parameter's raw value; invalid when the vehicle lacks it (no missing-parameter report).
    QVariant _parameterValue(const QString &name) const;

    Vehicle *_vehicle = nullptr;
    AutoPilotPlugin *_autopilot = nullptr;

private:
    const AutoPilotPlugin::KnownVehicleComponent _knownVehicleComponent;
    const Page _page;
};
