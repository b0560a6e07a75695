/*
 * Turns the program's English texts into the current language through one table per language id,
 * each built from "English=translation" lines of a built-in text resource, and then fills in the
 * brand's values. The constructor takes the id from the system's interface language and loads the
 * Dutch table. Translate finds the table by the id in decimal and the entry by the English text in
 * lower case, keeping the text itself when either is missing. Loading an id again replaces its
 * table and caption whole.
 */
#include "Unit_VoxidraConfiguration2014Translator.h"

#include "branding/Unit_BrandingConfig.h"

#include <QFile>

namespace {

// Both loading and Translate key by this, so "Cancel" and "CANCEL" find the same entry.
QString LookupKey(const QString& aEnglish) {
    return aEnglish.toLower();
}

} // namespace

TVoxidraConfiguration2014Translator::TVoxidraConfiguration2014Translator()
    : mLanguageId(UserInterfaceLanguageId()) {
    LoadLanguage(kLanguageDutch, QStringLiteral("Text"), QStringLiteral("LANG_NEDERLANDS"),
                 QStringLiteral("Nederlands"));
}

QString TVoxidraConfiguration2014Translator::Translate(const QString& aIdentifier) const {
    QString result = aIdentifier;
    // Dutch 19 is looked up as "19"; English has no table unless one was loaded, so its texts pass
    // through unchanged.
    const auto table = mLanguageTranslations.constFind(QString::number(mLanguageId));
    if (table != mLanguageTranslations.constEnd()) {
        const auto entry = table->constFind(LookupKey(aIdentifier));
        if (entry != table->constEnd() && !entry->mTranslation.isEmpty())
            result = entry->mTranslation;
    }
    // Done after translation so translated texts get the brand too; the header goes first, so a
    // "$BrandApplication" inside the header's value is also replaced.
    result.replace(QStringLiteral("$BrandProductHeader"), Brand().ProductHeader);
    result.replace(QStringLiteral("$BrandApplication"), Brand().Application);
    return result;
}

void TVoxidraConfiguration2014Translator::LoadLanguage(uint16_t aLanguageId, const QString& aResourceType,
                                                       const QString& aResourceName,
                                                       const QString& aCaption) {
    LoadLanguageLines(aLanguageId, ResourceLines(aResourceType, aResourceName), aCaption);
}

void TVoxidraConfiguration2014Translator::LoadLanguageLines(uint16_t aLanguageId, const QStringList& aLines,
                                                            const QString& aCaption) {
    TTranslationTable table;
    for (const QString& line : aLines) {
        if (line.startsWith(QStringLiteral("//")) || line.startsWith(u';'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // -1 means no "=", 0 an empty English text: "=Annuleren" is skipped, while
        // "Cancel=Annuleren" splits at 6.
        if (equals <= 0)
            continue;
        const QString english = line.left(equals);
        // Split at the first "=" only: "a=b=c" gives English "a" and translation "b=c".
        const QString translation = line.mid(equals + 1);
        if (translation.isEmpty())
            continue;
        // A later line with the same lower-case text replaces the earlier one.
        table.insert(LookupKey(english), {english, translation});
    }
    mLanguageCaptions.insert(aLanguageId, aCaption);
    // A missing resource still registers the id, with its caption and an empty table, so
    // HasLanguage is true for it.
    mLanguageTranslations.insert(QString::number(aLanguageId), table);
}

bool TVoxidraConfiguration2014Translator::HasLanguage(uint16_t aLanguageId) const {
    return mLanguageTranslations.contains(QString::number(aLanguageId));
}

QStringList TVoxidraConfiguration2014Translator::Keys(uint16_t aLanguageId) const {
    return mLanguageTranslations.value(QString::number(aLanguageId)).keys();
}

// Ids the program knows no language for fall back to English; both Norwegian forms share one id,
// as do Croatian and Serbian.
uint16_t TVoxidraConfiguration2014Translator::PrimaryLanguageId(QLocale::Language aLanguage) {
    switch (aLanguage) {
    case QLocale::Arabic:
        return 0x01;
    case QLocale::Bulgarian:
        return 0x02;
    case QLocale::Catalan:
        return 0x03;
    case QLocale::Chinese:
        return 0x04;
    case QLocale::Czech:
        return 0x05;
    case QLocale::Danish:
        return 0x06;
    case QLocale::German:
        return 0x07;
    case QLocale::Greek:
        return 0x08;
    case QLocale::English:
        return 0x09;
    case QLocale::Spanish:
        return 0x0A;
    case QLocale::Finnish:
        return 0x0B;
    case QLocale::French:
        return 0x0C;
    case QLocale::Hebrew:
        return 0x0D;
    case QLocale::Hungarian:
        return 0x0E;
    case QLocale::Icelandic:
        return 0x0F;
    case QLocale::Italian:
        return 0x10;
    case QLocale::Japanese:
        return 0x11;
    case QLocale::Korean:
        return 0x12;
    case QLocale::Dutch:
        return 0x13;
    case QLocale::NorwegianBokmal:
    case QLocale::NorwegianNynorsk:
        return 0x14;
    case QLocale::Polish:
        return 0x15;
    case QLocale::Portuguese:
        return 0x16;
    case QLocale::Romanian:
        return 0x18;
    case QLocale::Russian:
        return 0x19;
    case QLocale::Croatian:
    case QLocale::Serbian:
        return 0x1A;
    case QLocale::Slovak:
        return 0x1B;
    case QLocale::Swedish:
        return 0x1D;
    case QLocale::Turkish:
        return 0x1F;
    case QLocale::Ukrainian:
        return 0x22;
    case QLocale::Slovenian:
        return 0x24;
    case QLocale::Estonian:
        return 0x25;
    case QLocale::Latvian:
        return 0x26;
    case QLocale::Lithuanian:
        return 0x27;
    default:
        return kLanguageEnglish;
    }
}

uint16_t TVoxidraConfiguration2014Translator::UserInterfaceLanguageId() {
    const QStringList languages = QLocale::system().uiLanguages();
    // The first preferred interface language wins, e.g. "nl-NL" gives Dutch, 19; with no list the
    // system locale's own language is used.
    return PrimaryLanguageId(languages.isEmpty() ? QLocale::system().language()
                                                 : QLocale(languages.first()).language());
}

QStringList TVoxidraConfiguration2014Translator::ResourceLines(const QString& aResourceType,
                                                               const QString& aResourceName) {
    // A resource path such as ":/Text/LANG_NEDERLANDS"; an open failure yields no lines rather
    // than an error.
    QFile file(QStringLiteral(":/") + aResourceType + u'/' + aResourceName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return TableLines(file.readAll());
}

QStringList TVoxidraConfiguration2014Translator::TableLines(const QByteArray& aBytes) {
    // The tables are 7-bit text; Latin-1 reads any stray byte as one character instead of failing.
    QString text = QString::fromLatin1(aBytes);
    // CRLF is folded before lone CRs, so "a\r\nb" gives two lines, not three with an empty one
    // between.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    // A final line end would leave one empty line behind; only that one is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
