#pragma once

#include <QHash>
#include <QLocale>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstdint>

// Every text the user sees is written in English in the program and passes through Translate before
// it is shown. Tables are keyed by the Windows primary language id, because that id is also what
// script files name in their translations (English 9, Dutch 19); English has no table.
class TVoxidraConfiguration2014Translator {
public:
    static constexpr uint16_t kLanguageEnglish = 9;
    static constexpr uint16_t kLanguageDutch = 19;

    // Takes the language of the user's interface and loads the built-in Dutch table.
    TVoxidraConfiguration2014Translator();

    uint16_t LanguageId() const { return mLanguageId; }
    void SetLanguageId(uint16_t aLanguageId) { mLanguageId = aLanguageId; }

    // The translation of an English text in the current language (the text itself when there is
    // none), with "$BrandProductHeader" and then "$BrandApplication" replaced by the brand's values.
    // Other tokens ("$Application", "$Field", "$Count") are left for the caller.
    QString Translate(const QString& aIdentifier) const;

    // Builds a table from a text resource (type and name, e.g. "Text" and "LANG_NEDERLANDS"); a
    // missing resource gives an empty table.
    void LoadLanguage(uint16_t aLanguageId, const QString& aResourceType, const QString& aResourceName,
                      const QString& aCaption);
    // Builds a table from lines of "English=translation"; lines starting with "//" or ";" are
    // comments, a line is split at its first "=", and a later line for the same text wins.
    void LoadLanguageLines(uint16_t aLanguageId, const QStringList& aLines, const QString& aCaption);

    bool HasLanguage(uint16_t aLanguageId) const;
    QString LanguageCaption(uint16_t aLanguageId) const { return mLanguageCaptions.value(aLanguageId); }
    // The ids that have a table, in ascending order.
    QList<uint16_t> Languages() const { return mLanguageCaptions.keys(); }
    // The English texts of a table in lower case, for checks of its coverage.
    QStringList Keys(uint16_t aLanguageId) const;

    // The Windows primary language id of a language; English for the ones this program does not know.
    static uint16_t PrimaryLanguageId(QLocale::Language aLanguage);
    // The primary language id of the user's interface language.
    static uint16_t UserInterfaceLanguageId();
    // The lines of a text resource built into the program; none when it is missing.
    static QStringList ResourceLines(const QString& aResourceType, const QString& aResourceName);
    // The lines of a table's bytes, whatever line ends they have.
    static QStringList TableLines(const QByteArray& aBytes);

private:
    struct TTranslationEntry {
        QString mEnglish;
        QString mTranslation;
    };
    using TTranslationTable = QHash<QString, TTranslationEntry>; // keyed by the English text in lower case

    uint16_t mLanguageId = kLanguageEnglish;
    QMap<QString, TTranslationTable> mLanguageTranslations; // keyed by the language id in decimal
    QMap<uint16_t, QString> mLanguageCaptions;
};
