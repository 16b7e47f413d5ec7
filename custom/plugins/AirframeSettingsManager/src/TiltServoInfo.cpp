/*
 * Holds one row's choice of output and function, and writes it to the vehicle only when
 * setServoFunc() is called; moving the two indexes alone changes no parameter. Each change of a
 * SERVOn_FUNCTION fact, whether from this row or elsewhere, leads to a delayed rebuild of the
 * channel list, so outputs taken by others drop out and freed ones come back. The row remembers
 * the output it last held so that it can release it on the next write.
 */
#include "TiltServoInfo.h"

#include "Fact.h"
#include "MrvAPMAirframeComponentController.h"
#include "VehicleComponent.h"

#include <QtCore/QTimer>

namespace {

constexpr int kOutputCount = 16;
// The channel list follows a function change this much later, once the writes of one choice have settled.
constexpr int kChannelUpdateDelayMs = 200;

QString outputName(int n)
{
    return QStringLiteral("SERVO%1").arg(n);
}

} // namespace

// Runs parallel to _funcNames: index 2 is 45 here and TiltMotorsRear there. Both lists must change
// together.
const QList<int> TiltServoInfo::functionValues = {0, 41, 45, 46, 47, 75, 76};
const QString TiltServoInfo::undefinedChannel = QStringLiteral("Undefined");

TiltServoInfo::TiltServoInfo(MrvAPMAirframeComponentController *controller, QObject *parent)
    : QObject(parent)
    , _controller(controller)
    , _funcNames{tr("Undefined"),         tr("TiltMotorsFront"),    tr("TiltMotorsRear"),
                 tr("TiltMotorRearLeft"), tr("TiltMotorRearRight"), tr("TiltMotorFrontLeft"),
                 tr("TiltMotorFrontRight")}
{
    for (int n = 1; n <= kOutputCount; ++n) {
        if (Fact *fact = _functionFact(outputName(n))) {
            (void)connect(fact, &Fact::valueChanged, this, &TiltServoInfo::_onServoFuncChanged);
        }
    }
}

Fact *TiltServoInfo::_functionFact(const QString &channel) const
{
    if (!_controller || channel.isEmpty()) {
        return nullptr;
    }
    return _controller->getParameterFact(VehicleComponent::kDefaultComponentId, channel + QStringLiteral("_FUNCTION"),
                                         false);
}

void TiltServoInfo::init(const QString &channelName, int functionValue)
{
    // Remembered so that the first setServoFunc() releases the output the row started with.
    _assignedChannel = channelName;
    _buildChannelList(channelName);
    // A function outside the list gives index -1, with which setServoFunc() writes no new
    // function.
    setCurrentFuncIndex(int(functionValues.indexOf(functionValue)));
}

void TiltServoInfo::setChannelNames(const QStringList &names)
{
    if (names != _channelNames) {
        _channelNames = names;
        emit channelNamesChanged();
    }
}

void TiltServoInfo::setCurrentChannelIndex(int index)
{
    if (index != _currentChannelIndex) {
        _currentChannelIndex = index;
        emit currentChannelIndexChanged();
    }
}

void TiltServoInfo::setCurrentFuncIndex(int index)
{
    if (index != _currentFuncIndex) {
        _currentFuncIndex = index;
        emit currentFuncIndexChanged();
    }
}

QString TiltServoInfo::currentChannel() const
{
    return _currentChannelIndex >= 0 && _currentChannelIndex < _channelNames.size()
               ? _channelNames.at(_currentChannelIndex)
               : QString();
}

void TiltServoInfo::_buildChannelList(const QString &currentChannel)
{
    QStringList list{undefinedChannel};
    for (int n = 1; n <= kOutputCount; ++n) {
        const QString name = outputName(n);
        if (list.contains(name)) {
            continue;
        }
        const Fact *fact = _functionFact(name);
        // Free outputs are listed, and the row's own although it is in use, or it would vanish
        // from its own list. With SERVO5 selected and only SERVO6 free, the list is Undefined,
        // SERVO5, SERVO6.
        if ((fact && fact->rawValue().toInt() == 0) || name == currentChannel) {
            list.append(name);
        }
    }
    setChannelNames(list);
    // Positions shift when the list changes, so the index is found again by name, after the new
    // names are in place. A name not listed gives -1.
    setCurrentChannelIndex(int(list.indexOf(currentChannel)));
}

void TiltServoInfo::_updateChannelNames()
{
    // The selected name is read while the index still refers to the old list.
    _buildChannelList(currentChannel());
}

void TiltServoInfo::_onServoFuncChanged(const QVariant & /*value*/)
{
    QTimer::singleShot(kChannelUpdateDelayMs, this, &TiltServoInfo::_updateChannelNames);
}

void TiltServoInfo::setServoFunc()
{
    // Release comes before the write. Moving function 41 from SERVO5 to SERVO6 sets SERVO5 to 0,
    // then SERVO6 to 41; in the other order, keeping the same output would clear the value just
    // written.
    if (!_assignedChannel.isEmpty() && _assignedChannel != undefinedChannel) {
        Fact *previous = _functionFact(_assignedChannel);
        if (previous && previous->rawValue().toInt() != 0) {
            previous->setRawValue(0);
        }
    }
    const QString selected = currentChannel();
    Fact *fact = _functionFact(selected);
    if (fact && _currentFuncIndex >= 0 && _currentFuncIndex < functionValues.size()) {
        const int value = functionValues.at(_currentFuncIndex);
        if (fact->rawValue().toInt() != value) {
            fact->setRawValue(value);
        }
        _assignedChannel = selected;
    }
}
