// A translation table's text: every text it translates comes out as the last line for that text says.
#include "FuzzSupport.h"

#include "branding/Unit_BrandingConfig.h"
#include "i18n/Unit_VoxidraConfiguration2014Translator.h"

#include <QHash>

// The translator is static, so one object serves every input, and each run loads this input's
// lines into it as Dutch before checking what it translates.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    using TTranslator = TVoxidraConfiguration2014Translator;
    static TTranslator translator;
    const QStringList lines = TTranslator::TableLines(FuzzBytes(aData, aSize));
    translator.LoadLanguageLines(TTranslator::kLanguageDutch, lines, QStringLiteral("Nederlands"));
    translator.SetLanguageId(TTranslator::kLanguageDutch);

    // Keyed by lower-case English, so a later line for the same text in any case replaces the
    // earlier one: "Open=Openen" then "OPEN=Open" leaves "open" mapped to {"OPEN", "Open"}.
    QHash<QString, std::pair<QString, QString>> expected; // lower-case English: English, translation
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(u'=');
        // Lines starting with "//" or ";", lines with no "=", with "=" first (no English) or with
        // "=" last (no translation) are expected to give no entry.
        if (line.startsWith(QStringLiteral("//")) || line.startsWith(u';') || equals <= 0 ||
            equals + 1 == line.size())
            continue;
        expected.insert(line.left(equals).toLower(), {line.left(equals), line.mid(equals + 1)});
    }
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QString translation = it->second;
        // The expected text has the brand's placeholders filled in, which is how the comparison
        // expects Translate to hand it back.
        translation.replace(QStringLiteral("$BrandProductHeader"), Brand().ProductHeader);
        translation.replace(QStringLiteral("$BrandApplication"), Brand().Application);
        if (translator.Translate(it->first) != translation)
            FuzzFinding("a text is not translated as its line says", it->first);
    }
    // The table must hold one text for each distinct lower-case English text in the lines.
    if (translator.Keys(TTranslator::kLanguageDutch).size() != expected.size())
        FuzzFinding("the table holds another number of texts than it has lines for");
    return 0;
}
