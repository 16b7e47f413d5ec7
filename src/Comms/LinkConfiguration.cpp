/*
 * Holds the settings common to the kinds of link and builds or copies configurations by kind. The
 * setters here store and signal only a real change, so a binding that writes the same value back
 * causes no loop. copyFrom() goes through these setters and so tells listeners, while the copy
 * constructor fills the fields directly. The two factories switch on the kind and hand the caller
 * a new object to own.
 */
#include "LinkConfiguration.h"

#include "BluetoothConfiguration.h"
#include "LinkInterface.h"
#include "LogReplayConfiguration.h"
#include "SerialConfiguration.h"
#include "TCPConfiguration.h"
#include "UDPConfiguration.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(LinkConfigurationLog, "zvt.comms.linkconfiguration")

LinkConfiguration::LinkConfiguration(const QString &name)
    : QObject(nullptr)
    , _name(name)
{
}

LinkConfiguration::LinkConfiguration(const LinkConfiguration *copy)
    : QObject(nullptr)
{
    Q_ASSERT(copy);
    // The weak reference is copied too, so both configurations refer to one live link and neither
    // keeps it alive.
    _link = copy->_link;
    _name = copy->_name;
    _dynamic = copy->_dynamic;
    _autoConnect = copy->_autoConnect;
    _highLatency = copy->_highLatency;
    _lastCntId = copy->_lastCntId;
    _isEditing = copy->_isEditing;
}

LinkConfiguration::~LinkConfiguration() = default;

LinkInterface *LinkConfiguration::link() const
{
    // The strong reference ends with this statement, so the pointer is good only while someone
    // else owns the link; a caller that must keep the link uses sharedLink(). Null once the link
    // has gone.
    return _link.toStrongRef().data();
}

void LinkConfiguration::setLink(const SharedLinkInterfacePtr &link)
{
    // A link already destroyed reads as null here, so passing null then changes nothing and emits
    // nothing. The strong reference also keeps the old link alive until its signal is
    // disconnected.
    const SharedLinkInterfacePtr current = _link.toStrongRef();
    if (current == link) {
        return;
    }
    if (current) {
        (void)disconnect(current.data(), &LinkInterface::disconnected, this, &LinkConfiguration::linkChanged);
    }

    // Stored before the signal, so that slots reading link() see the new one.
    _link = link;
    emit linkChanged();

    if (link) {
        // QML re-reads link once the link has gone.
        (void)connect(link.data(), &LinkInterface::disconnected, this, &LinkConfiguration::linkChanged,
                      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    }
}

void LinkConfiguration::setName(const QString &name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged(name);
    }
}

void LinkConfiguration::setDynamic(bool dynamic)
{
    if (dynamic != _dynamic) {
        _dynamic = dynamic;
        emit dynamicChanged();
    }
}

void LinkConfiguration::setAutoConnect(bool autoConnect)
{
    if (autoConnect != _autoConnect) {
        _autoConnect = autoConnect;
        emit autoConnectChanged();
    }
}

void LinkConfiguration::setHighLatency(bool highLatency)
{
    if (highLatency != _highLatency) {
        _highLatency = highLatency;
        emit highLatencyChanged();
    }
}

void LinkConfiguration::setLastCntId(int lastCntId)
{
    if (lastCntId != _lastCntId) {
        _lastCntId = lastCntId;
        emit lastCntIdChanged();
    }
}

void LinkConfiguration::setEditing(bool editing)
{
    if (editing != _isEditing) {
        _isEditing = editing;
        emit isEditingChanged();
    }
}

void LinkConfiguration::copyFrom(const LinkConfiguration *source)
{
    Q_ASSERT(source);
    setLink(source->sharedLink());
    setName(source->name());
    setDynamic(source->isDynamic());
    setAutoConnect(source->isAutoConnect());
    setHighLatency(source->isHighLatency());
    setLastCntId(source->lastCntId());
    setEditing(source->isEditing());
}

LinkConfiguration *LinkConfiguration::makeConfiguration(int type, const QString &name)
{
    // TypeLast is only the end marker and falls to the default with the values outside the enum.
    switch (type) {
    case TypeSerial:
        return new SerialConfiguration(name);
    case TypeUdp:
        return new UDPConfiguration(name);
    case TypeTcp:
        return new TCPConfiguration(name);
    case TypeBluetooth:
        return new BluetoothConfiguration(name);
    case TypeLogReplay:
        return new LogReplayConfiguration(name);
    default:
        break;
    }
    qCDebug(LinkConfigurationLog) << "makeConfiguration: no configuration of type" << type << name;
    return nullptr;
}

LinkConfiguration *LinkConfiguration::duplicateConfiguration(const LinkConfiguration *source)
{
    if (!source) {
        return nullptr;
    }
    // type() must match the real class: on a mismatch qobject_cast gives null and the copy
    // constructor gets no source.
    switch (source->type()) {
    case TypeSerial:
        return new SerialConfiguration(qobject_cast<const SerialConfiguration *>(source));
    case TypeUdp:
        return new UDPConfiguration(qobject_cast<const UDPConfiguration *>(source));
    case TypeTcp:
        return new TCPConfiguration(qobject_cast<const TCPConfiguration *>(source));
    case TypeBluetooth:
        return new BluetoothConfiguration(qobject_cast<const BluetoothConfiguration *>(source));
    case TypeLogReplay:
        return new LogReplayConfiguration(qobject_cast<const LogReplayConfiguration *>(source));
    default:
        break;
    }
    return nullptr;
}
