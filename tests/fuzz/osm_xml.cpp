// OpenStreetMap XML files as the 3D view loads them: the file named by the view's setting, read on the parser's
// worker thread, then the building outlines turned into the city geometry's triangle mesh.
#include "CityMapGeometry.h"
#include "OsmParser.h"
#include "OsmParserThread.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"
#include "ZvtFuzz.h"

namespace {

OsmParser *s_parser = nullptr;
CityMapGeometry *s_geometry = nullptr;
bool s_parsed = false;

// The setting's text when no file is chosen: the view empties.
const QString kNoFile = QStringLiteral("Please select an OSM file");

Fact *osmFilePath()
{
    return SettingsManager::instance()->viewer3DSettings()->osmFilePath();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    (void)ZvtFuzz::startApplication(argc, argv);
    SettingsManager::instance()->init();
    osmFilePath()->setRawValue(kNoFile);
    s_parser = new OsmParser;
    s_geometry = new CityMapGeometry;
    s_geometry->setOsmParser(s_parser);
    // Connected after the parser's own slot: by the time it runs, the mesh of the load is built.
    QObject::connect(s_parser->osmParserThread(), &OsmParserThread::fileParsed, s_parser, []() { s_parsed = true; });
    return 0;
}

// The input is the file.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!s_geometry) {
        return 0;
    }
    const QString path = ZvtFuzz::writeFile(QStringLiteral("fuzz.osm"), data, size);
    s_parsed = false;
    osmFilePath()->setRawValue(path);
    (void)ZvtFuzz::waitFor([]() { return s_parsed; }, 20000);
    (void)s_geometry->vertexData();
    // The view emptied again: the worker has handled the request and the tables are clear.
    osmFilePath()->setRawValue(kNoFile);
    OsmParserThread *thread = s_parser->osmParserThread();
    (void)ZvtFuzz::waitFor([thread]() { return thread->tablesRequest() == thread->requestCount(); });
    ZvtFuzz::processEvents();
    return 0;
}
