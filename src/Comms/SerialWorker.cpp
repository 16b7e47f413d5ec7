/*
 * Drives one QSerialPort through slots that run on the worker's thread. setupPort creates the port
 * and a polling timer, connectToPort opens the port, and from then on the port's signals deliver
 * data and errors. Closing it for whatever reason leads through aboutToClose to
 * _onPortDisconnected, which is also called directly when a connect fails. The flags _opening,
 * _settingLines, _readFailed and _errorEmitted decide which port errors are reported and which are
 * only logged.
 */
#include "SerialWorker.h"

#include "LinkInterface.h"
#include "SerialConfiguration.h"
#include "ZvtSerialPortInfo.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaEnum>
#include <QtCore/QTimer>

// Shares the serial link's category.
Q_DECLARE_LOGGING_CATEGORY(SerialLinkLog)

SerialWorker::SerialWorker(const SerialConfiguration *config, QObject *parent)
    : QObject(parent)
    , _config(config)
    , _settings(portSettings(config))
{
    // Both types are registered by name so that queued calls and signals can store copies of them.
    qRegisterMetaType<QSerialPort::SerialPortError>("QSerialPort::SerialPortError");
    qRegisterMetaType<SerialWorker::PortSettings>("SerialWorker::PortSettings");
}

SerialWorker::~SerialWorker()
{
    // Closing here, while the object is still a whole SerialWorker, lets aboutToClose reach
    // _onPortDisconnected. The port itself is a child and is deleted later by the QObject
    // destructor.
    disconnectFromPort();
}

SerialWorker::PortSettings SerialWorker::portSettings(const SerialConfiguration *config)
{
    // A null config yields the defaults of the struct with an empty port name.
    PortSettings settings;
    if (config) {
        settings.portName = config->portName();
        settings.baud = config->baud();
        settings.dataBits = config->dataBits();
        settings.flowControl = config->flowControl();
        settings.stopBits = config->stopBits();
        settings.parity = config->parity();
        settings.autoConnect = config->isAutoConnect();
    }
    return settings;
}

void SerialWorker::setupPort()
{
    // The port and timer are created here and not in the constructor, which runs before the worker
    // is moved: they must belong to the thread that uses them. A second call changes nothing, so
    // both the thread start and connectToPort may call this.
    if (_port) {
        return;
    }
    _port = new QSerialPort(this);
    _timer = new QTimer(this);

    (void)connect(_port, &QSerialPort::aboutToClose, this, &SerialWorker::_onPortDisconnected);
    (void)connect(_port, &QSerialPort::readyRead, this, &SerialWorker::_onPortReadyRead);
    (void)connect(_port, &QSerialPort::errorOccurred, this, &SerialWorker::_onPortErrorOccurred);
    (void)connect(_timer, &QTimer::timeout, this, &SerialWorker::_checkPortAvailability);
    _timer->start(portAvailabilityIntervalMs);
}

void SerialWorker::connectToPort(const SerialWorker::PortSettings &settings)
{
    setupPort();
    // With a port already open the new settings are dropped and no signal is sent.
    if (_port->isOpen()) {
        qCWarning(SerialLinkLog) << "Already connected to" << _port->portName();
        return;
    }

    _settings = settings;
    _port->setPortName(_settings.portName);
    const ZvtSerialPortInfo portInfo(*_port);
    if (portInfo.isBootloader()) {
        qCWarning(SerialLinkLog) << "Not connecting to bootloader" << _port->portName();
        emit errorOccurred(tr("Not connecting to a bootloader"));
        _onPortDisconnected();
        return;
    }

    // Cleared so that an error reported earlier cannot silence this attempt.
    _errorEmitted = false;
    qCDebug(SerialLinkLog) << "Attempting to open port" << _port->portName();

    // The port's own error signals while opening only log: the outcome is reported once, below.
    _opening = true;
    const bool opened = _port->open(QIODevice::ReadWrite);
    if (opened) {
        _onPortConnected();
        _opening = false;
        return;
    }
    _opening = false;

    qCWarning(SerialLinkLog) << "Opening port" << _port->portName() << "failed:" << _port->errorString();
    // An auto-connected link whose port is refused, for example because another program holds it,
    // sends no error, only disconnected().
    const bool suppressed = _errorEmitted
                            || (_settings.autoConnect && _port->error() == QSerialPort::PermissionError);
    if (!suppressed) {
        emit errorOccurred(tr("Could not open port: %1").arg(_port->errorString()));
        _errorEmitted = true;
    }
    // A port that never opened emits no aboutToClose, so the end of the attempt is announced by
    // hand.
    _onPortDisconnected();
}

void SerialWorker::_onPortConnected()
{
    qCDebug(SerialLinkLog) << "Port connected:" << _port->portName();
    // A device without modem lines (a pseudo-terminal) refuses DTR: that is no error.
    _settingLines = true;
    (void)_port->setDataTerminalReady(true);
    // The flag covers just the DTR call; an unsupported operation at another time is treated as a
    // real error.
    _settingLines = false;
    _port->clearError();
    // A flag left from an earlier connection would make the next availability check close this new
    // one. The line settings that follow are applied while _opening is still set, so a refused one
    // is logged and the connect goes on.
    _readFailed = false;
    (void)_port->setBaudRate(_settings.baud);
    (void)_port->setDataBits(static_cast<QSerialPort::DataBits>(_settings.dataBits));
    (void)_port->setFlowControl(static_cast<QSerialPort::FlowControl>(_settings.flowControl));
    (void)_port->setStopBits(static_cast<QSerialPort::StopBits>(_settings.stopBits));
    (void)_port->setParity(static_cast<QSerialPort::Parity>(_settings.parity));
    _errorEmitted = false;
    // Set before the signal, so that whoever reacts to it finds isConnected() true.
    _connected = true;
    emit connected();
}

void SerialWorker::disconnectFromPort()
{
    // close() emits aboutToClose, which sends disconnected(). A port that is already closed sends
    // nothing.
    if (_port && _port->isOpen()) {
        qCDebug(SerialLinkLog) << "Attempting to close port:" << _port->portName();
        _port->close();
    } else {
        qCDebug(SerialLinkLog) << "Already disconnected from port:" << (_port ? _port->portName() : _settings.portName);
    }
}

void SerialWorker::_onPortDisconnected()
{
    qCDebug(SerialLinkLog) << "Port disconnected:" << (_port ? _port->portName() : QString());
    _errorEmitted = false;
    _connected = false;
    emit disconnected();
}

void SerialWorker::_onPortReadyRead()
{
    // Takes whatever has arrived so far; the pieces need not match message boundaries.
    const QByteArray data = _port->readAll();
    if (!data.isEmpty()) {
        emit dataReceived(data);
    }
}

void SerialWorker::_onPortBytesWritten(qint64 bytes) const
{
    qCDebug(SerialLinkLog) << _port->portName() << "Wrote" << bytes << "bytes";
}

void SerialWorker::_onPortErrorOccurred(QSerialPort::SerialPortError error)
{
    const QString errorString = _port->errorString();
    // QSerialPort also emits this signal with NoError when its error state is reset, as on
    // opening.
    if (error == QSerialPort::NoError) {
        qCDebug(SerialLinkLog) << "About to open port" << _port->portName();
        return;
    }
    if (_settingLines && error == QSerialPort::UnsupportedOperationError) {
        qCDebug(SerialLinkLog) << "No modem lines on" << _port->portName() << errorString;
        return;
    }
    if ((error == QSerialPort::ResourceError || error == QSerialPort::ReadError) && _port->isOpen() && !_readFailed) {
        // The device went away under the port (a pseudo-terminal's other end closed, a USB device pulled):
        // reads fail from now on, so the port is gone.
        _readFailed = true;
        // Queued so that the port is not closed inside its own error signal. _readFailed keeps
        // further read errors from queuing the check again.
        QMetaObject::invokeMethod(this, &SerialWorker::_checkPortAvailability, Qt::QueuedConnection);
    }
    qCWarning(SerialLinkLog) << "Port error:" << QMetaEnum::fromType<QSerialPort::SerialPortError>().valueToKey(error)
                               << errorString;
    if (_opening) {
        return;
    }
    // At most one error is reported here until _errorEmitted is cleared by a disconnect or a new
    // connect. Pulling the USB plug on a manual link gives one error and then disconnected(); on
    // an auto-connected link a ResourceError gives only disconnected().
    const bool suppressed = _errorEmitted
                            || (_settings.autoConnect
                                && (error == QSerialPort::PermissionError || error == QSerialPort::ResourceError));
    if (!suppressed) {
        emit errorOccurred(errorString);
        _errorEmitted = true;
    }
}

void SerialWorker::_checkPortAvailability()
{
    if (!_port || !_port->isOpen()) {
        return;
    }
    // Gone when its device node went or a read failed. The system's port list is not asked: it leaves out
    // pseudo-terminals, which are ports as good as any.
    const QString device = QDir::isAbsolutePath(_settings.portName) ? _settings.portName
                                                                     : QStringLiteral("/dev/") + _settings.portName;
    // A bare name such as "ttyUSB0" is looked up as "/dev/ttyUSB0". After a failed read the port
    // counts as gone even if its node still exists.
    if (!_readFailed && QFileInfo::exists(device)) {
        return;
    }
    qCDebug(SerialLinkLog) << "Port gone:" << _settings.portName;
    _port->close();
}

void SerialWorker::writeData(const QByteArray &data)
{
    // The errors sent from this method bypass _errorEmitted, so each rejected write is reported by
    // itself.
    if (data.isEmpty()) {
        emit errorOccurred(tr("Data to Send is Empty"));
        return;
    }
    if (!_port || !_port->isOpen()) {
        emit errorOccurred(tr("Port is not Connected"));
        return;
    }
    if (!_port->isWritable()) {
        emit errorOccurred(tr("Port is not Writable"));
        return;
    }

    // An empty result counts as success, and only then is dataSent emitted with the same bytes.
    const QString error = LinkInterface::writeAll(_port, data);
    if (!error.isEmpty()) {
        emit errorOccurred(error);
        return;
    }
    emit dataSent(data);
}
