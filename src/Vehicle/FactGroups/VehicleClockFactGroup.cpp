#include "VehicleClockFactGroup.h"

#include "Fact.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDateTime>

namespace {

constexpr int kClockUpdateRateMsecs = 1000;

} // namespace

VehicleClockFactGroup::VehicleClockFactGroup(QObject *parent)
    : FactGroup(kClockUpdateRateMsecs, QStringLiteral(":/json/Vehicle/ClockFact.json"), parent, false)
{
    _currentTimeFact = _addFactFromMetaData(QStringLiteral("currentTime"));
    _currentUTCTimeFact = _addFactFromMetaData(QStringLiteral("currentUTCTime"));
    _currentDateFact = _addFactFromMetaData(QStringLiteral("currentDate"));

    _currentTimeFact->setRawValue(QString());
}

void VehicleClockFactGroup::_updateAllValues()
{
    const QDateTime now = QDateTime::currentDateTime();
    _currentTimeFact->setRawValue(now.time().toString(Qt::TextDate));
    _currentUTCTimeFact->setRawValue(now.toUTC().time().toString(Qt::TextDate));
    const QLocale locale = ZvtVehicleHooks::instance()->currentLanguage();
    _currentDateFact->setRawValue(locale.toString(now, locale.dateFormat(QLocale::ShortFormat)));
    setTelemetryAvailable(true);

    FactGroup::_updateAllValues();
}
