/*
 * Compares the constants of two headers with literal texts, so that a changed spelling, case or
 * list order fails here. Two of the tests are table driven: QtTest runs the matching `_data` slot
 * first and then the test once per row. The translation test installs a translator in the
 * application object, which the whole process shares, and takes it out again at its end.
 */
#include "ComplexMissionItemNames.h"
#include "PlanMasterControllerConstants.h"

#include <QtCore/QTranslator>
#include <QtTest/QtTest>

// The mission side's names: complex-item kinds (matched exactly, and kept in their source language when a
// translation is loaded later) and the temporary plan files' names.
namespace {

// Translates every text of the item contexts, as a loaded translation would.
class EverythingTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char * = nullptr, int = -1) const override
    {
        // The context decides: "SurveyComplexItem" has the suffix, so "Survey" becomes "translated
        // Survey". For another context the null string tells Qt that there is no entry here, and
        // the lookup falls back to the next translator or the source text.
        return QString::fromLatin1(context).endsWith(QLatin1String("ComplexItem"))
                   ? QStringLiteral("translated ") + QString::fromUtf8(sourceText)
                   : QString();
    }
    // A QTranslator without a loaded file counts as empty, and installTranslator() returns false
    // for an empty one, so the check in namesStayInSourceLanguage() depends on this override.
    bool isEmpty() const override { return false; }
};

} // namespace

class MissionManagerConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void complexItemNames_data();
    void complexItemNames();
    void exactMatchOnly_data();
    void exactMatchOnly();
    void namesStayInSourceLanguage();
    void tempPlanNames();
};

void MissionManagerConstantsTest::complexItemNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The position in `all` is pinned too, so reordering that list fails even when the spelling
    // stays right.
    QTest::addColumn<int>("index");
    QTest::newRow("corridor scan") << ComplexMissionItemNames::corridorScan << "Corridor Scan" << 0;
    QTest::newRow("fixed-wing landing") << ComplexMissionItemNames::fixedWingLanding << "Fixed Wing Landing" << 1;
    QTest::newRow("structure scan") << ComplexMissionItemNames::structureScan << "Structure Scan" << 2;
    QTest::newRow("survey") << ComplexMissionItemNames::survey << "Survey" << 3;
    QTest::newRow("VTOL landing") << ComplexMissionItemNames::vtolLanding << "VTOL Landing" << 4;
}

void MissionManagerConstantsTest::complexItemNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QFETCH(int, index);
    QCOMPARE(name, expected);
    QCOMPARE(ComplexMissionItemNames::all.size(), 5);
    QCOMPARE(ComplexMissionItemNames::all.at(index), expected);
}

void MissionManagerConstantsTest::exactMatchOnly_data()
{
    QTest::addColumn<QString>("requested");
    QTest::addColumn<bool>("matches");
    QTest::newRow("exact") << "Survey" << true;
    QTest::newRow("lower case") << "survey" << false;
    QTest::newRow("upper case") << "SURVEY" << false;
    QTest::newRow("trailing blank") << "Survey " << false;
    QTest::newRow("other kind") << "VTOL Landing" << true;
    // Differs from the listed name in one letter, "landing" against "Landing", and must still be
    // refused.
    QTest::newRow("other kind, other case") << "VTOL landing" << false;
}

void MissionManagerConstantsTest::exactMatchOnly()
{
    QFETCH(QString, requested);
    QFETCH(bool, matches);
    QCOMPARE(ComplexMissionItemNames::all.contains(requested, Qt::CaseSensitive), matches);
}

void MissionManagerConstantsTest::namesStayInSourceLanguage()
{
    EverythingTranslator translator;
    QVERIFY(QCoreApplication::installTranslator(&translator));
    // The translation is there, yet the names built before it keep their source text.
    QCOMPARE(QCoreApplication::translate("SurveyComplexItem", "Survey"), QStringLiteral("translated Survey"));
    QCOMPARE(ComplexMissionItemNames::survey, QStringLiteral("Survey"));
    QCOMPARE(ComplexMissionItemNames::all,
             (QStringList{"Corridor Scan", "Fixed Wing Landing", "Structure Scan", "Survey", "VTOL Landing"}));
    // The translator is a local object, and tests that run after this one should see source texts
    // again.
    QCoreApplication::removeTranslator(&translator);
}

void MissionManagerConstantsTest::tempPlanNames()
{
    QCOMPARE(PlanMasterControllerConstants::vehicleTempDirectory, QStringLiteral(".Mrv_VTEMP"));
    QCOMPARE(PlanMasterControllerConstants::editorSuffix, QStringLiteral("-editor"));
    QCOMPARE(PlanMasterControllerConstants::vehicleTempPrefix, QStringLiteral("vehicle"));
    QCOMPARE(PlanMasterControllerConstants::sitlTempPrefix, QStringLiteral("sitl"));
}

QTEST_GUILESS_MAIN(MissionManagerConstantsTest)
#include "MissionManagerConstantsTest.moc"
