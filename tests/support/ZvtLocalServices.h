#pragma once

#include "ZvtServiceUrls.h"
#include "ZvtTestHttpServer.h"

#include <QtCore/QBuffer>
#include <QtCore/QUrl>
#include <QtGui/QColor>
#include <QtGui/QImage>

// The outside hosts of a test, on 127.0.0.1: while it lives, every service URL of the station goes to it
// (ZvtServiceUrls' host override), so that a test reaches for no host outside the machine and waits for no name
// lookup. It answers a tile with a grey PNG, and every other service's request with 404, as a host that cannot be
// reached fails it: an elevation request (under "/api/"), the network clock's page "/", a version file ("*.txt")
// and a release list (under "/repos/"). A test that serves tiles or heights of its own points the station at its
// server as before: URLs to the loopback address are not redirected, and its own override replaces this one. The
// override it replaced comes back when it goes. A station process started by a test gets server().base() as its
// ZVT_SERVICE_HOST.
class ZvtLocalServices
{
public:
    ZvtLocalServices()
        : _replaced(ZvtServiceUrls::hostOverride())
    {
        _server.setHandler([tile = tilePng()](const ZvtTestHttpServer::Request &request) {
            if (!isTile(request.path)) {
                return ZvtTestHttpServer::Route{404, "Not Found", QByteArray()};
            }
            return ZvtTestHttpServer::Route{200, "OK", tile, {{"Content-Type", "image/png"}}};
        });
        if (_server.listen()) {
            ZvtServiceUrls::setHostOverride(QUrl(_server.base()));
        }
    }
    ~ZvtLocalServices() { ZvtServiceUrls::setHostOverride(_replaced); }
    ZvtLocalServices(const ZvtLocalServices &) = delete;
    ZvtLocalServices &operator=(const ZvtLocalServices &) = delete;

    const ZvtTestHttpServer &server() const { return _server; }

private:
    static bool isTile(const QByteArray &path)
    {
        return path != "/" && !path.startsWith("/api/") && !path.startsWith("/repos/") && !path.endsWith(".txt");
    }

    static QByteArray tilePng()
    {
        QImage image(256, 256, QImage::Format_RGB32);
        image.fill(QColor(0xb0, 0xb0, 0xa8));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    QUrl _replaced;
    ZvtTestHttpServer _server;
};
