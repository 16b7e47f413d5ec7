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
    // The texts change once a second: the clocks of all vehicles, ticking together, format them once.
    struct Texts
    {
        qint64 second = -1;
        QLocale locale;
        QString time;
        QString utcTime;
        QString date;
    };
    thread_local Texts texts;
    // The second from the clock alone: the local time is only made when the texts change.
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    const QLocale locale = ZvtVehicleHooks::instance()->currentLanguage();
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != texts.second || locale != texts.locale) {
        const QDateTime now = QDateTime::fromMSecsSinceEpoch(msecs);
        texts.second = second;
        texts.locale = locale;
        texts.time = now.time().toString(Qt::TextDate);
        texts.utcTime = now.toUTC().time().toString(Qt::TextDate);
        texts.date = locale.toString(now, locale.dateFormat(QLocale::ShortFormat));
    }
    _currentTimeFact->setRawValue(texts.time);
    _currentUTCTimeFact->setRawValue(texts.utcTime);
    _currentDateFact->setRawValue(texts.date);
    setTelemetryAvailable(true);

    FactGroup::_updateAllValues();
}
