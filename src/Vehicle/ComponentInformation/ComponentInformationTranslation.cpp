/*
 * Replaces the texts of a JSON metadata file with those of the system locale. downloadAndTranslate
 * picks the translation file's URL from a summary and starts the download; onDownloadCompleted
 * unpacks the file if needed, has it applied and emits downloadComplete. The TS file becomes a
 * table from a path such as "/a/b" to a text, and the rules in the JSON file's own "translation"
 * object steer a recursive walk that builds the same paths. The file to translate is held in one
 * member between start and completion, so one translation has to finish before the next starts.
 */
#include "ComponentInformationTranslation.h"

#include "JsonHelper.h"
#include "ZvtCachedFileDownload.h"
#include "ZvtLZMA.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTemporaryFile.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>
#include <QtCore/QXmlStreamReader>

ZVT_LOGGING_CATEGORY(ComponentInformationTranslationLog, "ComponentInformationTranslationLog")

namespace {

// "#/$defs/name": the first eight characters are the fixed prefix.
QString referencedName(const QJsonObject &rule)
{
    return rule.value(QLatin1String("$ref")).toString().mid(8);
}

} // namespace

ComponentInformationTranslation::ComponentInformationTranslation(QObject *parent, ZvtCachedFileDownload *cachedFileDownload)
    : QObject(parent)
    , _cachedFileDownload(cachedFileDownload)
{
}

// On false nothing is pending and no downloadComplete follows. On true the result arrives later
// through that signal.
bool ComponentInformationTranslation::downloadAndTranslate(const QString &summaryJsonFile, const QString &toTranslateJsonFile,
                                                           int maxCacheAgeSec)
{
    _jsonToTranslate = toTranslateJsonFile;
    // The locale name has the form "de_DE" and has to match a key of the summary exactly; there is
    // no fallback to the bare language.
    const QString url = translationUrlForLocale(summaryJsonFile, QLocale::system().name());
    if (url.isEmpty()) {
        return false;
    }
    // Connected before the download starts, so a completion reported during the call is not
    // missed. The connection lasts for one request, because the downloader is shared and its
    // signal also reports files requested by others.
    connect(_cachedFileDownload, &ZvtCachedFileDownload::downloadComplete, this, &ComponentInformationTranslation::onDownloadCompleted);
    if (!_cachedFileDownload->download(url, maxCacheAgeSec)) {
        qCWarning(ComponentInformationTranslationLog) << "Metadata translation download failed";
        // If the connection stayed, the next request would add a second one and the slot would run
        // twice for one download.
        disconnect(_cachedFileDownload, &ZvtCachedFileDownload::downloadComplete, this, &ComponentInformationTranslation::onDownloadCompleted);
        return false;
    }
    return true;
}

QString ComponentInformationTranslation::translationUrlForLocale(const QString &summaryJsonFile, const QString &locale)
{
    QJsonDocument document;
    QString errorString;
    if (!JsonHelper::parseJsonFile(summaryJsonFile, document, errorString)) {
        qCWarning(ComponentInformationTranslationLog) << "Metadata translation summary json file open failed:" << errorString;
        return QString();
    }
    // The summary maps locale names to objects, as in {"de_DE": {"url": ...}}. A missing locale,
    // or a value that is not an object, both end up as an empty object here.
    const QJsonObject entry = document.object().value(locale).toObject();
    if (entry.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog).noquote() << QStringLiteral("Locale ") + locale + QStringLiteral(" not found in json");
        return QString();
    }
    const QString url = entry.value(QLatin1String("url")).toString();
    if (url.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog).noquote() << QStringLiteral("Locale ") + locale + QStringLiteral(": no url set");
    }
    return url;
}

void ComponentInformationTranslation::onDownloadCompleted(const QString &remoteFile, const QString &localFile, QString errorMsg)
{
    // Comes first, so that downloads others make through the shared downloader no longer reach
    // this slot.
    disconnect(_cachedFileDownload, &ZvtCachedFileDownload::downloadComplete, this, &ComponentInformationTranslation::onDownloadCompleted);

    QString tsFile = localFile;
    bool deleteDownload = false;
    // Compression is recognised by the file extension alone, in either case. Any other file is
    // read as plain TS text.
    if (errorMsg.isEmpty() && (localFile.endsWith(QLatin1String(".lzma"), Qt::CaseInsensitive) ||
                               localFile.endsWith(QLatin1String(".xz"), Qt::CaseInsensitive))) {
        tsFile = QDir(sharedTempDirPath()).filePath(QString::fromLatin1(kDecompressedTsFileName));
        QString inflateError;
        // The size limit applies to the unpacked output, since a small compressed file can expand
        // to a very large one.
        if (ZvtLZMA::decompressFile(localFile, tsFile, &inflateError, kMaxTsFileBytes)) {
            deleteDownload = true;
        } else {
            qCWarning(ComponentInformationTranslationLog) << "Inflate failed" << localFile << inflateError;
            errorMsg = QStringLiteral("Inflate of compressed json failed, ") + remoteFile;
        }
    }

    QString translated;
    if (errorMsg.isEmpty()) {
        translated = translateJsonFile(_jsonToTranslate, tsFile);
        if (translated.isEmpty()) {
            errorMsg = QStringLiteral("Failed to translate json file");
        }
    }
    // Only a download that was unpacked is deleted; the translation has read the unpacked copy by
    // then. A plain TS file stays where the downloader put it.
    if (deleteDownload) {
        QFile::remove(localFile);
    }
    // Exactly one of the two arguments is non-empty: the path of the translated file, or the
    // error.
    emit downloadComplete(translated, errorMsg);
}

// Expects one context per text, whose name element holds the path and whose message holds the
// translation. The pair is stored when the context closes, so malformed XML ends the loop but
// keeps the contexts completed before it. If a context has several messages, the last translation
// counts.
ComponentInformationTranslation::TranslationTable ComponentInformationTranslation::readTsFile(const QByteArray &bytes)
{
    TranslationTable table;
    QXmlStreamReader xml(bytes);
    bool inTs = false;
    bool inContext = false;
    bool inMessage = false;
    QString key;
    QString translation;
    while (!xml.atEnd() && !xml.hasError()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("TS")) {
                inTs = true;
            } else if (!inTs) {
                continue;
            } else if (name == QLatin1String("context")) {
                inContext = true;
                // The state is reset for each context, so a context without a name or translation
                // cannot inherit one from the context before.
                inMessage = false;
                key.clear();
                translation.clear();
            } else if (inContext && name == QLatin1String("message")) {
                inMessage = true;
            } else if (inContext && !inMessage && name == QLatin1String("name")) {
                // This call reads up to and including the closing tag, so the end of this element
                // never reaches the branch below. The view in name belongs to the reader and must
                // not be used after it. A name element inside a message is ignored by the
                // condition above.
                key = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            } else if (inMessage && name == QLatin1String("translation")) {
                translation = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QStringView name = xml.name();
            if (name == QLatin1String("TS")) {
                inTs = false;
            } else if (name == QLatin1String("message")) {
                inMessage = false;
            } else if (inContext && name == QLatin1String("context")) {
                // A text without a translation is left out of the table, and the walk then keeps
                // the original wording.
                if (!xml.hasError() && !key.isEmpty() && !translation.isEmpty()) {
                    table.insert(key, translation);
                }
                inContext = false;
            }
        }
    }
    return table;
}

// Writes the result to a fixed file name in the temporary directory and leaves jsonFile untouched.
// Each run overwrites the previous result, so the caller has to use it before the next
// translation. Every failure returns an empty string, which onDownloadCompleted turns into an
// error message.
QString ComponentInformationTranslation::translateJsonFile(const QString &jsonFile, const QString &tsFile)
{
    qCInfo(ComponentInformationTranslationLog) << "Translating" << jsonFile << "using" << tsFile;

    QJsonDocument document;
    QString errorString;
    if (!JsonHelper::parseJsonFile(jsonFile, document, errorString)) {
        qCWarning(ComponentInformationTranslationLog) << "Metadata json file to translate open failed:" << errorString;
        return QString();
    }
    QJsonObject root = document.object();
    const QJsonObject rules = root.value(QLatin1String("translation")).toObject();
    if (rules.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "json file does not contain 'translation' object";
        return QString();
    }

    QFile ts(tsFile);
    if (!ts.open(QIODevice::ReadOnly)) {
        qCWarning(ComponentInformationTranslationLog) << "Failed opening TS file" << tsFile << ts.errorString();
        return QString();
    }
    const QByteArray bytes = ts.readAll();
    ts.close();

    const TranslationTable table = readTsFile(bytes);
    // An empty table counts as a failure, because the output would merely be a copy of the input.
    if (table.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << "No translations found in TS file";
        return QString();
    }

    QString walkError;
    root = translateDocument(rules, table, root, &walkError);
    // translateDocument returns a usable document even when it gives up, so the error text is the
    // only sign that nothing was translated.
    if (!walkError.isEmpty()) {
        qCWarning(ComponentInformationTranslationLog) << walkError;
        return QString();
    }
    const QString output = QDir(sharedTempDirPath()).filePath(QString::fromLatin1(kTranslatedFileName));
    QFile out(output);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return QString();
    }
    out.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    out.close();
    qCInfo(ComponentInformationTranslationLog) << "JSON file" << jsonFile << "successfully translated to" << output;
    return output;
}

QJsonObject ComponentInformationTranslation::translateDocument(const QJsonObject &rules, const TranslationTable &table, QJsonObject root,
                                                               QString *errorString)
{
    // One Walk serves both passes below, so the step count, the failure flag and the applied
    // references carry over from the first to the second.
    Walk walk{rules.value(QLatin1String("$defs")).toObject(), table};
    QJsonObject result = root;
    if (rules.contains(QLatin1String("items"))) {
        // The path starts empty, so a top-level member "a" has the path "/a".
        result = _translateMembers(walk, QString(), rules.value(QLatin1String("items")).toObject(), result, 0);
    }
    if (rules.contains(QLatin1String("$ref")) && !walk.failed) {
        result = _translateMembers(walk, QString(), walk.defs.value(referencedName(rules)).toObject(), result, 0);
    }
    if (walk.failed) {
        if (errorString) {
            *errorString = QStringLiteral("Translation rules nest deeper than %1 or need more than %2 steps, metadata left untranslated")
                               .arg(kMaxRuleDepth)
                               .arg(kMaxRuleSteps);
        }
        // Returns the document as it came in, not result, so a walk that hit a limit never yields
        // a partly translated file.
        return root;
    }
    return result;
}

bool ComponentInformationTranslation::_step(Walk &walk, int depth)
{
    // Exactly kMaxRuleSteps steps are allowed; the next one fails. Depth alone would not bound the
    // work, because "*" and list rules can branch widely at each level. Once failed is set it
    // stays set, so all levels of the recursion unwind.
    if (!walk.failed && (depth > kMaxRuleDepth || ++walk.steps > kMaxRuleSteps)) {
        walk.failed = true;
    }
    return !walk.failed;
}

// Works on a copy of the object and returns it, so the caller has to store the result.
QJsonObject ComponentInformationTranslation::_translateMembers(Walk &walk, const QString &path, const QJsonObject &items, QJsonObject object,
                                                               int depth)
{
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // "*" applies the rule to every member present: over {"a": 1, "b": 2} it visits path/a and
        // path/b. A member matched by both "*" and its own name goes through both rules in turn.
        const QStringList names = it.key() == QLatin1String("*") ? object.keys() : QStringList{it.key()};
        const QJsonObject rule = it.value().toObject();
        for (const QString &name : names) {
            if (!_step(walk, depth)) {
                return object;
            }
            // Without this test the assignment would add members that the document does not have.
            if (object.contains(name)) {
                object[name] = _translateValue(walk, path + QLatin1Char('/') + name, rule, object.value(name), depth + 1);
            }
        }
    }
    return object;
}

// Applies the parts of a rule in a fixed order: list, translate, translate-global, items, then the
// referenced definition. Each part works on the value the previous one left, and a part the rule
// lacks is skipped.
QJsonValue ComponentInformationTranslation::_translateValue(Walk &walk, const QString &path, const QJsonObject &rule, QJsonValue value,
                                                            int depth)
{
    if (!_step(walk, depth)) {
        // The value returned here does not matter for the result, since translateDocument discards
        // the whole walk after a failure.
        return value;
    }

    if (rule.contains(QLatin1String("list"))) {
        const QJsonObject listRule = rule.value(QLatin1String("list")).toObject();
        const QString key = listRule.value(QLatin1String("key")).toString();
        QJsonArray array = value.toArray();
        for (qsizetype i = 0; i < array.size(); i++) {
            const QJsonValue element = array.at(i);
            // An element is named by its index unless the rule gives a key member that it
            // contains. With the key "id", the element {"id": "roll"} at index 2 of "/axes" has
            // the path "/axes/roll"; without a key it is "/axes/2". Named paths stay valid when
            // the list is reordered.
            QString name = QString::number(i);
            if (!key.isEmpty() && element.isObject() && element.toObject().contains(key)) {
                name = element.toObject().value(key).toString();
            }
            // The list rule itself serves as the rule for each element, so it can hold translate,
            // items or a nested list.
            array[i] = _translateValue(walk, path + QLatin1Char('/') + name, listRule, element, depth + 1);
        }
        value = array;
    }

    if (rule.contains(QLatin1String("translate")) && value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QJsonValue &entry : rule.value(QLatin1String("translate")).toArray()) {
            const QString name = entry.toString();
            if (!object.contains(name)) {
                continue;
            }
            // The text is looked up by its location: member "label" at "/axes/roll" uses the key
            // "/axes/roll/label". If the member is an array, its elements use "/axes/roll/label/0"
            // and so on.
            const QString memberPath = path + QLatin1Char('/') + name;
            const QJsonValue member = object.value(name);
            if (member.isString()) {
                if (walk.table.contains(memberPath)) {
                    object[name] = walk.table.value(memberPath);
                }
            } else if (member.isArray()) {
                QJsonArray array = member.toArray();
                for (qsizetype i = 0; i < array.size(); i++) {
                    const QString elementPath = memberPath + QLatin1Char('/') + QString::number(i);
                    if (walk.table.contains(elementPath)) {
                        array[i] = walk.table.value(elementPath);
                    }
                }
                object[name] = array;
            }
        }
        // JSON objects are copied by value, so the changed copy has to be written back, as with
        // the arrays above.
        value = object;
    }

    if (rule.contains(QLatin1String("translate-global")) && value.isObject()) {
        QJsonObject object = value.toObject();
        for (const QJsonValue &entry : rule.value(QLatin1String("translate-global")).toArray()) {
            const QString name = entry.toString();
            if (!object.contains(name)) {
                continue;
            }
            // Here the key is built from the text instead of its location, so one table entry
            // serves each place where the text occurs. A member "unit" with the text "deg" uses
            // "$globals/unit/deg".
            const QString prefix = QStringLiteral("$globals/") + name + QLatin1Char('/');
            const QJsonValue member = object.value(name);
            if (member.isString()) {
                const QString globalKey = prefix + member.toString();
                // A text missing from the table stays as it is.
                if (walk.table.contains(globalKey)) {
                    object[name] = walk.table.value(globalKey);
                }
            } else if (member.isArray()) {
                QJsonArray array = member.toArray();
                for (qsizetype i = 0; i < array.size(); i++) {
                    const QString globalKey = prefix + array.at(i).toString();
                    if (walk.table.contains(globalKey)) {
                        array[i] = walk.table.value(globalKey);
                    }
                }
                object[name] = array;
            }
        }
        value = object;
    }

    if (rule.contains(QLatin1String("items"))) {
        // Descends into the members under the same path; _translateMembers appends their names.
        value = _translateMembers(walk, path, rule.value(QLatin1String("items")).toObject(), value.toObject(), depth + 1);
    }

    // A definition applied again at the same path would only repeat itself (and a definition that refers to
    // itself would loop).
    if (rule.contains(QLatin1String("$ref"))) {
        const QString name = referencedName(rule);
        if (!walk.appliedRefs.contains(name + QLatin1Char('\n') + path)) {
            // Recorded before the recursion, since a definition that refers to itself would
            // otherwise be entered again before it was noted. The same definition at a deeper path
            // is a different pair and is applied, which lets a recursive definition follow nested
            // data; _step bounds how far that can go.
            walk.appliedRefs.insert(name + QLatin1Char('\n') + path);
            value = _translateValue(walk, path, walk.defs.value(name).toObject(), value, depth + 1);
        }
    }
    return value;
}
