/*
 * Stores the name set from QML and creates the provider once, as soon as the element is both
 * complete and named, whichever comes last; attached then tells a waiting map.
 */
#include "ZvtQuickGeoServiceProvider.h"

#include "ZvtGeoServiceProvider.h"

#include <QtQml/QQmlEngine>

ZvtQuickGeoServiceProvider::ZvtQuickGeoServiceProvider(QObject *parent)
    : QObject(parent)
{
}

ZvtQuickGeoServiceProvider::~ZvtQuickGeoServiceProvider() = default;

void ZvtQuickGeoServiceProvider::setName(const QString &name)
{
    if (name == _name) {
        return;
    }
    _name = name;
    emit nameChanged();
    // Before completion the name is only stored, and componentComplete attaches.
    if (_complete && !_provider) {
        _attach();
    }
}

QStringList ZvtQuickGeoServiceProvider::availableServiceProviders() const
{
    return ZvtGeoServiceProvider::availableServiceProviders();
}

void ZvtQuickGeoServiceProvider::componentComplete()
{
    _complete = true;
    _attach();
}

void ZvtQuickGeoServiceProvider::_attach()
{
    // An element completed without a name stays detached until setName brings one.
    if (_name.isEmpty()) {
        return;
    }
    // Once attached the provider stays: the maps drawing with it hold its engine.
    _provider = new ZvtGeoServiceProvider(_name, {}, qmlEngine(this), this);
    emit attached();
}
