#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <memory>

class Fact;
class FactMetaData;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// A named collection of facts and child fact groups, addressed by name from code and QML. With an update rate
// the group holds back the value-changed signals of its facts and sends them together once per tick.
class FactGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList factNames READ factNames NOTIFY factNamesChanged)
    Q_PROPERTY(QStringList factGroupNames READ factGroupNames NOTIFY factGroupNamesChanged)
    Q_PROPERTY(bool telemetryAvailable READ telemetryAvailable NOTIFY telemetryAvailableChanged)

public:
    FactGroup(int updateRateMsecs, const QString &metaDataFile, QObject *parent = nullptr,
              bool ignoreCamelCase = false);
    FactGroup(int updateRateMsecs, QObject *parent = nullptr, bool ignoreCamelCase = false);

    Q_INVOKABLE Fact *getFact(const QString &name);
    Q_INVOKABLE FactGroup *getFactGroup(const QString &name);
    Q_INVOKABLE bool factExists(const QString &name);
    Q_INVOKABLE void setLiveUpdates(bool liveUpdates);

    QStringList factNames() const { return _factNames; }
    QStringList factGroupNames() const { return _nameToFactGroupMap.keys(); }
    bool telemetryAvailable() const { return _telemetryAvailable; }
    void setTelemetryAvailable(bool telemetryAvailable);

    int updateRateMsecs() const { return _updateRateMSecs; }
    const QMap<QString, FactMetaData *> &nameToFactMetaDataMap() const { return _nameToFactMetaDataMap; }

    /// Adds a group of another subsystem (a gimbal's, say) as a sub-group under name.
    void addFactGroup(FactGroup *factGroup, const QString &name) { _addFactGroup(factGroup, name); }

    /// Updates the facts from one received message; groups fed from MAVLink override it.
    virtual void handleMessage(Vehicle *vehicle, const mavlink_message_t &message);

signals:
    void factNamesChanged();
    void factGroupNamesChanged();
    void telemetryAvailableChanged(bool telemetryAvailable);


protected slots:
    /// Sends the held-back value-changed signal of every fact.
    virtual void _updateAllValues();

protected:
    void _addFact(Fact *fact, const QString &name);
    /// A new fact of component 0 with the type of its entry in the group's metadata (double, with a warning,
    /// when there is none), added to the group under name.
    Fact *_addFactFromMetaData(const QString &name);
    void _addFactGroup(FactGroup *factGroup, const QString &name);

    int _updateRateMSecs = 0;
    QMap<QString, Fact *> _nameToFactMap;
    QMap<QString, FactGroup *> _nameToFactGroupMap;
    QMap<QString, FactMetaData *> _nameToFactMetaDataMap;
    QStringList _factNames;
    /// The groups of _nameToFactGroupMap in its order, for walks per message.
    QList<FactGroup *> _factGroupsInNameOrder;

private:
    /// The facts of _nameToFactMap in its order, for the ticks.
    QList<Fact *> _factsInNameOrder;

    void _setupTimer();
    void _listenToTicks(bool listen);
    QString _camelCase(const QString &name) const;

    /// The tick of the update rate, one timer shared by the groups of this rate in this thread: a timer each
    /// would make the event loop's timer list as long as the groups of all vehicles.
    std::shared_ptr<QTimer> _ticker;
    QMetaObject::Connection _tick;
    bool _ignoreCamelCase = false;
    bool _telemetryAvailable = false;
};
