#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

namespace Mrv {

class SITLConnection;

// Starts simulator connections one at a time until the first one has connected in this run; from then on
// every start goes ahead at once.
class SITLEnvExecutor : public QObject
{
    Q_OBJECT

public:
    explicit SITLEnvExecutor(QObject *parent = nullptr);

    void execute(SITLConnection *connection);
    void remove(SITLConnection *connection);
    bool isReady() const { return _ready; }
    int waitingCount() const { return int(_waiting.size()); }

public slots:
    void onStateChanged();

private:
    void _startNext(SITLConnection *previous);

    QList<SITLConnection *> _waiting;
    bool _ready = false;
};

} // namespace Mrv
