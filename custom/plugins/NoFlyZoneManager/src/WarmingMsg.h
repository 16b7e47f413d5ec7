#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QString>

// One warning banner of the no-fly-zone manager: an edge glow over the map while visible, and a popup with its
// text while the popup is allowed. A popup the user hid comes back only after reShowIntervalMs.
class WarmingMsg : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool msgVisible READ msgVisible WRITE setMsgVisible NOTIFY msgVisibleChanged)
    Q_PROPERTY(QString msg READ msg WRITE setMsg NOTIFY msgChanged)
    Q_PROPERTY(int level READ level WRITE setLevel NOTIFY levelChanged)
    Q_PROPERTY(bool hideMoment READ hideMoment WRITE setHideMoment NOTIFY hideMomentChanged)
    Q_PROPERTY(bool flashing READ flashing WRITE setFlashing NOTIFY flashingChanged)
    Q_PROPERTY(float backgroundSize READ backgroundSize WRITE setBackgroundSize NOTIFY backgroundSizeChanged)
    Q_PROPERTY(bool updateMap READ updateMap WRITE setUpdateMap NOTIFY updateMapChanged)

public:
    static constexpr int reShowIntervalMs = 20000;

    explicit WarmingMsg(int level, QObject *parent = nullptr);

    bool visible() const { return _visible; }
    bool msgVisible() const { return _msgVisible; }
    QString msg() const { return _msg; }
    int level() const { return _level; }
    bool hideMoment() const { return _hideMoment; }
    bool flashing() const { return _flashing; }
    float backgroundSize() const { return _backgroundSize; }
    bool updateMap() const { return _updateMap; }

    /// Hiding also empties the text and stops the flashing, also on a banner already hidden.
    void setVisible(bool visible);
    void setMsg(const QString &msg);
    /// While the user has hidden the popup, true is taken only once reShowIntervalMs have passed.
    void setMsgVisible(bool msgVisible);
    void setLevel(int level);
    void setHideMoment(bool hideMoment);
    void setFlashing(bool flashing);
    void setBackgroundSize(float backgroundSize);
    void setUpdateMap(bool updateMap);

    /// Adds the text as a new line, unless the text is the whole message already.
    Q_INVOKABLE void appendMsg(const QString &text);

signals:
    void visibleChanged();
    void msgVisibleChanged();
    void msgChanged();
    void levelChanged();
    void hideMomentChanged();
    void flashingChanged();
    void backgroundSizeChanged();
    void updateMapChanged();

private:
    bool _visible = false;
    bool _msgVisible = true;
    QString _msg;
    int _level = 0;
    bool _hideMoment = false;
    bool _flashing = false;
    float _backgroundSize = 0.05f;
    bool _updateMap = false;
    QElapsedTimer _hiddenAt;
};
