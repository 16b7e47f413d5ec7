#pragma once

#include <QtQml/QQmlAbstractUrlInterceptor>

// Loads the edition's copy of a core QML file: "qrc:/P" becomes "qrc:/Custom/P" when ":/Custom/P" exists.
class CustomOverrideInterceptor : public QQmlAbstractUrlInterceptor
{
public:
    CustomOverrideInterceptor() = default;
    ~CustomOverrideInterceptor() override = default;

    QUrl intercept(const QUrl &url, QQmlAbstractUrlInterceptor::DataType type) override;
};
