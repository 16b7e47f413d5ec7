#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>

#include <functional>

class QObject;

// What the GStreamer receiver asks of the edition's video forwarding settings. The edition registers its
// settings object (setInstance); without it the receiver decodes with decodebin3 and forwarding is off.
// Asked from the receiver's worker and streaming threads: implementations answer thread-safely.
class VideoForwardingHooks : public ZvtRegisteredInstance<VideoForwardingHooks>
{
public:
    virtual ~VideoForwardingHooks() = default;

    /// The element factory of the decoder in the decoding and forwarding branches.
    virtual QString currentDecoder() const { return QStringLiteral("decodebin3"); }
    /// Forwarding is enabled by the user.
    virtual bool forwardEnabled() const { return false; }
    /// Where the stream is forwarded to.
    virtual QString forwardUri() const { return QString(); }
    /// Forwarding to forwardUri() could not start; called on the GUI thread with the reason.
    virtual void forwardingFailed(const QString &reason) { (void)reason; }
    /// Calls forwardChanged when forwarding is switched on or off and decoderChanged when the decoder changes,
    /// on context's thread while context lives; false when there is nothing to watch.
    virtual bool watch(QObject *context, std::function<void()> forwardChanged, std::function<void()> decoderChanged)
    {
        (void)context;
        (void)forwardChanged;
        (void)decoderChanged;
        return false;
    }
};
