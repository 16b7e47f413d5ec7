#pragma once

#include "LinkConfiguration.h"

#include <QtCore/QStringList>

// A link over a serial port: the port's system location and its line settings. usbDirect and boardClass are
// set by auto-connect for a recognised board and never saved.
class SerialConfiguration : public LinkConfiguration
{
    Q_OBJECT

    Q_PROPERTY(int baud READ baud WRITE setBaud NOTIFY baudChanged)
    Q_PROPERTY(int dataBits READ dataBits WRITE setDataBits NOTIFY dataBitsChanged)
    Q_PROPERTY(int flowControl READ flowControl WRITE setFlowControl NOTIFY flowControlChanged)
    Q_PROPERTY(int stopBits READ stopBits WRITE setStopBits NOTIFY stopBitsChanged)
    Q_PROPERTY(int parity READ parity WRITE setParity NOTIFY parityChanged)
    Q_PROPERTY(QString portName READ portName WRITE setPortName NOTIFY portNameChanged)
    Q_PROPERTY(QString portDisplayName READ portDisplayName NOTIFY portDisplayNameChanged)
    Q_PROPERTY(bool usbDirect READ usbDirect WRITE setUsbDirect NOTIFY usbDirectChanged)
    Q_PROPERTY(QString boardClass READ boardClass WRITE setBoardClass NOTIFY boardClassChanged)

public:
    explicit SerialConfiguration(const QString &name);
    explicit SerialConfiguration(const SerialConfiguration *copy);
    ~SerialConfiguration() override;

    static constexpr int defaultBaud = 57600;

    int baud() const { return _baud; }
    void setBaud(int baud);
    int dataBits() const { return _dataBits; }
    void setDataBits(int dataBits);
    int flowControl() const { return _flowControl; }
    void setFlowControl(int flowControl);
    int stopBits() const { return _stopBits; }
    void setStopBits(int stopBits);
    int parity() const { return _parity; }
    void setParity(int parity);

    /// The port's system location (the device path).
    QString portName() const { return _portName; }
    /// Trims name (an empty result changes nothing), stores it and derives the display name from the ports now present.
    void setPortName(const QString &name);
    QString portDisplayName() const { return _portDisplayName; }

    bool usbDirect() const { return _usbDirect; }
    void setUsbDirect(bool usbDirect);
    QString boardClass() const { return _boardClass; }
    void setBoardClass(const QString &boardClass);

    void copyFrom(const LinkConfiguration *source) override;
    LinkType type() const override { return TypeSerial; }
    void loadSettings(QSettings &settings, const QString &root) override;
    void saveSettings(QSettings &settings, const QString &root) const override;
    QString settingsURL() const override { return QStringLiteral("SerialSettings.qml"); }
    QString settingsTitle() const override { return tr("Serial Link Settings"); }

    /// The fixed rates joined with the system's standard rates, ascending, as decimal texts.
    static QStringList supportedBaudRates();
    /// Short name of the present port at that system location; empty when none.
    static QString portDisplayNameForLocation(const QString &location);

signals:
    void baudChanged();
    void dataBitsChanged();
    void flowControlChanged();
    void stopBitsChanged();
    void parityChanged();
    void portNameChanged();
    void portDisplayNameChanged();
    void usbDirectChanged();
    void boardClassChanged();

private:
    void _setPortDisplayName(const QString &displayName);
    void _copyOwnFields(const SerialConfiguration *source);

    int _baud = defaultBaud;
    int _dataBits = 8;
    int _flowControl = 0;
    int _stopBits = 1;
    int _parity = 0;
    QString _portName;
    QString _portDisplayName;
    bool _usbDirect = false;
    QString _boardClass;
};
