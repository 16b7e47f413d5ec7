/*
 * Keeps the message objects of one system sorted by name and tracks the selection as an index into
 * that list. Since sorting moves entries, append() notes the selected object first and looks up
 * its index afterwards. Component ids are gathered as messages are appended and outlive
 * clearMessages().
 */
#include "ZvtMAVLinkSystem.h"

#include "QmlObjectListModel.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLinkMessage.h"

#include <algorithm>

ZVT_LOGGING_CATEGORY(ZvtMAVLinkSystemLog, "zvt.analyzeview.mavlinksystem")

ZvtMAVLinkSystem::ZvtMAVLinkSystem(uint8_t id, QObject *parent)
    : QObject(parent)
    , _id(id)
    , _messages(new QmlObjectListModel(this))
{
    qCDebug(ZvtMAVLinkSystemLog) << "New Vehicle:" << id;
}

ZvtMAVLinkSystem::~ZvtMAVLinkSystem()
{
    // The messages are children: the list must not hand them out while they go.
    _messages->clear();
}

// The same message id may come from several components, so both ids must match.
ZvtMAVLinkMessage *ZvtMAVLinkSystem::findMessage(uint32_t msgId, uint8_t compId) const
{
    for (QObject *object : _messages->objectList()) {
        auto *message = static_cast<ZvtMAVLinkMessage *>(object);
        if (message->id() == msgId && message->compId() == compId) {
            return message;
        }
    }
    return nullptr;
}

ZvtMAVLinkMessage *ZvtMAVLinkSystem::selectedMessage() const
{
    return _messages->value<ZvtMAVLinkMessage *>(_selected);
}

void ZvtMAVLinkSystem::append(ZvtMAVLinkMessage *message)
{
    ZvtMAVLinkMessage *remembered = nullptr;
    if (_messages->isEmpty()) {
        // The first message is the selected one, and the selection points at it.
        message->setSelected(true);
        if (_selected != 0) {
            _selected = 0;
            emit selectedChanged();
        }
    } else {
        // Taken before the list changes, while _selected still fits the old order; null if the
        // index points past the list.
        remembered = selectedMessage();
    }
    _messages->append(message);
    // The reset brackets the swap so that views reload the whole order. The stable sort keeps
    // messages of equal name, such as one kind from two components, in their order of arrival.
    _messages->beginResetModel();
    QList<QObject *> sorted = _messages->objectList();
    std::stable_sort(sorted.begin(), sorted.end(), [](const QObject *a, const QObject *b) {
        return static_cast<const ZvtMAVLinkMessage *>(a)->name() < static_cast<const ZvtMAVLinkMessage *>(b)->name();
    });
    (void)_messages->swapObjectList(sorted);
    _messages->endResetModel();
    _checkCompID(int(message->compId()));
    if (remembered) {
        // With A and C listed and C selected at 1, adding B moves C to 2, and _selected follows.
        _selected = _messages->indexOf(remembered);
        emit selectedChanged();
    }
}

void ZvtMAVLinkSystem::_checkCompID(int compId)
{
    // This entry has no counterpart in _compIDs, so the text for _compIDs[i] is at _compIDsStr[i +
    // 1].
    if (_compIDsStr.isEmpty()) {
        _compIDsStr.append(tr("Comp All"));
    }
    if (!_compIDs.contains(compId)) {
        _compIDs.append(compId);
        _compIDsStr.append(tr("Comp %1").arg(compId));
        emit compIDsChanged();
    }
}

void ZvtMAVLinkSystem::setSelected(int index)
{
    if (index < 0 || index >= _messages->count()) {
        return;
    }
    _selected = index;
    emit selectedChanged();
    for (QObject *object : _messages->objectList()) {
        auto *message = static_cast<ZvtMAVLinkMessage *>(object);
        if (message->selected()) {
            message->setSelected(false);
        }
    }
    // Set after the loop, which also clears the flag of this message when it was selected already.
    _messages->value<ZvtMAVLinkMessage *>(index)->setSelected(true);
}

void ZvtMAVLinkSystem::clearMessages()
{
    // _selected may now point at nothing; the next append() finds the list empty and puts it back
    // to 0.
    _messages->clearAndDeleteContents();
}

void ZvtMAVLinkSystem::setMessageRate(uint8_t compId, uint16_t msgId, int32_t rate)
{
    if (ZvtMAVLinkMessage *message = findMessage(msgId, compId)) {
        message->setTargetRateHz(rate);
    }
}
