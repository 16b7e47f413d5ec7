#include "FirmwarePluginConstants.h"
#include "RemoteIDManagerConstants.h"
#include "VehicleConstants.h"

#include <QtCore/QTranslator>
#include <QtTest/QtTest>

// The vehicle side's fixed texts and blocks: the guided-mode refusal of the vehicle and of the firmware plug-in
// base (kept in their source language when a translation is loaded later) and the remote-ID zero id.
namespace {

class EverythingTranslator : public QTranslator
{
public:
    QString translate(const char *, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        return QStringLiteral("translated ") + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

} // namespace

class VehicleConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void guidedModeText_data();
    void guidedModeText();
    void zeroIdOrMac();
};

void VehicleConstantsTest::guidedModeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("vehicle") << VehicleConstants::guidedModeNotSupportedText;
    QTest::newRow("firmware plug-in base") << FirmwarePluginConstants::guidedModeNotSupportedText;
}

void VehicleConstantsTest::guidedModeText()
{
    QFETCH(QString, text);
    EverythingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QCOMPARE(QObject::tr("Guided mode not supported by Vehicle."),
             QStringLiteral("translated Guided mode not supported by Vehicle."));
    // Built before the translation was there: the source text stays.
    QCOMPARE(text, QStringLiteral("Guided mode not supported by Vehicle."));
    QCoreApplication::removeTranslator(&translator);
}

void VehicleConstantsTest::zeroIdOrMac()
{
    QCOMPARE(RemoteIDManagerConstants::idOrMacSize, qsizetype(20));
    QCOMPARE(RemoteIDManagerConstants::zeroIdOrMac, QByteArray(20, '\0'));
}

QTEST_GUILESS_MAIN(VehicleConstantsTest)
#include "VehicleConstantsTest.moc"
