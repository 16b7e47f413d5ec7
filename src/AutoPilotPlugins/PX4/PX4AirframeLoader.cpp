/*
 * Turns airframe XML into a table of groups that the whole process shares. loadAirframeTypes picks
 * the file and passes it with the shared table to readAirframeFile, which walks the XML with a
 * small state machine and adds one record per airframe through addAirframe. airframeGroups only
 * hands out the table and doesn't trigger a load, so loadAirframeTypes has to come first. Nothing
 * here takes a lock, so loading must not overlap with use from another thread.
 */
#include "PX4AirframeLoader.h"

#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QFile>
#include <QtCore/QXmlStreamReader>

ZVT_LOGGING_CATEGORY(PX4AirframeLoaderLog, "PX4AirframeLoaderLog")

namespace {

// Built on first use, so callers don't depend on the order in which static objects of different
// source files are initialised.
AirframeGroupTable &table()
{
    static AirframeGroupTable s_table;
    return s_table;
}

// Set only when a read returns true, so a load that failed and left the table empty is tried again
// on the next call.
bool s_loaded = false;

// Where the parser stands in the expected nesting: airframes, then version, then groups that hold
// airframes. VersionSeen is also the state between two groups.
enum class State { None, InAirframes, VersionSeen, InGroup, InAirframe };

// Creates the group when its first airframe arrives, so a group without airframes never enters the
// table. If two groups share a name, their airframes are merged and the first picture is kept.
void addAirframe(AirframeGroupTable &groups, const QString &group, const QString &image, const QString &name, int id)
{
    auto found = groups.find(group);
    if (found == groups.end()) {
        found = groups.insert(group, AirframeGroupRecord{group, PX4AirframeLoader::imageResource(image), {}});
    }
    found->airframes.append(AirframeRecord{name, id});
}

} // namespace

PX4AirframeLoader::PX4AirframeLoader(QObject *parent)
    : QObject(parent)
{
}

QString PX4AirframeLoader::imageResource(const QString &imageName)
{
    // QFile finds Qt resources under a path that starts with a colon, while QML wants a qrc URL:
    // the name Foo is tested as :/qmlimages/Airframe/Foo.svg and returned as
    // qrc:/qmlimages/Airframe/Foo.svg. An empty or unknown name gets the fallback picture.
    const QString path = QStringLiteral(":/qmlimages/Airframe/%1.svg").arg(imageName);
    if (!imageName.isEmpty() && QFile::exists(path)) {
        return QStringLiteral("qrc") + path;
    }
    return QStringLiteral("qrc:/qmlimages/Airframe/AirframeUnknown.svg");
}

const AirframeGroupTable &PX4AirframeLoader::airframeGroups()
{
    return table();
}

void PX4AirframeLoader::loadAirframeTypes()
{
    if (s_loaded) {
        return;
    }
    qCDebug(PX4AirframeLoaderLog) << "Loading PX4 airframe fact meta data";
    if (!table().isEmpty()) {
        qCWarning(PX4AirframeLoaderLog) << "Internal error";
        return;
    }
    QString path = ZvtAppServices::cachedAirframeMetaDataFile();
    // The built-in copy is used only when the cached file doesn't exist, not when the cached one
    // fails to parse.
    if (!QFile::exists(path)) {
        path = QStringLiteral(":/AutoPilotPlugins/PX4/AirframeFactMetaData.xml");
    }
    qCDebug(PX4AirframeLoaderLog) << "Loading meta data file:" << path;
    s_loaded = readAirframeFile(path, table());
}

// Returns false at the first element that is out of place. Records are added while parsing, so
// airframes met before such a return stay in groups.
bool PX4AirframeLoader::readAirframeFile(const QString &path, AirframeGroupTable &groups)
{
    if (!QFile::exists(path)) {
        qCWarning(PX4AirframeLoaderLog) << "Internal error";
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(PX4AirframeLoaderLog) << "Failed opening airframe XML" << path;
        return false;
    }
    const QByteArray bytes = file.readAll();
    file.close();

    QXmlStreamReader xml(bytes);
    if (xml.hasError()) {
        qCWarning(PX4AirframeLoaderLog) << "Badly formed XML" << xml.errorString();
        return false;
    }
    State state = State::None;
    QString groupName;
    QString groupImage;
    const auto bad = [&xml] {
        qCWarning(PX4AirframeLoaderLog) << "Badly formed XML" << xml.errorString() << "line" << xml.lineNumber();
        return false;
    };
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            // This is a view into the reader's data, valid only until the next read, so it must
            // not be used after readElementText below.
            const QStringView element = xml.name();
            if (element == QLatin1String("airframes")) {
                if (state != State::None) {
                    return bad();
                }
                state = State::InAirframes;
            } else if (element == QLatin1String("version")) {
                if (state != State::InAirframes) {
                    return bad();
                }
                bool ok = false;
                // readElementText also consumes the closing tag, so version needs no case among
                // the end elements below.
                const int version = xml.readElementText().toInt(&ok);
                if (!ok) {
                    return bad();
                }
                if (version < 1) {
                    qDebug() << "Airframe version stamp too old, skipping load. Found:" << version << "Want: 3 File:"
                             << path;
                    return false;
                }
                state = State::VersionSeen;
            } else if (element == QLatin1String("airframe_version_major")
                       || element == QLatin1String("airframe_version_minor")) {
                // Accepted in any state and ignored; their text arrives as character tokens, which
                // the loop passes over.
                continue;
            } else if (element == QLatin1String("airframe_group")) {
                if (state != State::VersionSeen) {
                    qDebug() << "Parameter version stamp not found, skipping load" << path;
                    return false;
                }
                const QXmlStreamAttributes attributes = xml.attributes();
                if (!attributes.hasAttribute(QLatin1String("name")) || !attributes.hasAttribute(QLatin1String("image"))) {
                    return bad();
                }
                groupName = attributes.value(QLatin1String("name")).toString();
                groupImage = attributes.value(QLatin1String("image")).toString();
                qCDebug(PX4AirframeLoaderLog) << "Found group: " << groupName << " image:" << groupImage;
                state = State::InGroup;
            } else if (element == QLatin1String("airframe")) {
                if (state != State::InGroup) {
                    return bad();
                }
                const QXmlStreamAttributes attributes = xml.attributes();
                if (!attributes.hasAttribute(QLatin1String("name")) || !attributes.hasAttribute(QLatin1String("id"))) {
                    return bad();
                }
                const QString name = attributes.value(QLatin1String("name")).toString();
                const int id = attributes.value(QLatin1String("id")).toInt();
                qCDebug(PX4AirframeLoaderLog) << "Found airframe name:" << name << " type:" << groupName << " id:" << id;
                addAirframe(groups, groupName, groupImage, name, id);
                // In this state unknown child elements are let through; anywhere else an unknown
                // element ends the read.
                state = State::InAirframe;
            } else if (state != State::InAirframe) {
                return bad();
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // End tags step back one level, so the next airframe or group finds the state it
            // requires. The end of an unknown child leaves the state alone.
            const QStringView element = xml.name();
            if (element == QLatin1String("airframe")) {
                state = State::InGroup;
            } else if (element == QLatin1String("airframe_group")) {
                state = State::VersionSeen;
            } else if (element == QLatin1String("airframes")) {
                state = State::InAirframes;
            }
        }
    }
    if (xml.hasError()) {
        qCWarning(PX4AirframeLoaderLog) << "Badly formed XML" << xml.errorString() << "line" << xml.lineNumber();
    }
    return true;
}
