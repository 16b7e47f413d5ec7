#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>

// One page or map item offered to the user interface: title, QML url and icon, and whether it is offered now.
class QmlComponentInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QUrl url READ url CONSTANT)
    Q_PROPERTY(QUrl icon READ icon CONSTANT)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    QmlComponentInfo(const QString &title, const QUrl &url, const QUrl &icon = QUrl(), QObject *parent = nullptr);

    QString title() const { return _title; }
    QUrl url() const { return _url; }
    QUrl icon() const { return _icon; }
    bool visible() const { return _visible; }
    void setVisible(bool visible);

signals:
    void visibleChanged();

private:
    const QString _title;
    const QUrl _url;
    const QUrl _icon;
    bool _visible = true;
};
