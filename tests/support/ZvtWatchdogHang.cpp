// A test program that hangs where its first argument says ("start": before its test functions; "initTestCase":
// in it), for ZvtTestWatchdogTest.
#include <QtCore/QCoreApplication>
#include <QtTest/QtTest>

#include <cstring>

#include <unistd.h>

__attribute__((noinline)) void zvtHangHere()
{
    for (;;) {
        ::pause();
    }
}

class ZvtWatchdogHang : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { zvtHangHere(); }
    void never() {}
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "start") == 0) {
        zvtHangHere();
    }
    ZvtWatchdogHang test;
    return QTest::qExec(&test, 1, argv);
}

#include "ZvtWatchdogHang.moc"
