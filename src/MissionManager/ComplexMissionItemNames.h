#pragma once

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The names that identify the kinds of complex mission items: the mission controller offers them for insertion
// and creates an item only for an exact match, the plan creators pass them, and each item reports its own.
// Each is translated in the context of its item class while it is built before main, before any translator is
// installed: the names keep their source text for the whole run.
namespace ComplexMissionItemNames {

inline const QString corridorScan = QCoreApplication::translate("CorridorScanComplexItem", "Corridor Scan");
inline const QString fixedWingLanding = QCoreApplication::translate("FixedWingLandingComplexItem", "Fixed Wing Landing");
inline const QString structureScan = QCoreApplication::translate("StructureScanComplexItem", "Structure Scan");
inline const QString survey = QCoreApplication::translate("SurveyComplexItem", "Survey");
inline const QString vtolLanding = QCoreApplication::translate("VTOLLandingComplexItem", "VTOL Landing");

/// All of them, in this order.
inline const QStringList all = {corridorScan, fixedWingLanding, structureScan, survey, vtolLanding};

} // namespace ComplexMissionItemNames
