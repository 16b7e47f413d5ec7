#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QMap>
#include <QtCore/QString>

// One remote-ID record to send: its request headers and its bytes. Two are the same record when both agree;
// the sequence only orders records of one worker.
class RidData
{
public:
    using Headers = QMap<QString, QString>;

    RidData() = default;
    RidData(const Headers &headers, const QByteArray &body, quint64 sequence = 0)
        : headers(headers)
        , body(body)
        , sequence(sequence)
    {
    }

    bool operator==(const RidData &other) const { return headers == other.headers && body == other.body; }
    bool operator!=(const RidData &other) const { return !(*this == other); }
    bool isEmpty() const { return headers.isEmpty() && body.isEmpty(); }

    Headers headers;
    QByteArray body;
    quint64 sequence = 0;
};
