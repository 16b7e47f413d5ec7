#pragma once

#include "ZvtOptions.h"

// The edition's fly-view options: every flag keeps the core's value.
class CustomFlyViewOptions : public ZvtFlyViewOptions
{
    Q_OBJECT

public:
    explicit CustomFlyViewOptions(ZvtOptions *options, QObject *parent = nullptr)
        : ZvtFlyViewOptions(options, parent)
    {
    }
};
