/*
 * Reads the program's XML files into TXmlElement trees with QXmlStreamReader.
 * VisitXmlDocumentChildren checks the document element, then builds one child tree at a time
 * through the recursive ReadXmlElement and hands each tree to the visitor before reading the next.
 * The remaining helpers query an element already built.
 */
#include "Unit_XmlElement.h"

#include <QFile>
#include <QXmlStreamReader>

// Returns the first match only; the pointer stays valid while the parent's mChildren is unchanged.
const TXmlElement* TXmlElement::firstChild(QStringView aName) const {
    for (const auto& child : mChildren)
        if (child.mName == aName)
            return &child;
    return nullptr;
}

bool ReadXmlElement(QXmlStreamReader& aReader, TXmlElement& aElement) {
    aElement.mName = aReader.name().toString();
    aElement.mAttributes = aReader.attributes();
    // Character data is gathered around child elements, so in <a>x<b/>y</a> the mText of a is
    // "xy".
    QString text;
    while (!aReader.atEnd()) {
        switch (aReader.readNext()) {
        case QXmlStreamReader::StartElement:
            // The child is added before it is read, so on failure a partly read child stays in
            // mChildren.
            aElement.mChildren.emplace_back();
            if (!ReadXmlElement(aReader, aElement.mChildren.back()))
                return false;
            break;
        case QXmlStreamReader::Characters:
            text += aReader.text();
            break;
        case QXmlStreamReader::EndElement:
            aElement.mText = text.trimmed();
            return true;
        default:
            break;
        }
    }
    // The input ended or failed before this element's end tag.
    return false;
}

bool VisitXmlDocumentChildren(const QString& aFileName, QStringView aRootName,
                              const std::function<void(const TXmlElement&)>& aVisit) {
    QFile file(aFileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader reader(&file);
    // readNextStartElement skips the prolog; a root of another name is rejected before any visit.
    if (!reader.readNextStartElement() || reader.name() != aRootName)
        return false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            TXmlElement child;
            if (!ReadXmlElement(reader, child))
                return false;
            aVisit(child);
        } else if (token == QXmlStreamReader::EndElement) {
            return true;
        }
    }
    return !reader.hasError();
}

QString ReadLocalizedXmlText(const TXmlElement& aElement, uint16_t aLanguageId) {
    // Exact text match: aLanguageId 1033 matches language="1033" but not "01033".
    const QString language = QString::number(aLanguageId);
    QString value;
    for (const auto& child : aElement.mChildren) {
        if (child.mName == u"default") {
            value = child.mText;
        } else if (child.mName == u"translation" && child.attribute(QStringLiteral("language")) == language) {
            return child.mText;
        }
    }
    return value;
}

bool IsXmlTruthWord(const QString& aText) {
    const QString word = aText.toLower();
    return word == u"1" || word == u"yes" || word == u"true" || word == u"active";
}
