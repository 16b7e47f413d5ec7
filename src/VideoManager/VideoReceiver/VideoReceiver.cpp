/*
 * Keeps the properties that all receivers share and announces their changes. Each setter stores
 * the new value before it emits, so a slot that calls the getter sees the new state, and setting
 * an equal value emits nothing, which stops two-way bindings from looping.
 */
#include "VideoReceiver.h"

VideoReceiver::VideoReceiver(QObject *parent)
    : QObject(parent)
{
}

VideoReceiver::~VideoReceiver() = default;

void VideoReceiver::setName(const QString &name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged(_name);
    }
}

void VideoReceiver::setUri(const QString &uri)
{
    // An empty URI also replaces a null one: the URI has then been set.
    if (uri != _uri || uri.isNull() != _uri.isNull()) {
        _uri = uri;
        emit uriChanged(_uri);
    }
}

void VideoReceiver::setStarted(bool started)
{
    if (started != _started) {
        _started = started;
        emit startedChanged(_started);
    }
}

void VideoReceiver::setLowLatency(bool lowLatency)
{
    if (lowLatency != _lowLatency) {
        _lowLatency = lowLatency;
        emit lowLatencyChanged(_lowLatency);
    }
}

void VideoReceiver::setVideoStreamInfo(ZvtVideoStreamInfo *videoStreamInfo)
{
    // Only the pointer is compared: new contents in the same object send no signal from here.
    if (videoStreamInfo != _videoStreamInfo) {
        _videoStreamInfo = videoStreamInfo;
        emit videoStreamInfoChanged();
    }
}

void VideoReceiver::setSink(void *sink)
{
    if (sink != _sink) {
        _sink = sink;
        emit sinkChanged(_sink);
    }
}

void VideoReceiver::setWidget(QQuickItem *widget)
{
    if (widget != _widget) {
        _widget = widget;
        emit widgetChanged(_widget);
    }
}
