/*
 * Connects the event stream of one component to its definitions, the health check tracker and the
 * owner's callbacks. Messages go into the receiver, which calls back with events in sequence, with
 * losses, with requests to send and with timer orders. An event is decoded at once when
 * definitions exist; otherwise it waits in a bounded queue that setMetadata replays in order. A
 * decoded event passes the tracker first and is then given away to the owner.
 */
#include "EventHandler.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QMetaType>

#include <algorithm>
#include <utility>

// EventReceiver.cpp logs to this category too, so a rename has to reach both files.
ZVT_LOGGING_CATEGORY(EventsLog, "EventsLog")

namespace {
std::string anchor(const std::string &href, const std::string &text)
{
    return "<a href=\"" + href + "\">" + text + "</a>";
}
} // namespace

std::string EventHandler::escapeHtml(const std::string &text)
{
    std::string result;
    result.reserve(text.size());
    // Works on single characters of the input, so the ampersand of a replacement is not escaped
    // again. Text that is already escaped does get escaped a second time.
    for (const char c : text) {
        switch (c) {
        case '&':
            result += "&amp;";
            break;
        case '<':
            result += "&lt;";
            break;
        case '>':
            result += "&gt;";
            break;
        case '"':
            result += "&quot;";
            break;
        default:
            result += c;
            break;
        }
    }
    return result;
}

EventHandler::EventHandler(QObject *parent, const QString &profile, const OnEventFn &onEvent,
                           const SendRequestFn &sendRequest, uint8_t ourSystemId, uint8_t ourComponentId,
                           uint8_t systemId, uint8_t componentId)
    : QObject(parent)
    , _onEvent(onEvent)
    , _sendRequest(sendRequest)
    , _componentId(componentId)
{
    _parser.setProfile(profile.toStdString());
    events::parser::Formatters formatters;
    formatters.param = [](const std::string &name) { return anchor("param://" + name, name); };
    // The formatter passes content before link while anchor takes the target first, so the
    // arguments are swapped here.
    formatters.url = [](const std::string &content, const std::string &link) { return anchor(link, content); };
    formatters.escape = &EventHandler::escapeHtml;
    _parser.setFormatters(formatters);

    // The callbacks capture this, and so does the timer connection below. The timer is declared
    // after the receiver and is therefore destroyed before it, so no timeout can reach a deleted
    // receiver.
    _receiver = std::make_unique<EventReceiver>(
        [this](int count) { _eventsLost(count); },
        [this](const mavlink_request_event_t &request) {
            // Calling an empty std::function throws, so an owner may leave this callback out.
            if (_sendRequest) {
                _sendRequest(request);
            }
        },
        [this](const mavlink_event_t &event) { _gotEvent(event); },
        [this](int msecs) {
            // A negative time is the receiver's order to stop. Otherwise the timer fires once, and
            // starting it again while it runs replaces the earlier deadline.
            if (msecs < 0) {
                _timer.stop();
            } else {
                _timer.setSingleShot(true);
                _timer.start(msecs);
            }
        },
        ourSystemId, ourComponentId, systemId, componentId);
    (void)connect(&_timer, &QTimer::timeout, this, [this] { _receiver->timeout(); });
    qRegisterMetaType<events::parser::ParsedEvent *>("ParsedEvent");
}

EventHandler::~EventHandler() = default;

void EventHandler::handleEvents(const mavlink_message_t &message)
{
    _receiver->processMessage(message);
}

void EventHandler::_eventsLost(int count)
{
    // Events missing from the stream may have belonged to the checks being tracked, so the tracker
    // does not carry on across the gap.
    _healthAndArmingChecks.reset();
    qCWarning(EventsLog) << "Events got lost:" << count << "comp_id:" << _componentId;
}

void EventHandler::_gotEvent(const mavlink_event_t &event)
{
    if (!_parser.hasDefinitions()) {
        // Makes room before appending: with 51 events waiting, the oldest goes, 50 remain, and the
        // new one makes 51 again.
        while (_pendingEvents.size() >= kMaxPendingEvents) {
            _pendingEvents.removeFirst();
        }
        qCDebug(EventsLog) << "No metadata, queuing event, ID:" << event.id << "num pending:" << _pendingEvents.size();
        _pendingEvents.append(event);
        return;
    }
    _handleEvent(event);
}

void EventHandler::_handleEvent(const mavlink_event_t &event)
{
    std::array<uint8_t, events::parser::DefinitionParser::kArgumentBytes> arguments{};
    // The count comes from the destination, so kArgumentBytes must not exceed the argument field
    // of the MAVLink message.
    std::copy_n(event.arguments, arguments.size(), arguments.begin());
    std::unique_ptr<events::parser::ParsedEvent> parsed = _parser.parse(event.id, event.log_levels, arguments);
    if (!parsed) {
        qCWarning(EventsLog) << "Got Event w/o known metadata: ID:" << event.id << "comp id:" << _componentId;
        return;
    }
    qCDebug(EventsLog) << "Got Event: ID:" << parsed->id() << "namespace:" << parsed->eventNamespace().c_str()
                       << "name:" << parsed->name().c_str() << "msg:" << parsed->message().c_str();
    // Has to come before the callback below, which takes over ownership and leaves parsed null.
    if (_healthAndArmingChecks.handleEvent(*parsed)) {
        _healthAndArmingChecksValid = true;
        emit healthAndArmingChecksUpdated();
    }
    if (_onEvent) {
        _onEvent(std::move(parsed));
    }
}

void EventHandler::setMetadata(const QString &metadataJsonFileName)
{
    if (!_parser.loadDefinitionsFile(metadataJsonFileName)) {
        qCWarning(EventsLog) << "Failed to load events JSON metadata file";
        return;
    }
    if (_parser.hasDefinitions()) {
        // The queue is emptied before the replay, so a callback that comes back into this object
        // does not find the same events again. If the file held no events, the queue is kept for a
        // later load.
        const QList<mavlink_event_t> pending = std::exchange(_pendingEvents, {});
        for (const mavlink_event_t &event : pending) {
            _handleEvent(event);
        }
    }
}

int EventHandler::getModeGroup(int32_t customMode) const
{
    // Groups come in ascending id order, so a mode listed in several groups yields the lowest id.
    for (const auto &[groupId, modes] : _parser.navigationModeGroups(_componentId)) {
        if (modes.count(uint32_t(customMode)) > 0) {
            return groupId;
        }
    }
    return -1;
}

bool EventHandler::healthAndArmingChecksSupported() const
{
    // Reads the component's supported_protocols list, so the answer is false until definitions
    // naming this protocol are loaded.
    return _parser.supportedProtocols(_componentId).count("health_and_arming_check") > 0;
}
