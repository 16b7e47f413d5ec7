#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QString>

class ZvtCachedFileDownload;

// Translates a component metadata JSON file: picks the TS file for the system locale from the translation
// summary, downloads it (inflating .xz), and writes a copy of the JSON with the texts that its "translation"
// rules mark replaced by the TS file's translations.
class ComponentInformationTranslation : public QObject
{
    Q_OBJECT

public:
    using TranslationTable = QHash<QString, QString>;

    ComponentInformationTranslation(QObject *parent, ZvtCachedFileDownload *cachedFileDownload);

    static constexpr const char *kTranslatedFileName = "zvt_translated_metadata.json";
    static constexpr const char *kDecompressedTsFileName = "zvt_translation_file_decompressed.ts";
    /// Rule references and nested rules followed deeper than this are not translated: "$ref" may loop.
    static constexpr int kMaxRuleDepth = 64;
    /// The largest TS file an .xz download may inflate to.
    static constexpr qint64 kMaxTsFileBytes = 32 * 1024 * 1024;

    /// True when a download was started; downloadComplete follows exactly once. False when nothing started.
    bool downloadAndTranslate(const QString &summaryJsonFile, const QString &toTranslateJsonFile, int maxCacheAgeSec);

    static QString translationUrlForLocale(const QString &summaryJsonFile, const QString &locale);
    /// The path of the translated copy, empty on failure.
    static QString translateJsonFile(const QString &jsonFile, const QString &tsFile);

    static QJsonObject translateDocument(const QJsonObject &rules, const TranslationTable &table, QJsonObject root);
    static QJsonObject translateMembers(const QString &path, const QJsonObject &defs, const QJsonObject &items,
                                        const TranslationTable &table, QJsonObject object, int depth = 0);
    static QJsonValue translateValue(const QString &path, const QJsonObject &defs, const QJsonObject &rule,
                                     const TranslationTable &table, QJsonValue value, int depth = 0);
    /// The key to translation table of a TS file; what was read before an XML error is kept.
    static TranslationTable readTsFile(const QByteArray &bytes);

signals:
    void downloadComplete(const QString &translatedJsonTempFile, const QString &errorMsg);

private slots:
    void onDownloadCompleted(const QString &remoteFile, const QString &localFile, QString errorMsg);

private:
    ZvtCachedFileDownload *_cachedFileDownload = nullptr;
    QString _jsonToTranslate;
};
