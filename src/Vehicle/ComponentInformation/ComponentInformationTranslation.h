#pragma once

#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QSet>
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
    /// Rule references and nested rules followed deeper than this fail the translation.
    static constexpr int kMaxRuleDepth = 64;
    /// Rule applications one document may take before its translation fails.
    static constexpr int kMaxRuleSteps = 500000;
    /// The largest TS file an .xz download may inflate to.
    static constexpr qint64 kMaxTsFileBytes = 32 * 1024 * 1024;

    /// True when a download was started; downloadComplete follows exactly once. False when nothing started.
    bool downloadAndTranslate(const QString &summaryJsonFile, const QString &toTranslateJsonFile, int maxCacheAgeSec);

    static QString translationUrlForLocale(const QString &summaryJsonFile, const QString &locale);
    /// The path of the translated copy, empty on failure.
    static QString translateJsonFile(const QString &jsonFile, const QString &tsFile);

    /// The translated root; when the rules need more than the depth or step bound, the untranslated root and
    /// the reason in errorString.
    static QJsonObject translateDocument(const QJsonObject &rules, const TranslationTable &table, QJsonObject root,
                                         QString *errorString = nullptr);
    /// The key to translation table of a TS file; what was read before an XML error is kept.
    static TranslationTable readTsFile(const QByteArray &bytes);

signals:
    void downloadComplete(const QString &translatedJsonTempFile, const QString &errorMsg);

private slots:
    void onDownloadCompleted(const QString &remoteFile, const QString &localFile, QString errorMsg);

private:
    // One walk of the rules over one document: the bounds, and each definition applied once per path.
    struct Walk
    {
        QJsonObject defs;
        const TranslationTable &table;
        int steps = 0;
        bool failed = false;
        QSet<QString> appliedRefs;
    };
    static bool _step(Walk &walk, int depth);
    static QJsonObject _translateMembers(Walk &walk, const QString &path, const QJsonObject &items, QJsonObject object, int depth);
    static QJsonValue _translateValue(Walk &walk, const QString &path, const QJsonObject &rule, QJsonValue value, int depth);

    ZvtCachedFileDownload *_cachedFileDownload = nullptr;
    QString _jsonToTranslate;
};
