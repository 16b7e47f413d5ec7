#include "VehicleComponent.h"

#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>

ZVT_LOGGING_CATEGORY(VehicleComponentLog, "zvt.autopilotplugin.vehiclecomponent")

namespace {

constexpr int kDefaultComponentId = -1;

} // namespace

VehicleComponent::VehicleComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot,
                                   AutoPilotPlugin::KnownVehicleComponent knownVehicleComponent, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
    , _autopilot(autopilot)
    , _knownVehicleComponent(knownVehicleComponent)
{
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
        delete object;
        return;
    }
    item->setParentItem(parent);
    item->setProperty("vehicleComponent", QVariant::fromValue(this));
}

void VehicleComponent::connectTriggerParameters()
{
    if (!_vehicle) {
        return;
    }
    ParameterManager *parameters = _vehicle->parameterManager();
    for (const QString &name : triggerParameterNames()) {
        if (parameters && parameters->parameterExists(kDefaultComponentId, name)) {
            Fact *fact = parameters->getParameter(kDefaultComponentId, name);
            (void)connect(fact, &Fact::valueChanged, this, &VehicleComponent::_triggerUpdated);
        }
    }
}

void VehicleComponent::_triggerUpdated(const QVariant & /*value*/)
{
    emit setupCompleteChanged();
}
