#pragma once

#include "FactGroup.h"

#include <QtCore/QMetaObject>
#include <QtCore/QPointer>

class Fact;
class VehicleGPSFactGroup;

// The worst case of both receivers' spoofing, jamming and authentication states, stale 5 s after the last
// integrity report of either.
class VehicleGPSAggregateFactGroup : public FactGroup
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(Fact *spoofingState READ spoofingState CONSTANT)
    Q_PROPERTY(Fact *jammingState READ jammingState CONSTANT)
    Q_PROPERTY(Fact *authenticationState READ authenticationState CONSTANT)
    Q_PROPERTY(Fact *isStale READ isStale CONSTANT)

public:
    explicit VehicleGPSAggregateFactGroup(QObject *parent = nullptr);

    Fact *spoofingState() { return _spoofingStateFact; }
    Fact *jammingState() { return _jammingStateFact; }
    Fact *authenticationState() { return _authenticationStateFact; }
    Fact *isStale() { return _isStaleFact; }

    /// Binds the two receivers' groups (either may be null), replacing an earlier binding.
    void attachReceivers(VehicleGPSFactGroup *gps1, VehicleGPSFactGroup *gps2);

    static constexpr int staleTimeoutMsecs = 5000;

private slots:
    void _updateAggregates();
    void _onIntegrityUpdated();
    void _onStaleTimeout();

private:
    Fact *_makeFact(const char *name);

    Fact *_spoofingStateFact = nullptr;
    Fact *_jammingStateFact = nullptr;
    Fact *_authenticationStateFact = nullptr;
    Fact *_isStaleFact = nullptr;
    QPointer<VehicleGPSFactGroup> _gps1;
    QPointer<VehicleGPSFactGroup> _gps2;
    QTimer _staleTimer;
    QList<QMetaObject::Connection> _connections;
};
