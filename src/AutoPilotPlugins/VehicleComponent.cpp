/*
 * Keeps the fixed data of one set-up page and turns parameter changes into setupCompleteChanged.
 * connectTriggerParameters() ties the value signals of the trigger parameters to
 * _triggerUpdated(), which passes no value on, so listeners read setupComplete again. Because it
 * calls the pure virtual triggerParameterNames(), it has to run once the derived object is
 * constructed, not from a constructor here.
 */
#include "VehicleComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>

ZVT_LOGGING_CATEGORY(VehicleComponentLog, "zvt.autopilotplugin.vehiclecomponent")

VehicleComponent::VehicleComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                   AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent, QObject *parent)
    : VehicleComponent(vehicle, autopilot, knownVehicleComponent, Page(), parent)
{
}

VehicleComponent::VehicleComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                   AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent, const Page &page,
                                   QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _autopilot(autopilot)
    , _knownVehicleComponent(knownVehicleComponent)
    , _page(page)
{
    // Null arguments are only reported; the object is still built, which is why later methods test
    // _vehicle again.
    if (!vehicle || !autopilot) {
        qCWarning(VehicleComponentLog) << "Internal error";
    }
}

VehicleComponent::~VehicleComponent() = default;

void VehicleComponent::addSummaryButton(QQmlContext *context, QQuickItem *parent)
{
    if (!context) {
        qCWarning(VehicleComponentLog) << "Internal error";
        return;
    }
    const QUrl url = QUrl::fromUserInput(QStringLiteral("qrc:/qml/VehicleComponentSummaryButton.qml"), QString());
    auto *component = new QQmlComponent(context->engine(), url, this);
    if (component->status() == QQmlComponent::Error) {
        qCWarning(VehicleComponentLog) << url << component->errors();
        return;
    }
    QObject *object = component->create(context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(VehicleComponentLog) << "Internal error";
        // Covers both a failed create(), where deleting null does nothing, and a root object that
        // is not a QQuickItem.
        delete object;
        return;
    }
    item->setParentItem(parent);
    // Set after create() has returned, so the button's bindings are first evaluated without this
    // value.
    item->setProperty("vehicleComponent", QVariant::fromValue(this));
}

void VehicleComponent::connectTriggerParameters()
{
    if (!_vehicle) {
        return;
    }
    for (const QString &name : triggerParameterNames()) {
        if (_parameterExists(name)) {
            Fact *fact = _vehicle->parameterManager()->getParameter(kDefaultComponentId, name);
            (void)connect(fact, &Fact::valueChanged, this, &VehicleComponent::_triggerUpdated);
        }
    }
}

bool VehicleComponent::_parameterExists(const QString &name) const
{
    // Callers dereference the parameter manager without a test of their own once this has returned
    // true.
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(kDefaultComponentId, name);
}

QVariant VehicleComponent::_parameterValue(const QString &name) const
{
    if (!_parameterExists(name)) {
        // An invalid QVariant converts to 0 or false, so a caller that must tell a missing
        // parameter from a zero one tests isValid().
        return QVariant();
    }
    const Fact *fact = _vehicle->parameterManager()->getParameter(kDefaultComponentId, name);
    return fact ? fact->rawValue() : QVariant();
}

void VehicleComponent::_triggerUpdated(const QVariant & /*value*/)
{
    emit setupCompleteChanged();
}
