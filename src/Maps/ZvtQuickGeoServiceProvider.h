#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtQml/QQmlParserStatus>

class ZvtGeoServiceProvider;

// QML "Plugin": names the geo-service provider a map draws with ("Zavolta" for the station's own).
class ZvtQuickGeoServiceProvider : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool isAttached READ isAttached NOTIFY attached)
    Q_PROPERTY(QStringList availableServiceProviders READ availableServiceProviders CONSTANT)

public:
    explicit ZvtQuickGeoServiceProvider(QObject *parent = nullptr);
    ~ZvtQuickGeoServiceProvider() override;

    QString name() const { return _name; }
    void setName(const QString &name);
    bool isAttached() const { return _provider != nullptr; }
    QStringList availableServiceProviders() const;
    /// The provider once the element is complete and named; nullptr before.
    ZvtGeoServiceProvider *provider() const { return _provider; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void nameChanged();
    void attached();

private:
    void _attach();

    QString _name;
    bool _complete = false;
    ZvtGeoServiceProvider *_provider = nullptr;
};
