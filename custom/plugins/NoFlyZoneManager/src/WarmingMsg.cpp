/*
 * Implements a banner whose setters emit only on a real change, so bindings are not run again for
 * nothing. The popup's visibility, the user's hiding of it and the clock started by that hiding
 * work together in setMsgVisible() and setHideMoment().
 */
#include "WarmingMsg.h"

#include "ZvtTimerScale.h"

#include <QtQml/QJSEngine>

WarmingMsg::WarmingMsg(int level, QObject *parent)
    : QObject(parent)
    , _level(level)
{
    // Without this, the QML engine could claim an object without a parent that an invokable method
    // returns to it, and garbage-collect it while C++ still uses it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

void WarmingMsg::setVisible(bool visible)
{
    if (_visible != visible) {
        _visible = visible;
        emit visibleChanged();
    }
    if (!visible) {
        setMsg(QString());
        setFlashing(false);
    }
}

void WarmingMsg::setMsg(const QString &msg)
{
    if (_msg != msg) {
        _msg = msg;
        emit msgChanged();
    }
}

void WarmingMsg::setMsgVisible(bool msgVisible)
{
    if (_msgVisible == msgVisible) {
        return;
    }
    if (!_hideMoment) {
        _msgVisible = msgVisible;
        emit msgVisibleChanged();
        return;
    }
    // A request during the interval is dropped, not remembered, so the caller has to ask again
    // after it.
    if (msgVisible && _hiddenAt.isValid() && _hiddenAt.elapsed() > ZvtTimerScale::ms(qint64(reShowIntervalMs))) {
        _msgVisible = true;
        _hideMoment = false;
        emit hideMomentChanged();
        emit msgVisibleChanged();
    }
}

void WarmingMsg::setLevel(int level)
{
    if (_level != level) {
        _level = level;
        emit levelChanged();
    }
}

void WarmingMsg::setHideMoment(bool hideMoment)
{
    if (_hideMoment == hideMoment) {
        return;
    }
    _hideMoment = hideMoment;
    if (hideMoment) {
        // Each new hiding restarts the interval from zero.
        _hiddenAt.start();
        _msgVisible = false;
        emit msgVisibleChanged();
    }
    emit hideMomentChanged();
}

void WarmingMsg::setFlashing(bool flashing)
{
    if (_flashing != flashing) {
        _flashing = flashing;
        emit flashingChanged();
    }
}

void WarmingMsg::setBackgroundSize(float backgroundSize)
{
    if (_backgroundSize != backgroundSize) {
        _backgroundSize = backgroundSize;
        emit backgroundSizeChanged();
    }
}

void WarmingMsg::setUpdateMap(bool updateMap)
{
    if (_updateMap != updateMap) {
        _updateMap = updateMap;
        emit updateMapChanged();
    }
}

void WarmingMsg::appendMsg(const QString &text)
{
    // "A" followed by "B" gives two lines; "A" followed by "A" stays one.
    setMsg(_msg.isEmpty() || _msg == text ? text : _msg + QLatin1Char('\n') + text);
}
