/*
 * Builds and frees the default fly view options, which know their owner but have no QObject
 * parent, and gives the checklist's URL.
 */
#include "ZvtOptions.h"

ZvtFlyViewOptions::ZvtFlyViewOptions(ZvtOptions *options, QObject *parent)
    : QObject(parent)
    , _options(options)
{
}

ZvtOptions::ZvtOptions(QObject *parent)
    : QObject(parent)
    , _defaultFlyViewOptions(new ZvtFlyViewOptions(this))
{
}

ZvtOptions::~ZvtOptions()
{
    delete _defaultFlyViewOptions;
}

QUrl ZvtOptions::preFlightChecklistUrl() const
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/FlightDisplay/PreFlightCheckList.qml"));
}
