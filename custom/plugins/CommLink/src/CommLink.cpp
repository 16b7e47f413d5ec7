/*
 * Holds the open state of three link views for QML and answers questions about the configured
 * links. The view setters share one helper that signals only real changes. The queries keep no
 * state: each call walks the vehicle manager's or the link manager's current list, so results are
 * up to date but cost a full pass.
 */
#include "CommLink.h"

#include "LinkConfiguration.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(CommLinkLog, "gcs.plugins.CommLink")

namespace {

// Takes the flag by reference and the signal as a member pointer, so one body serves all three
// setters. The flag is stored before the signal, and an equal value emits nothing, which stops
// binding loops.
void setFlag(CommLink *plugin, bool &flag, bool value, void (CommLink::*changed)())
{
    if (flag != value) {
        flag = value;
        emit (plugin->*changed)();
    }
}

} // namespace

CommLink::CommLink(QObject *parent)
    : PluginsBase(parent)
{
    logEnabledState(CommLinkLog(), QStringLiteral("CommLink"));
}

void CommLink::setOpenCommLinkView(bool open)
{
    setFlag(this, _openCommLinkView, open, &CommLink::openCommLinkViewChanged);
}

void CommLink::setOpenCreateLinkView(bool open)
{
    setFlag(this, _openCreateLinkView, open, &CommLink::openCreateLinkViewChanged);
}

void CommLink::setOpenCreateSimulatorView(bool open)
{
    setFlag(this, _openCreateSimulatorView, open, &CommLink::openCreateSimulatorViewChanged);
}

int CommLink::getVehicleCountOnLink(LinkInterface *link) const
{
    if (!link) {
        return 0;
    }
    int count = 0;
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); i++) {
        const Vehicle *vehicle = vehicles->value<Vehicle *>(i);
        // A vehicle connected over several links is counted for each link it uses, so counts of
        // different links may overlap.
        if (vehicle && vehicle->vehicleLinkManager() && vehicle->vehicleLinkManager()->containsLink(link)) {
            count++;
        }
    }
    return count;
}

QString CommLink::getDefaultLinkName() const
{
    // Yields one more than the highest number in use and fills no gaps: with "Untitled 1" and
    // "untitled 4" the result is "Untitled 5" in English; with no match it is "Untitled 1".
    const QString word = tr("Untitled");
    int highest = 0;
    for (const SharedLinkConfigurationPtr &config : LinkManager::instance()->linkConfigurations()) {
        if (!config) {
            continue;
        }
        const QStringList parts = config->name().trimmed().split(QLatin1Char(' '));
        // Only a word and a number count; "Untitled 2 b" splits into three parts and is ignored.
        if (parts.size() != 2) {
            continue;
        }
        const QString &first = parts.at(0);
        // The English and Chinese words count beside the current translation, so numbering carries
        // on after a language switch.
        if (first.compare(word, Qt::CaseInsensitive) != 0 && first.compare(QLatin1String("Untitled"), Qt::CaseInsensitive) != 0
            && first.compare(QStringLiteral("未命名"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        bool ok = false;
        const int number = parts.at(1).toInt(&ok, 10);
        // Text that is no number, or too large for an int, leaves ok false and is passed over.
        if (ok && number > highest) {
            highest = number;
        }
    }
    return QStringLiteral("%1 %2").arg(word).arg(highest + 1);
}

int CommLink::getManualLinkCount() const
{
    int count = 0;
    for (const SharedLinkConfigurationPtr &config : LinkManager::instance()->linkConfigurations()) {
        // Dynamic configurations are left out, as are null entries.
        if (config && !config->isDynamic()) {
            count++;
        }
    }
    return count;
}
