#pragma once

#include "records/Unit_CommunicationRecords.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>

#include <array>
#include <functional>

class QTextCursor;
class QTextDocument;

// What a token of the call-notification template is, as the editors mark it.
enum class TNotificationTokenKind { ePlain = 0, eRecognitionField = 1, eCallField = 2 };

// Converts a call-notification template between its stored text, where "$(field)" stands for a
// recognition field and "#(call field)" for call data, and the rich text of the template editors,
// which show each token as its (translated) name. A token carries its kind and name as properties of
// its characters' format, and its colour follows from the kind: pasted text of the same colour stays
// text, and names that contain one another stay apart.
class TNotificationTemplateText {
public:
    // The call fields of the template, in index order.
    static const std::array<QString, 9>& CallFieldNames();
    static inline const QColor kBackgroundColour{62, 62, 62};
    static inline const QColor kPlainColour{255, 255, 255};
    static inline const QColor kRecognitionFieldColour{166, 202, 240};
    static inline const QColor kCallFieldColour{0, 128, 0};
    static constexpr int kKindProperty = QTextFormat::UserProperty + 1;
    static constexpr int kNameProperty = QTextFormat::UserProperty + 2;
    // Point sizes of the header line and of the body lines.
    static constexpr int kHeaderPointSize = 16;
    static constexpr int kBodyPointSize = 11;

    // aRecognitionFieldNames: the labels of the integration's fields, in field order; aTranslate
    // gives the call fields' shown names.
    TNotificationTemplateText(const QStringList& aRecognitionFieldNames,
                              std::function<QString(const QString&)> aTranslate);

    // The format of text of that kind (and, for tokens, that name) at aPointSize.
    static QTextCharFormat Format(TNotificationTokenKind aKind, const QString& aName, int aPointSize);

    // Writes aLines into aDocument, one block each, replacing what it held.
    void Write(QTextDocument& aDocument, const QStringList& aLines, int aPointSize) const;
    // Writes one template line at aCursor.
    void WriteLine(QTextCursor& aCursor, const QString& aLine, int aPointSize) const;
    // The template lines aDocument shows; a line ends at a block, a soft line break (U+2028), a
    // vertical tab or a carriage return. An empty document gives one empty line.
    QStringList Read(const QTextDocument& aDocument) const;

    // The template a new integration starts with: up to two lines of fields that are not phone
    // numbers, then the caller's number and the application's name.
    static TVoxidra2014CommunicationNotificationTemplateRecord
    DefaultTemplate(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                    const std::function<QString(const QString&)>& aTranslate);

private:
    struct TName {
        QString mShown; // as the editor shows it
        QString mToken; // as the template stores it
    };
    QString Rebuild(const QString& aRun, const std::vector<TName>& aNames) const;

    QStringList mRecognitionFieldNames;
    std::function<QString(const QString&)> mTranslate;
    std::vector<TName> mRecognitionNamesLongestFirst;
    std::vector<TName> mCallNamesLongestFirst;
};
