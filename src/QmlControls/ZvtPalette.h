#pragma once

#include <QtCore/QObject>

// The user interface's colour sets. So far only the process-wide theme that the settings switch.
class ZvtPalette : public QObject
{
    Q_OBJECT

public:
    enum Theme { Light = 0, Dark };
    Q_ENUM(Theme)

    explicit ZvtPalette(QObject *parent = nullptr);
    ~ZvtPalette() override;

    static int globalTheme();
    /// Stores the theme and tells every live palette, when it differs from the stored one.
    static void setGlobalTheme(int theme);

signals:
    void paletteChanged();
};
