/*
 * Turns call-notification template lines into the editors' rich text and back. WriteLine scans
 * each line for "$(" and "#(" tokens and inserts each known one as its shown name, in a character
 * format that carries its kind and name. Read walks each block's fragments by that kind and
 * rebuilds tokens from the shown names, longest first. The constructor builds those shown-to-token
 * pairs once, so a document must be read by an object made with the same field names and
 * translator that wrote it.
 */
#include "Unit_NotificationTemplateText.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

const QString kPhoneNumberCaption = QStringLiteral("Phone number");
// At most this many field lines open a default body, before its two call-field lines.
constexpr int kDefaultFieldLines = 2;

// The characters that end a template line inside one block's text; Read handles the block boundary
// itself.
bool IsLineEnd(QChar aChar) {
    return aChar == QChar::LineSeparator || aChar == u'\v' || aChar == u'\r' ||
           aChar == QChar::ParagraphSeparator;
}

} // namespace

const std::array<QString, 9>& TNotificationTemplateText::CallFieldNames() {
    // Untranslated, as the stored "#(...)" token and the format's name property hold them; the
    // editor shows mTranslate of each. Built once, on the first call.
    static const std::array<QString, 9> kNames = {
        QStringLiteral("Caller number"),    QStringLiteral("Caller name"),
        QStringLiteral("Device number"),    QStringLiteral("Device name"),
        QStringLiteral("Ddi number"),       QStringLiteral("Ddi name"),
        QStringLiteral("Start time"),       QStringLiteral("Callrecording id"),
        QStringLiteral("Application name"),
    };
    return kNames;
}

TNotificationTemplateText::TNotificationTemplateText(const QStringList& aRecognitionFieldNames,
                                                     std::function<QString(const QString&)> aTranslate)
    : mRecognitionFieldNames(aRecognitionFieldNames)
    , mTranslate(std::move(aTranslate)) {
    if (!mTranslate)
        mTranslate = [](const QString& aText) { return aText; };
    // An empty label gets no pair, since Rebuild never matches an empty shown name.
    for (const QString& name : mRecognitionFieldNames)
        if (!name.isEmpty())
            mRecognitionNamesLongestFirst.push_back({name, QStringLiteral("$(") + name + u')'});
    // The shown name is translated and the token is not, so the stored template is the same in
    // every language.
    for (const QString& name : CallFieldNames())
        mCallNamesLongestFirst.push_back({mTranslate(name), QStringLiteral("#(") + name + u')'});
    // Stable: of two names of one length the earlier field wins.
    const auto longer = [](const TName& aLeft, const TName& aRight) {
        // Longest first, so that with labels "Name" and "Name 2" a run "Name 2" rebuilds to
        // "$(Name 2)" and not to "$(Name)" followed by the text " 2".
        return aLeft.mShown.size() > aRight.mShown.size();
    };
    std::stable_sort(mRecognitionNamesLongestFirst.begin(), mRecognitionNamesLongestFirst.end(), longer);
    std::stable_sort(mCallNamesLongestFirst.begin(), mCallNamesLongestFirst.end(), longer);
}

QTextCharFormat TNotificationTemplateText::Format(TNotificationTokenKind aKind, const QString& aName,
                                                  int aPointSize) {
    QTextCharFormat format;
    format.setFontPointSize(aPointSize);
    switch (aKind) {
    case TNotificationTokenKind::ePlain:
        format.setForeground(kPlainColour);
        break;
    case TNotificationTokenKind::eRecognitionField:
        format.setForeground(kRecognitionFieldColour);
        break;
    case TNotificationTokenKind::eCallField:
        format.setForeground(kCallFieldColour);
        break;
    }
    // Read goes by this property, not by the colour; a character without it reads as 0, which is
    // plain.
    format.setProperty(kKindProperty, static_cast<int>(aKind));
    if (aKind != TNotificationTokenKind::ePlain)
        format.setProperty(kNameProperty, aName);
    return format;
}

void TNotificationTemplateText::WriteLine(QTextCursor& aCursor, const QString& aLine, int aPointSize) const {
    const QTextCharFormat plain = Format(TNotificationTokenKind::ePlain, QString(), aPointSize);
    qsizetype position = 0;
    while (position < aLine.size()) {
        const QStringView rest = QStringView(aLine).mid(position);
        const bool recognition = rest.startsWith(u"$(");
        const bool call = rest.startsWith(u"#(");
        const qsizetype close = rest.indexOf(u')');
        // Without a ")" later in the line, "$(" or "#(" is written as text, one character at a
        // time.
        if ((recognition || call) && close > 0) {
            const QString opening = recognition ? QStringLiteral("$(") : QStringLiteral("#(");
            // Example: in "$(a $(b)" the second "$(" at 4 comes before ")" at 7, so only "$" is
            // written as text and the scan resumes at "(", later reaching "$(b)" as a token.
            const qsizetype again = rest.indexOf(opening, 1);
            if (again >= 0 && again < close) {
                // A token that opens again before it closes: its first character is text.
                aCursor.insertText(rest.first(1).toString(), plain);
                ++position;
                continue;
            }
            const QString name = rest.mid(2, close - 2).toString();
            // Names match case-insensitively; an unknown name is written as plain text without its
            // brackets, so reading back keeps it as text.
            if (recognition) {
                const auto known = std::find_if(
                    mRecognitionFieldNames.begin(), mRecognitionFieldNames.end(),
                    [&](const QString& aKnown) { return aKnown.compare(name, Qt::CaseInsensitive) == 0; });
                // Shown as the field is named, so that reading back and writing again shows the same.
                if (known != mRecognitionFieldNames.end() && !known->isEmpty())
                    aCursor.insertText(*known,
                                       Format(TNotificationTokenKind::eRecognitionField, *known, aPointSize));
                else
                    aCursor.insertText(name, plain);
            } else {
                const auto& calls = CallFieldNames();
                const auto known = std::find_if(calls.begin(), calls.end(), [&](const QString& aKnown) {
                    return aKnown.compare(name, Qt::CaseInsensitive) == 0;
                });
                if (known != calls.end())
                    aCursor.insertText(mTranslate(*known),
                                       Format(TNotificationTokenKind::eCallField, *known, aPointSize));
                else
                    aCursor.insertText(name, plain);
            }
            position += close + 1;
            continue;
        }
        aCursor.insertText(rest.first(1).toString(), plain);
        ++position;
    }
}

void TNotificationTemplateText::Write(QTextDocument& aDocument, const QStringList& aLines,
                                      int aPointSize) const {
    aDocument.clear();
    QTextCursor cursor(&aDocument);
    const QTextCharFormat plain = Format(TNotificationTokenKind::ePlain, QString(), aPointSize);
    cursor.setCharFormat(plain);
    QTextBlockFormat block;
    for (qsizetype i = 0; i < aLines.size(); ++i) {
        if (i > 0)
            cursor.insertBlock(block, plain);
        WriteLine(cursor, aLines[i], aPointSize);
    }
    // Typing into an empty editor starts in the plain format.
    if (aLines.isEmpty())
        cursor.setBlockCharFormat(plain);
}

// At each position the first name in aNames whose shown text starts there, case-insensitively,
// becomes its token; any other character is copied. With "Name 2" and "Name", "Name 2Name" gives
// "$(Name 2)$(Name)".
QString TNotificationTemplateText::Rebuild(const QString& aRun, const std::vector<TName>& aNames) const {
    QString result;
    qsizetype position = 0;
    while (position < aRun.size()) {
        const QStringView rest = QStringView(aRun).mid(position);
        const auto found = std::find_if(aNames.begin(), aNames.end(), [&](const TName& aName) {
            return !aName.mShown.isEmpty() && rest.startsWith(aName.mShown, Qt::CaseInsensitive);
        });
        if (found != aNames.end()) {
            result += found->mToken;
            position += found->mShown.size();
        } else {
            result += aRun[position++];
        }
    }
    return result;
}

QStringList TNotificationTemplateText::Read(const QTextDocument& aDocument) const {
    QStringList lines;
    QString line;
    for (QTextBlock block = aDocument.begin(); block.isValid(); block = block.next()) {
        // A block boundary closes the line built so far; the first block has none before it.
        if (block != aDocument.begin()) {
            lines << line;
            line.clear();
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment piece = fragment.fragment();
            if (!piece.isValid())
                continue;
            // A run of one kind may hold several names or stray text; Rebuild sorts them apart.
            const auto kind =
                static_cast<TNotificationTokenKind>(piece.charFormat().intProperty(kKindProperty));
            // A run of one kind is read in pieces between soft line breaks.
            const QString text = piece.text();
            qsizetype start = 0;
            for (qsizetype i = 0; i <= text.size(); ++i) {
                if (i < text.size() && !IsLineEnd(text[i]))
                    continue;
                const QString run = text.mid(start, i - start);
                switch (kind) {
                case TNotificationTokenKind::eRecognitionField:
                    line += Rebuild(run, mRecognitionNamesLongestFirst);
                    break;
                case TNotificationTokenKind::eCallField:
                    line += Rebuild(run, mCallNamesLongestFirst);
                    break;
                default:
                    line += run;
                    break;
                }
                // Only a real line end closes the line; the last run leaves it open for the
                // block's next fragment.
                if (i < text.size()) {
                    lines << line;
                    line.clear();
                }
                start = i + 1;
            }
        }
    }
    // The line still open at the end is added here, even when empty.
    lines << line;
    return lines;
}

TVoxidra2014CommunicationNotificationTemplateRecord TNotificationTemplateText::DefaultTemplate(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
    const std::function<QString(const QString&)>& aTranslate) {
    TVoxidra2014CommunicationNotificationTemplateRecord result;
    result.Header =
        aTranslate ? aTranslate(QStringLiteral("Incoming call")) : QStringLiteral("Incoming call");
    // Example: with fields Phone (a phone number), Name, City and Zip, the body gets "Name:
    // $(Name)" and "City: $(City)", then the two call-field lines; Zip is left out.
    for (const auto& field : aFields) {
        // Checked before each field, so the body holds at most kDefaultFieldLines field lines.
        if (result.Body.size() >= kDefaultFieldLines)
            break;
        if (field.FieldType == kPhoneNumberCaption)
            continue;
        // Labels hold no ")" (the fields step removes it), so the token needs no escaping.
        result.Body << field.FieldLabel + QStringLiteral(": $(") + field.FieldLabel + u')';
    }
    for (const QString& name : {QStringLiteral("Caller number"), QStringLiteral("Application name")})
        result.Body << name + QStringLiteral(": #(") + name + u')';
    return result;
}
