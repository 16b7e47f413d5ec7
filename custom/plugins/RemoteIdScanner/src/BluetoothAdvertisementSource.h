#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>

// Where the Bluetooth scanner gets its advertisements and its radio: the platform's watcher and radio, or, in
// tests, a source that the test feeds. Advertisements come as their raw data sections (length, type, data).
class BluetoothAdvertisementSource : public QObject
{
    Q_OBJECT

public:
    enum class Status { Created, Started, Stopping, Stopped, Aborted };
    Q_ENUM(Status)

    using Factory = std::function<BluetoothAdvertisementSource *()>;

    explicit BluetoothAdvertisementSource(QObject *parent = nullptr);

    /// A new source of the platform, or of the factory set for tests; with ZVT_NO_RADIOS in the
    /// environment (the tests' runs) one that touches no radio.
    static BluetoothAdvertisementSource *create();
    /// Replaces the platform's source for every scanner made from now on; an empty factory restores it.
    static void setFactory(const Factory &factory);

    virtual Status status() const = 0;
    /// Starts watching; false with the platform's error text (empty when it gave none).
    virtual bool start(QString *error) = 0;
    virtual void stop() = 0;
    /// The first Bluetooth radio is switched on; false without one.
    virtual bool isRadioOn() = 0;
    /// Asks the first Bluetooth radio to switch; true when that was allowed.
    virtual bool setRadioState(bool on) = 0;

signals:
    /// One advertisement: the 48-bit address, the signal strength in dBm and the data sections.
    void advertisementReceived(quint64 address, int rssi, QByteArray sections);
    void stopped();
};
