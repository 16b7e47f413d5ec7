#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

class Fact;
class MrvAPMAirframeComponentController;

// One row of a tilt-rotor QuadPlane's tilt-servo configuration: which servo output (SERVO1 to SERVO16) carries
// which tilt function, written to and kept in step with the SERVOn_FUNCTION parameters.
class TiltServoInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList funcNames READ funcNames CONSTANT)
    Q_PROPERTY(QStringList channelNames READ channelNames WRITE setChannelNames NOTIFY channelNamesChanged)
    Q_PROPERTY(int currentChannelIndex READ currentChannelIndex WRITE setCurrentChannelIndex NOTIFY
                   currentChannelIndexChanged)
    Q_PROPERTY(int currentFuncIndex READ currentFuncIndex WRITE setCurrentFuncIndex NOTIFY currentFuncIndexChanged)

public:
    /// The SERVOn_FUNCTION values of the tilt functions, in the order of funcNames (0: none).
    static const QList<int> functionValues;
    /// The channel name of no output.
    static const QString undefinedChannel;

    TiltServoInfo(MrvAPMAirframeComponentController *controller, QObject *parent = nullptr);

    /// Made by the controller right after construction: the row's output and its function value.
    void init(const QString &channelName, int functionValue);

    QStringList funcNames() const { return _funcNames; }
    QStringList channelNames() const { return _channelNames; }
    void setChannelNames(const QStringList &names);
    int currentChannelIndex() const { return _currentChannelIndex; }
    void setCurrentChannelIndex(int index);
    int currentFuncIndex() const { return _currentFuncIndex; }
    void setCurrentFuncIndex(int index);
    /// The selected output's name, empty when none is selected.
    QString currentChannel() const;

    /// Releases the output the row wrote last and writes the selected function to the selected output.
    Q_INVOKABLE void setServoFunc();

signals:
    void channelNamesChanged();
    void currentChannelIndexChanged();
    void currentFuncIndexChanged();

private slots:
    void _updateChannelNames();
    void _onServoFuncChanged(const QVariant &value);

private:
    /// The vehicle's SERVOn_FUNCTION fact of the output, null when it has none.
    Fact *_functionFact(const QString &channel) const;
    void _buildChannelList(const QString &currentChannel);

    QPointer<MrvAPMAirframeComponentController> _controller;
    QStringList _funcNames;
    QStringList _channelNames;
    int _currentChannelIndex = -1;
    int _currentFuncIndex = -1;
    QString _assignedChannel;
};
