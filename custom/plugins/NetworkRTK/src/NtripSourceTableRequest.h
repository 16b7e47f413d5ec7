#pragma once

#include "NtripSource.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>
#include <QtCore/QUrl>

class QTcpSocket;

// One fetch of a caster's source table: "GET / HTTP/1.0" without credentials, then every STR record as an
// NtripSource.
class NtripSourceTableRequest : public QObject
{
    Q_OBJECT

public:
    explicit NtripSourceTableRequest(QObject *parent = nullptr);

    /// Begins connecting; the request is written once the caster is reached, and a failure to reach it within
    /// 1000 ms (product time) or a refusal is reported by errorOccurred. Returns true.
    bool start(const QUrl &url);

    /// The source of one STR record; false for a record of fewer than 19 fields.
    static bool parseRecord(const QByteArray &line, NtripSource &source);

public slots:
    /// Closes the socket and emits closed; false when there was none.
    bool close();

signals:
    void beginSourceTable();
    void newSource(const NtripSource &source);
    void endSourceTable();
    void errorOccurred(const QString &message);
    void closed();

private slots:
    void _onConnected();
    void _onConnectTimeout();
    void _parseSourceTable();
    void _parseSourceTableErrorOccurred();

private:
    static QString _errorText(QTcpSocket *socket, int errorNumber);

    QUrl _url;
    QTcpSocket *_socket = nullptr;
    QTimer _connectTimer;
    int _phase = 0;
};
