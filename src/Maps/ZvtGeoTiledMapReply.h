#pragma once

#include "ZvtGeoTileSpec.h"

#include <QtCore/QByteArray>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtGui/QImage>

// One tile the map asked for, on its way: it ends once with finished(), carrying either the image bytes and their
// format or an error. Setting an error finishes the reply. abort() ends it early and emits aborted().
class ZvtGeoTiledMapReply : public QObject
{
    Q_OBJECT

public:
    enum Error { NoError, CommunicationError, ParseError, UnknownError };
    Q_ENUM(Error)

    /// The format of the images the map draws.
    static constexpr QImage::Format shownImageFormat = QImage::Format_RGBA8888_Premultiplied;

    explicit ZvtGeoTiledMapReply(const ZvtGeoTileSpec &spec, QObject *parent = nullptr);
    ~ZvtGeoTiledMapReply() override;

    bool isFinished() const { return _finished; }
    bool isAborted() const { return _aborted; }
    Error error() const { return _error; }
    QString errorString() const { return _errorString; }
    bool isCached() const { return _cached; }
    QByteArray mapImageData() const { return _mapImageData; }
    QString mapImageFormat() const { return _mapImageFormat; }
    /// The bytes decoded in the shown format, where the reply decoded them; null otherwise.
    QImage mapImage() const { return _mapImage; }
    ZvtGeoTileSpec tileSpec() const { return _spec; }

    /// Ends the reply without a result; emits aborted() once.
    virtual void abort();

signals:
    void finished();
    void aborted();
    void errorOccurred(ZvtGeoTiledMapReply::Error error, const QString &errorString = QString());

protected:
    /// Sets the error, emits errorOccurred and finishes the reply.
    void setError(Error error, const QString &errorString);
    /// Emits finished() when the reply becomes finished.
    void setFinished(bool done);
    void setCached(bool cached) { _cached = cached; }
    void setMapImageData(const QByteArray &data) { _mapImageData = data; }
    void setMapImageFormat(const QString &format) { _mapImageFormat = format; }
    void setMapImage(const QImage &image) { _mapImage = image; }

private:
    const ZvtGeoTileSpec _spec;
    QByteArray _mapImageData;
    QString _mapImageFormat;
    QImage _mapImage;
    QString _errorString;
    Error _error = NoError;
    bool _finished = false;
    bool _cached = false;
    bool _aborted = false;
};
