/*
 * Translates between the radio page's properties and four vehicle parameters, which remain the
 * only store: getters read the parameter afresh and setters write it. Parameter changes come back
 * through the private-style slots, which emit the property signals, so a setter emits nothing
 * itself. The access to a parameter goes through _fact(), which reports a missing one and returns
 * null. The address is the one property spread over two parameters.
 */
#include "SyslinkComponentController.h"

#include "Fact.h"
#include "FactWord.h"

namespace {

const QString kChannel = QStringLiteral("SLNK_RADIO_CHAN");
const QString kRate = QStringLiteral("SLNK_RADIO_RATE");
const QString kAddress1 = QStringLiteral("SLNK_RADIO_ADDR1");
const QString kAddress2 = QStringLiteral("SLNK_RADIO_ADDR2");

} // namespace

SyslinkComponentController::SyslinkComponentController(QObject *parent)
    : FactPanelController(parent)
    , _dataRates{QStringLiteral("750Kb/s"), QStringLiteral("1Mb/s"), QStringLiteral("2Mb/s")}
{
    // Both address halves lead to the same slot, so a change of either one refreshes the whole
    // address, and a change of both can signal twice.
    const QList<QPair<QString, void (SyslinkComponentController::*)(const QVariant &)>> watched{
        {kChannel, &SyslinkComponentController::_channelChanged},
        {kAddress1, &SyslinkComponentController::_addressChanged},
        {kAddress2, &SyslinkComponentController::_addressChanged},
        {kRate, &SyslinkComponentController::_rateChanged}};
    for (const auto &[name, slot] : watched) {
        if (Fact *fact = _fact(name)) {
            (void)connect(fact, &Fact::valueChanged, this, slot);
        }
    }
}

Fact *SyslinkComponentController::_fact(const QString &name) const
{
    // The property getters are const, and this cast lets them share the lookup with the setters.
    auto *self = const_cast<SyslinkComponentController *>(this);
    if (!parameterExists(-1, name)) {
        self->_reportMissing(-1, name);
        return nullptr;
    }
    return self->getParameterFact(-1, name);
}

int SyslinkComponentController::radioChannel() const
{
    const Fact *fact = _fact(kChannel);
    // A missing parameter reads as channel 0, the same as a real 0.
    return fact ? int(fact->rawValue().toUInt()) : 0;
}

void SyslinkComponentController::setRadioChannel(int channel)
{
    if (Fact *fact = _fact(kChannel)) {
        fact->setRawValue(channel);
    }
}

int SyslinkComponentController::radioRate() const
{
    const Fact *fact = _fact(kRate);
    return fact ? fact->rawValue().toInt() : 0;
}

void SyslinkComponentController::setRadioRate(int rate)
{
    // Accepts just the three indexes of _dataRates, 0 to 2, and skips a write that would change
    // nothing.
    if (rate < 0 || rate > 2 || rate == radioRate()) {
        return;
    }
    if (Fact *fact = _fact(kRate)) {
        fact->setRawValue(rate);
    }
}

QString SyslinkComponentController::radioAddress() const
{
    const Fact *upper = _fact(kAddress1);
    const Fact *lower = _fact(kAddress2);
    // The first parameter holds the bits above the lower 32. For example, 0x12 and 0x3456789A join
    // to 0x123456789A, shown as "123456789a". The upper half is widened before the shift, since
    // shifting a 32-bit value by 32 is undefined. Leading zeros are not shown.
    const quint64 value = (quint64(FactWord::read(upper)) << 32) | quint64(FactWord::read(lower));
    return QString::number(value, 16);
}

void SyslinkComponentController::setRadioAddress(const QString &address)
{
    bool ok = false;
    // Base 16 accepts the text with or without a 0x prefix. Text that is not hexadecimal, or does
    // not fit in 64 bits, is stored as address 0.
    quint64 value = address.toULongLong(&ok, 16);
    if (!ok) {
        value = 0;
    }
    // Reverses the join in radioAddress(): 0x123456789A is split into 0x12 here and 0x3456789A
    // below.
    FactWord::write(_fact(kAddress1), quint32(value >> 32));
    FactWord::write(_fact(kAddress2), quint32(value & 0xFFFFFFFFu));
}

void SyslinkComponentController::resetDefaults()
{
    // A parameter the vehicle lacks is passed over, and the others are still reset.
    for (const QString &name : {kChannel, kRate, kAddress1, kAddress2}) {
        if (Fact *fact = _fact(name)) {
            fact->setRawValue(fact->rawDefaultValue());
        }
    }
}

void SyslinkComponentController::_channelChanged(const QVariant &)
{
    emit radioChannelChanged();
}

void SyslinkComponentController::_addressChanged(const QVariant &)
{
    emit radioAddressChanged();
}

void SyslinkComponentController::_rateChanged(const QVariant &)
{
    emit radioRateChanged();
}
