/*
 * Fills a fixed WPA2-PSK profile template with the network's name, the same name in hex and the
 * passphrase.
 */
#include "WiFiProfile.h"

namespace Mrv {

QString WiFiProfile::build(const QString &ssid, const QString &password)
{
    static const QString kTemplate = QStringLiteral(
        "<?xml version=\"1.0\"?><WLANProfile xmlns=\"http://www.microsoft.com/networking/WLAN/profile/v1\">"
        "<name>%1</name><SSIDConfig><SSID><hex>%2</hex><name>%1</name></SSID></SSIDConfig>"
        "<connectionType>ESS</connectionType><connectionMode>manual</connectionMode><MSM><security>"
        "<authEncryption><authentication>WPA2PSK</authentication><encryption>AES</encryption>"
        "<useOneX>false</useOneX></authEncryption><sharedKey><keyType>passPhrase</keyType>"
        "<protected>false</protected><keyMaterial>%3</keyMaterial></sharedKey></security></MSM></WLANProfile>");
    // toHtmlEscaped covers < > & and "; the apostrophe is the fifth entity.
    const auto escape = [](const QString &text) {
        // The apostrophe is replaced last, so the ampersand of its entity is not escaped again.
        return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&apos;"));
    };
    // The UTF-8 bytes in hex: "AB" gives 4142.
    const QString hex = QString::fromLatin1(ssid.toUtf8().toHex());
    // One call with three strings replaces in a single pass, so a "%3" inside an SSID stays text.
    return kTemplate.arg(escape(ssid), hex, escape(password));
}

} // namespace Mrv
