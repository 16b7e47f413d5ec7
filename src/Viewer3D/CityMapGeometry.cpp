/*
 * Turns the buildings of an OSM parser into vertex data for Qt Quick 3D. The file path comes from
 * a setting and the parser from a property; whichever arrives second starts the parsing. The
 * parser's signals then lead to updateData, which replaces the whole geometry.
 */
#include "CityMapGeometry.h"

#include "OsmParser.h"
#include "SettingsManager.h"
#include "Viewer3DSettings.h"

CityMapGeometry::CityMapGeometry(QQuick3DObject *parent)
    : QQuick3DGeometry(parent)
    , _viewer3DSettings(SettingsManager::instance()->viewer3DSettings())
{
    Fact *osmFilePath = _viewer3DSettings->osmFilePath();
    setOsmFilePath(osmFilePath->rawValue());
    connect(osmFilePath, &Fact::rawValueChanged, this, &CityMapGeometry::setOsmFilePath);
}

void CityMapGeometry::setModelName(const QString &modelName)
{
    _modelName = modelName;
    emit modelNameChanged();
}

void CityMapGeometry::setOsmFilePath(QVariant value)
{
    clear();
    _vertexData.clear();
    setStride(3 * sizeof(float)); // an empty geometry with stride 0 crashes the renderer
    update();
    _osmFilePath = value.toString();
    emit osmFilePathChanged();
    // During construction there is no parser yet, so the path is only stored and setOsmParser
    // parses it later.
    if (_osmParser) {
        _osmParser->parseOsmFile(_osmFilePath);
    }
}

void CityMapGeometry::setOsmParser(OsmParser *osmParser)
{
    if (_osmParser) {
        // Without this the replaced parser would go on triggering rebuilds.
        disconnect(_osmParser, nullptr, this, nullptr);
    }
    _osmParser = osmParser;
    if (_osmParser) {
        // Connected before parsing starts below, so that no signal from it is missed.
        connect(_osmParser, &OsmParser::buildingLevelHeightChanged, this, &CityMapGeometry::updateData);
        connect(_osmParser, &OsmParser::mapChanged, this, &CityMapGeometry::updateData);
    }
    emit osmParserChanged();
    if (_osmParser) {
        _osmParser->parseOsmFile(_osmFilePath);
    }
}

void CityMapGeometry::updateData()
{
    clear();
    setStride(3 * sizeof(float)); // an empty geometry with stride 0 crashes the renderer
    if (!_osmParser || !_osmParser->mapLoaded()) {
        update();
        return;
    }
    _vertexData = _osmParser->buildingToMesh();
    if (!_vertexData.isEmpty()) {
        setVertexData(_vertexData);
        setPrimitiveType(QQuick3DGeometry::PrimitiveType::Triangles);
        // Position is the only attribute, at offset 0: three floats, which fill the 12-byte
        // stride.
        addAttribute(QQuick3DGeometry::Attribute::PositionSemantic, 0, QQuick3DGeometry::Attribute::F32Type);
    }
    update();
}
