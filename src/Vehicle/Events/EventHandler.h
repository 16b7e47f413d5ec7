#pragma once

#include "DefinitionParser.h"
#include "EventReceiver.h"
#include "HealthAndArmingChecks.h"
#include "ParsedEvent.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QTimer>

#include <functional>
#include <memory>

// The event protocol of one vehicle component: the gap-free stream (EventReceiver), decoding against the
// component's event definitions, the health and arming check tracker, and a queue of events that came before
// the definitions.
class EventHandler : public QObject
{
    Q_OBJECT

public:
    using OnEventFn = std::function<void(std::unique_ptr<events::parser::ParsedEvent> event)>;
    using SendRequestFn = std::function<void(const mavlink_request_event_t &request)>;

    /// The most events kept while no definitions are loaded; a further one pushes out the oldest.
    static constexpr int kMaxPendingEvents = 51;

    EventHandler(QObject *parent, const QString &profile, const OnEventFn &onEvent, const SendRequestFn &sendRequest,
                 uint8_t ourSystemId, uint8_t ourComponentId, uint8_t systemId, uint8_t componentId);
    ~EventHandler() override;

    void handleEvents(const mavlink_message_t &message);
    void setMetadata(const QString &metadataJsonFileName);
    /// The navigation mode group of a custom mode; -1 when none has it.
    int getModeGroup(int32_t customMode) const;

    const HealthAndArmingChecks::Results &healthAndArmingCheckResults() const { return _healthAndArmingChecks.results(); }
    const HealthAndArmingChecks &healthAndArmingChecks() const { return _healthAndArmingChecks; }
    bool healthAndArmingChecksValid() const { return _healthAndArmingChecksValid; }
    /// True when the definitions have a group "health_and_arming_check" (the texts then come as events).
    bool healthAndArmingChecksSupported() const;
    int pendingEventCount() const { return int(_pendingEvents.size()); }
    const events::parser::DefinitionParser &parser() const { return _parser; }

    static std::string escapeHtml(const std::string &text);

signals:
    void healthAndArmingChecksUpdated();

private:
    void _gotEvent(const mavlink_event_t &event);
    void _handleEvent(const mavlink_event_t &event);
    void _eventsLost(int count);

    std::unique_ptr<EventReceiver> _receiver;
    QTimer _timer;
    events::parser::DefinitionParser _parser;
    HealthAndArmingChecks _healthAndArmingChecks;
    bool _healthAndArmingChecksValid = false;
    QList<mavlink_event_t> _pendingEvents;
    OnEventFn _onEvent;
    SendRequestFn _sendRequest;
    const uint8_t _componentId;
};
