#pragma once

#include <QString>
#include <QXmlStreamAttributes>

#include <cstdint>
#include <functional>
#include <vector>

class QXmlStreamReader;

// A small element tree for the program's own XML files (scripts, presets). Files are read one
// top-level element at a time, so a file that breaks half-way still yields every element before the
// break. QXmlStreamReader resolves no external entities, so the files may come from anywhere.
struct TXmlElement {
    QString mName;
    QXmlStreamAttributes mAttributes;
    QString mText; // the element's own character data, trimmed
    std::vector<TXmlElement> mChildren;

    const TXmlElement* firstChild(QStringView aName) const;
    QString attribute(const QString& aName) const { return mAttributes.value(aName).toString(); }
};

// Reads the element whose start tag aReader has just read, up to its end tag; false on a broken file.
bool ReadXmlElement(QXmlStreamReader& aReader, TXmlElement& aElement);

// Opens aFileName, requires the document element aRootName and hands each complete child element of it
// to aVisit in document order. Returns false when the file cannot be read, has another document
// element or breaks; the children visited before that stay visited.
bool VisitXmlDocumentChildren(const QString& aFileName, QStringView aRootName,
                              const std::function<void(const TXmlElement&)>& aVisit);

// A localized text: `default` children set the value and the visit goes on; the first `translation`
// whose `language` attribute is aLanguageId in decimal sets it and ends the visit.
QString ReadLocalizedXmlText(const TXmlElement& aElement, uint16_t aLanguageId);

// "1", "yes", "true" and "active", in any letter case.
bool IsXmlTruthWord(const QString& aText);
