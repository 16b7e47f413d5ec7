/*
 * Hands its name and log category to MrvFeatureSwitchPlugin, which supplies the behaviour, and
 * adds only the description text.
 */
#include "WindDirectionpointer.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(WindDirectionpointerLog, "gcs.plugins.windDirectionpointer")

WindDirectionpointer::WindDirectionpointer(QObject *parent)
    : MrvFeatureSwitchPlugin(QStringLiteral("WindDirectionpointer"), &WindDirectionpointerLog, parent)
{
}

QString WindDirectionpointer::description() const
{
    return QStringLiteral("提供风向指针功能");
}
