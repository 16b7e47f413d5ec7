// The SD-card explorer's models over a large directory: the simulated vehicle serves a card whose root holds
// thousands of entries (one in ten a directory, names in mixed case so that the listing's order is not the
// tree's), an FTPController lists it, and the bench prints the milliseconds the tree and table models take for
// the first listing (every entry a new row), for a listing again (sizes only), for selecting every row and for
// leaving the directory and coming back; the medians of the runs, beside the time of the FTP listing itself.
// Not a test: run by hand.
//
//     sdcard_tree_bench [--entries 5000] [--runs 5]
#include "FTPController.h"
#include "FileSystemModel.h"
#include "FileSystemTableModel.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QRandomGenerator>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTextStream>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <algorithm>

namespace {

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

void fillCard(const QString &root, int entries)
{
    QRandomGenerator random(86);
    for (int i = 0; i < entries; ++i) {
        QString name = QStringLiteral("entry_%1").arg(i, 5, 10, QLatin1Char('0'));
        if (random.bounded(2)) {
            name[0] = QLatin1Char('E');
        }
        if (i % 10 == 0) {
            QDir().mkpath(root + QLatin1Char('/') + name);
        } else {
            QFile file(root + QLatin1Char('/') + name + QStringLiteral(".bin"));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(QByteArray(int(random.bounded(64)), 'x'));
            }
        }
    }
}

struct Run
{
    double ftpList = 0;
    double firstListing = 0;
    double relisting = 0;
    double selectAll = 0;
    double switchBack = 0;
    int rows = 0;
};

// One listing through the controller: the model's share is the time between the controller's change signal
// reaching a receiver connected before the model and one connected after it.
bool list(FTPController &ftp, FileSystemModel &model, const QString &path, double *modelMs, double *ftpMs)
{
    QElapsedTimer whole;
    QElapsedTimer inModel;
    double spent = 0;
    QObject context;
    QObject::connect(&ftp, &FTPController::directoryEntriesChanged, &context, [&]() { inModel.start(); });
    model.setFtpController(&ftp);
    QObject::connect(&ftp, &FTPController::directoryEntriesChanged, &context, [&]() {
        if (!ftp.directoryEntries().isEmpty()) {
            spent = msSince(inModel);
        }
    });
    QSignalSpy done(&ftp, &FTPController::listDirectoryComplete);
    whole.start();
    if (!model.listDirectory(path) || !done.wait(120000) || !done.at(0).at(1).toString().isEmpty()) {
        return false;
    }
    *ftpMs = msSince(whole);
    *modelMs = spent;
    model.setFtpController(nullptr);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    QCommandLineParser parser;
    parser.addOption({QStringLiteral("entries"), QStringLiteral("Entries in the card's root."), QStringLiteral("n"),
                      QStringLiteral("5000")});
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Listings measured."), QStringLiteral("n"), QStringLiteral("5")});
    parser.process(app);
    const int entries = std::clamp(parser.value(QStringLiteral("entries")).toInt(), 1, 8000);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());
    QTextStream out(stdout);

    QTemporaryDir card;
    fillCard(card.path(), entries);
    auto *sim = new ZvtSimVehicle;
    SharedLinkConfigurationPtr config =
        VehicleTest::connectSimVehicle(*sim, {"--rate", "0", "--autopilot", "ardupilot", "--ftp-root", card.path()});
    Vehicle *vehicle = config ? VehicleTest::waitForVehicle(1, 10000) : nullptr;
    if (!vehicle || !QTest::qWaitFor([vehicle]() { return vehicle->isInitialConnectComplete(); }, 60000)) {
        out << "The simulated vehicle did not connect\n";
        return 1;
    }
    FTPController ftp;

    QList<Run> results;
    for (int i = 0; i < runs; ++i) {
        Run run;
        FileSystemModel model;
        FileSystemTableModel *table = model.tableModel();
        double unused = 0;
        if (!list(ftp, model, QStringLiteral("/"), &run.firstListing, &run.ftpList)
            || !list(ftp, model, QStringLiteral("/"), &run.relisting, &unused)) {
            out << "The listing failed: " << ftp.errorString() << "\n";
            return 1;
        }
        run.rows = table->rowCount();
        QElapsedTimer timer;
        timer.start();
        table->selectedAll(true);
        run.selectAll = msSince(timer);
        const QModelIndex root = model.index(0, 0);
        timer.start();
        model.setCurrentIndex(model.index(0, 0, root));
        model.setCurrentIndex(root);
        run.switchBack = msSince(timer);
        results.append(run);
    }

    const auto column = [&results](double Run::*field) {
        QList<double> values;
        for (const Run &run : results) {
            values.append(run.*field);
        }
        return median(values);
    };
    out << "Entries in the listing: " << entries << " (" << results.first().rows << " rows in the table)\n";
    out << QStringLiteral("FTP listing, whole:           %1 ms\n").arg(column(&Run::ftpList), 0, 'f', 1);
    out << QStringLiteral("First listing, models:        %1 ms\n").arg(column(&Run::firstListing), 0, 'f', 1);
    out << QStringLiteral("Listing again, models:        %1 ms\n").arg(column(&Run::relisting), 0, 'f', 1);
    out << QStringLiteral("Select every row:             %1 ms\n").arg(column(&Run::selectAll), 0, 'f', 1);
    out << QStringLiteral("Leave the directory and back: %1 ms\n").arg(column(&Run::switchBack), 0, 'f', 1);
    out.flush();
    (void)VehicleTest::closeSimVehicle(config, sim);
    return 0;
}
