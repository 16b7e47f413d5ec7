#pragma once

#include "ZvtTestHttpServer.h"
#include "ZvtTestSslServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QSslCertificate>
#include <QtNetwork/QSslConfiguration>
#include <QtNetwork/QSslKey>

// The tests' HTTP server over TLS (ZvtTestSslServer) on 127.0.0.1. Its certificates come from a CA of the test, made
// with openssl once per process in a temporary folder: "trusted" is issued by that CA for IP 127.0.0.1,
// "selfSigned" signs itself. A test trusts the CA through the default TLS configuration (trustTestCa), never by
// switching verification off; the station's requests then accept the trusted server and refuse the other.
//
//     QVERIFY(ZvtTestHttpsServer::trustTestCa());
//     ZvtTestHttpsServer server;
//     QVERIFY(server.listen());
//     server.setRoute("/api", R"({"code":200})");
//     ... post to server.base() + "/api" ...
class ZvtTestHttpsServer : public ZvtTestHttpServer
{
public:
    enum class Certificate { Trusted, SelfSigned };

    explicit ZvtTestHttpsServer(Certificate certificate = Certificate::Trusted)
        : ZvtTestHttpServer(std::make_unique<ZvtTestSslServer>(), QStringLiteral("https"))
    {
        const QString name = certificate == Certificate::Trusted ? QStringLiteral("trusted") : QStringLiteral("selfSigned");
        if (!certificates().made) {
            return;
        }
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        QFile key(certificates().dir.filePath(name + QStringLiteral(".key")));
        if (key.open(QIODevice::ReadOnly)) {
            configuration.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
        }
        configuration.setLocalCertificate(QSslCertificate::fromPath(certificates().dir.filePath(name + QStringLiteral(".pem"))).value(0));
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone); // the server asks no client certificate
        _tlsServer()->setSslConfiguration(configuration);
    }

    /// See ZvtTestSslServer::setHandshakeTimeout.
    void setHandshakeTimeout(int ms) { _tlsServer()->setHandshakeTimeout(ms); }
    /// The filter sees the server's events, among them a new connection's socket added as its child.
    void watchConnections(QObject *filter) { server()->installEventFilter(filter); }
    /// Connections accepted and not yet encrypted.
    int handshaking() const
    {
        int n = 0;
        for (const QSslSocket *socket : server()->findChildren<QSslSocket *>(QString(), Qt::FindDirectChildrenOnly)) {
            n += (socket->state() == QAbstractSocket::ConnectedState && !socket->isEncrypted()) ? 1 : 0;
        }
        return n;
    }

    /// The certificates could be made (openssl ran).
    static bool available() { return certificates().made; }
    /// The test CA's certificate file.
    static QString caCertificatePath() { return certificates().dir.filePath(QStringLiteral("ca.pem")); }
    /// Adds the test CA to the default TLS configuration of this process; false when the certificates are missing.
    static bool trustTestCa()
    {
        if (!available()) {
            return false;
        }
        QSslConfiguration client = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> ca = QSslCertificate::fromPath(caCertificatePath());
        if (ca.isEmpty()) {
            return false;
        }
        if (!client.caCertificates().contains(ca.first())) {
            client.addCaCertificates(ca);
            QSslConfiguration::setDefaultConfiguration(client);
        }
        return true;
    }

private:
    ZvtTestSslServer *_tlsServer() const { return static_cast<ZvtTestSslServer *>(server()); }

    struct Certificates
    {
        QTemporaryDir dir;
        bool made = false;
    };

    static Certificates &certificates()
    {
        static Certificates s_certificates;
        static const bool s_once = [] {
            const QString dir = s_certificates.dir.path();
            auto openssl = [&dir](const QStringList &args) {
                QByteArray err;
                const int code = ZvtTest::runProgram(QStringLiteral("openssl"), args, nullptr, &err, 30000, {}, dir);
                if (code != 0) {
                    qWarning("openssl: %s", err.constData());
                }
                return code == 0;
            };
            const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                                 QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
            QFile ext(dir + QStringLiteral("/trusted.ext"));
            bool made = s_certificates.dir.isValid() && ext.open(QIODevice::WriteOnly)
                        && ext.write("subjectAltName=IP:127.0.0.1\n") > 0;
            ext.close();
            made = made && openssl(QStringList{"req", "-x509"} + ec
                                   + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=Station Test CA"});
            made = made && openssl(QStringList{"req"} + ec + QStringList{"-keyout", "trusted.key", "-out", "trusted.csr", "-subj", "/CN=127.0.0.1"});
            made = made && openssl({"x509", "-req", "-in", "trusted.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                                    "-out", "trusted.pem", "-days", "2", "-extfile", "trusted.ext"});
            made = made && openssl(QStringList{"req", "-x509"} + ec
                                   + QStringList{"-keyout", "selfSigned.key", "-out", "selfSigned.pem", "-days", "2", "-subj",
                                                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
            s_certificates.made = made;
            return made;
        }();
        (void)s_once;
        return s_certificates;
    }
};
