// The vehicle-kept settings card file (CBOR) as the remote settings read it when its download has finished.
#include "FTPManager.h"
#include "RemoteSettings.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

#include <QtCore/QDir>
#include <QtCore/QPointer>

namespace {

QPointer<Mrv::RemoteSettings> s_settings;

} // namespace

static void feed(VehicleFuzzRig &, Vehicle *vehicle, FuzzInput &input)
{
    if (!s_settings || s_settings->parent() != vehicle) {
        s_settings = new Mrv::RemoteSettings(vehicle, QStringLiteral("/.telkaro-mrv.cfg"), vehicle);
    }
    // The download is started on the vehicle's FTP manager, then finishes with the input as the file.
    (void)s_settings->load();
    const QString path = QDir(Mrv::RemoteSettings::temporaryDirectory()).filePath(s_settings->downloadFileName());
    const QByteArray file = input.rest();
    ZvtFuzz::writeFile(path, file);
    // As the FTP manager ends the download (the remote settings listen to it).
    emit vehicle->ftpManager()->downloadComplete(path, QString());
    vehicle->ftpManager()->cancelDownload();
    ZvtFuzz::processEvents();
}

ZVT_VEHICLE_FUZZ_TARGET(feed)
