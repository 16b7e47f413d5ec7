/*
 * Exposes the radio link to QML as properties that keep no copy of their own, since only the list
 * of rate names is stored here. The change signals start from the parameters, so the page also
 * follows changes it did not make.
 */
#pragma once

#include "FactPanelController.h"

#include <QtCore/QStringList>

class Fact;

// The Syslink radio page's controller: channel, data rate and 40-bit address of a Crazyflie-class radio link.
class SyslinkComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(int radioChannel READ radioChannel WRITE setRadioChannel NOTIFY radioChannelChanged)
    Q_PROPERTY(QString radioAddress READ radioAddress WRITE setRadioAddress NOTIFY radioAddressChanged)
    Q_PROPERTY(int radioRate READ radioRate WRITE setRadioRate NOTIFY radioRateChanged)
    Q_PROPERTY(QStringList radioRates MEMBER _dataRates CONSTANT)

public:
    explicit SyslinkComponentController(QObject *parent = nullptr);

    int radioChannel() const;
    void setRadioChannel(int channel);
    QString radioAddress() const;
    void setRadioAddress(const QString &address);
    int radioRate() const;
    void setRadioRate(int rate);

    Q_INVOKABLE void resetDefaults();

signals:
    void radioChannelChanged();
    void radioAddressChanged();
    void radioRateChanged();

public slots:
    // The slots ignore the value they are handed; QML reads the property again after the signal.
    void _channelChanged(const QVariant &value);
    void _addressChanged(const QVariant &value);
    void _rateChanged(const QVariant &value);

private:
    Fact *_fact(const QString &name) const;

    // The position in this list is the value of the rate parameter, so the order must not change,
    // and a new entry also needs the limit in setRadioRate() raised.
    QStringList _dataRates;
};
