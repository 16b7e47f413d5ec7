#pragma once

#include <QtCore/QObject>
#include <QtGui/QImage>

// Captures a visible QML item as an image (waiting up to 1 s for the grab), whole or a part of it.
class ImageHandler : public QObject
{
    Q_OBJECT

public:
    explicit ImageHandler(QObject *parent = nullptr);

    /// A null image when the object is no item of a visible window.
    QImage extractQImage(QObject *imageObj, int offsetX = 0, int offsetY = 0, int width = 0, int height = 0);

public slots:
    void save(QObject *imageObj, const QString &path, int offsetX = 0, int offsetY = 0, int width = 0,
              int height = 0);
};
