#pragma once

#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>
#include <QtCore/QWeakPointer>

class LinkInterface;
class QSettings;

using SharedLinkInterfacePtr = QSharedPointer<LinkInterface>;
using WeakLinkInterfacePtr = QWeakPointer<LinkInterface>;

// One link the station can open: its name, kind and the flags the rest of the system reads. Each kind derives
// from it with its own settings. A saved configuration lives in the settings group "LinkConfigurations"; a
// dynamic one is made at run time and never saved. The live link is held weakly, so that the configuration can
// tell whether it is connected without keeping the link alive.
class LinkConfiguration : public QObject
{
    Q_OBJECT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(LinkInterface *link READ link NOTIFY linkChanged)
    Q_PROPERTY(LinkType linkType READ type CONSTANT)
    Q_PROPERTY(bool dynamic READ isDynamic WRITE setDynamic NOTIFY dynamicChanged)
    Q_PROPERTY(bool autoConnect READ isAutoConnect WRITE setAutoConnect NOTIFY autoConnectChanged)
    Q_PROPERTY(QString settingsURL READ settingsURL CONSTANT)
    Q_PROPERTY(QString settingsTitle READ settingsTitle CONSTANT)
    Q_PROPERTY(bool highLatency READ isHighLatency WRITE setHighLatency NOTIFY highLatencyChanged)
    Q_PROPERTY(int lastCntId READ lastCntId WRITE setLastCntId NOTIFY lastCntIdChanged)
    Q_PROPERTY(int tryAutoConnectFrequency READ tryAutoConnectFrequency WRITE setTryAutoConnectFrequency)
    Q_PROPERTY(quint64 lastTryAutoConnectTimestamp READ lastTryAutoConnectTimestamp WRITE setLastTryAutoConnectTimestamp)

    Q_MOC_INCLUDE("LinkInterface.h")

public:
    enum LinkType {
        TypeSerial,
        TypeUdp,
        TypeTcp,
        TypeBluetooth,
        TypeLogReplay,
        TypeLast
    };
    Q_ENUM(LinkType)

    explicit LinkConfiguration(const QString &name);
    explicit LinkConfiguration(const LinkConfiguration *copy);
    ~LinkConfiguration() override;

    static constexpr const char *settingsRoot = "LinkConfigurations";
    static constexpr int defaultTryAutoConnectFrequency = 1000;

    LinkInterface *link() const;
    SharedLinkInterfacePtr sharedLink() const { return _link.toStrongRef(); }
    /// Stores a weak reference to link (null clears it); emits linkChanged when it differs from the current one.
    void setLink(const SharedLinkInterfacePtr &link);

    QString name() const { return _name; }
    void setName(const QString &name);

    bool isDynamic() const { return _dynamic; }
    void setDynamic(bool dynamic);

    bool isAutoConnect() const { return _autoConnect; }
    virtual void setAutoConnect(bool autoConnect);

    bool isHighLatency() const { return _highLatency; }
    void setHighLatency(bool highLatency);

    int lastCntId() const { return _lastCntId; }
    void setLastCntId(int lastCntId);

    bool isForwarding() const { return _isForwarding; }
    void setForwarding(bool forwarding) { _isForwarding = forwarding; }

    bool isSimulation() const { return _isSimulation; }
    /// Emits isSimulationChanged when the flag changes.
    void setSimulation(bool simulation)
    {
        if (simulation != _isSimulation) {
            _isSimulation = simulation;
            emit isSimulationChanged();
        }
    }
    /// The simulation label: the creation time of the simulator ("yyyy-MM-dd hh:mm:ss"); empty by default.
    QString simulationStartTime() const { return _simulationStartTime; }
    void setSimulationStartTime(const QString &startTime) { _simulationStartTime = startTime; }

    bool isEditing() const { return _isEditing; }
    /// Stores the flag and emits isEditingChanged when it changed.
    void setEditing(bool editing);

    int tryAutoConnectFrequency() const { return _tryAutoConnectFrequency; }
    void setTryAutoConnectFrequency(int milliseconds) { _tryAutoConnectFrequency = milliseconds; }
    quint64 lastTryAutoConnectTimestamp() const { return _lastTryAutoConnectTimestamp; }
    void setLastTryAutoConnectTimestamp(quint64 msecsSinceEpoch) { _lastTryAutoConnectTimestamp = msecsSinceEpoch; }

    /// Copies the link, name, dynamic, autoConnect (through the virtual setter), highLatency, lastCntId and
    /// isEditing; every kind copies its own fields after calling this.
    virtual void copyFrom(const LinkConfiguration *source);

    virtual LinkType type() const = 0;
    /// Reads and writes the kind's own keys below root ("LinkConfigurations/Link%1", no trailing separator).
    virtual void loadSettings(QSettings &settings, const QString &root) = 0;
    virtual void saveSettings(QSettings &settings, const QString &root) const = 0;
    virtual QString settingsURL() const = 0;
    virtual QString settingsTitle() const = 0;

    /// A new configuration of that kind; nullptr for a value outside TypeSerial..TypeLogReplay.
    static LinkConfiguration *makeConfiguration(int type, const QString &name);
    /// A copy of source by its kind's copy constructor; nullptr when source is null or of no known kind.
    static LinkConfiguration *duplicateConfiguration(const LinkConfiguration *source);

signals:
    void nameChanged(const QString &name);
    void linkChanged();
    void dynamicChanged();
    void autoConnectChanged();
    void highLatencyChanged();
    void lastCntIdChanged();
    void isSimulationChanged();
    void isEditingChanged();

private:
    WeakLinkInterfacePtr _link;
    QString _name;
    bool _dynamic = false;
    bool _isForwarding = false;
    bool _autoConnect = false;
    bool _highLatency = false;
    int _lastCntId = -1;
    bool _isSimulation = false;
    QString _simulationStartTime;
    int _tryAutoConnectFrequency = defaultTryAutoConnectFrequency;
    quint64 _lastTryAutoConnectTimestamp = 0;
    bool _isEditing = false;
};

using SharedLinkConfigurationPtr = QSharedPointer<LinkConfiguration>;
using WeakLinkConfigurationPtr = QWeakPointer<LinkConfiguration>;
