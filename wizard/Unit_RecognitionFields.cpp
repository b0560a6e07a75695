/*
 * Holds the recognition fields with their preview rows, where a row's cell at a field's index is
 * that field's value. SetFields, AddVirtualField and ChangeVirtualField keep them in step: rows
 * have a cell for every field, a virtual field's cell is its definition expanded over the row's
 * plain cells, and DefaultTestValue is the first row's cell. SetLabelAndType, ApplyPresetTypes and
 * DeleteField compute nothing again. The free functions do the checks and expansion these members
 * use.
 */
#include "Unit_RecognitionFields.h"

#include "phone/Unit_NumberWizard2013.h"

#include <QSet>

namespace {

// The type caption FieldsProblem requires of at least one field.
const QString kPhoneNumberCaption = QStringLiteral("Phone number");
const QString kVirtualIdentifier = QStringLiteral("-1");

// Any index outside the row, including the -1 of an unmatched column, gives an empty cell.
QString Cell(const QStringList& aRow, int aIndex) {
    return aIndex >= 0 && aIndex < aRow.size() ? aRow[aIndex] : QString();
}

bool StartsWithAt(const QString& aText, qsizetype aPosition, const QString& aToken) {
    return QStringView(aText).mid(aPosition).startsWith(aToken, Qt::CaseInsensitive);
}

} // namespace

// Example: "'12345'" loses its quotes and leaves five allowed characters, so it counts; "'123'"
// leaves three and "12a45" holds a letter, so neither does.
bool IsPhoneLikeValue(const QString& aValue) {
    if (aValue.size() < 5)
        return false;
    QStringView rest(aValue);
    const QChar first = aValue.front();
    if ((first == u'"' || first == u'\'') && aValue.back() == first)
        rest = rest.mid(1, rest.size() - 2);
    if (rest.size() <= 4)
        return false;
    static const QString kAllowed = QStringLiteral(" #()*+-0123456789?");
    for (const QChar c : rest)
        if (!kAllowed.contains(c))
            return false;
    return true;
}

// Examples: "-3" gives -3 and "+12" gives 12; "", "+", " 3" and "3a" give none, as does a count
// too large for int.
std::optional<int> VirtualCount(const QString& aText) {
    qsizetype start = 0;
    if (aText.startsWith(u'-') || aText.startsWith(u'+'))
        start = 1;
    if (start == aText.size())
        return std::nullopt;
    for (qsizetype i = start; i < aText.size(); ++i)
        if (aText[i] < u'0' || aText[i] > u'9')
            return std::nullopt;
    bool ok = false;
    const int count = aText.toInt(&ok);
    if (!ok)
        return std::nullopt;
    return count;
}

// A negative count drops that many characters from the left instead: "abcdef" with -2 gives
// "cdef", and -6 or less gives an empty value.
QString VirtualLeftPart(const QString& aValue, int aCount) {
    const qsizetype length = aValue.size();
    if (aCount < 0)
        return -static_cast<qsizetype>(aCount) < length ? aValue.mid(-static_cast<qsizetype>(aCount))
                                                        : QString();
    return aValue.left(aCount);
}

// A negative count drops that many from the right: "abcdef" with -2 gives "abcd" (left of 6 - 2),
// and -6 or less gives an empty value.
QString VirtualRightPart(const QString& aValue, int aCount) {
    const qsizetype length = aValue.size();
    if (aCount < 0)
        return -static_cast<qsizetype>(aCount) < length ? aValue.left(length + aCount) : QString();
    return aValue.right(aCount);
}

// Example: with fields Name and Phone and the row "Ann", "0123456", "$(Name) $RIGHT(Phone,3)"
// gives "Ann 456". Text that starts no known token, even after a "$", is copied one character at a
// time.
QString ExpandVirtualDefinition(const QString& aDefinition,
                                const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                const QStringList& aRow) {
    const QString left = QStringLiteral("$LEFT(");
    const QString right = QStringLiteral("$RIGHT(");
    // Count, per field and side, the part tokens expanded so far.
    std::vector<int> leftTokens(aFields.size(), 0);
    std::vector<int> rightTokens(aFields.size(), 0);
    QString result;
    qsizetype position = 0;
    while (position < aDefinition.size()) {
        bool replaced = false;
        if (aDefinition[position] == u'$') {
            // Fields in field order, so that of two labels that both fit the first one wins.
            for (size_t j = 0; j < aFields.size() && !replaced; ++j) {
                const auto& field = aFields[j];
                // A definition can't read another virtual field, so the order in which virtual
                // fields are computed doesn't matter.
                if (TRecognitionFields::IsVirtual(field))
                    continue;
                const QString cell = Cell(aRow, static_cast<int>(j));
                const QString token = QStringLiteral("$(") + field.FieldLabel + u')';
                if (StartsWithAt(aDefinition, position, token)) {
                    result += cell;
                    position += token.size();
                    replaced = true;
                    break;
                }
                for (const bool isLeft : {true, false}) {
                    int& used = isLeft ? leftTokens[j] : rightTokens[j];
                    const QString opening = (isLeft ? left : right) + field.FieldLabel + u',';
                    // Once that side's count reaches the limit, the token is no longer recognised
                    // and its characters are copied as text.
                    if (used >= kMaxVirtualPartTokens || !StartsWithAt(aDefinition, position, opening))
                        continue;
                    const qsizetype countStart = position + opening.size();
                    const qsizetype close = aDefinition.indexOf(u')', countStart);
                    // Without a ")" after the count, the opening is not a token.
                    if (close < 0)
                        continue;
                    const std::optional<int> count =
                        VirtualCount(aDefinition.mid(countStart, close - countStart));
                    // A bad count, as in "$LEFT(Name,x)", still consumes the token and counts
                    // toward the limit, but adds nothing.
                    if (count)
                        result += isLeft ? VirtualLeftPart(cell, *count) : VirtualRightPart(cell, *count);
                    ++used;
                    position = close + 1;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            result += aDefinition[position++];
    }
    return result;
}

TRecognitionFields::TRecognitionFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                       std::vector<QStringList> aRows)
    : mRows(std::move(aRows)) {
    SetFields(aFields);
}

// Rows are padded first so every cell exists, and test values are taken after the virtual fields
// are computed, so a virtual field's test value is its computed first-row value.
void TRecognitionFields::SetFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields) {
    mFields = aFields;
    for (QStringList& row : mRows)
        while (row.size() < Count())
            row << QString();
    for (int i = 0; i < Count(); ++i)
        if (IsVirtual(mFields[static_cast<size_t>(i)]))
            ComputeVirtual(i);
    for (int i = 0; i < Count(); ++i)
        TakeTestValue(i);
}

void TRecognitionFields::MatchStoredFields(
    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aStored) {
    // Laid over by position, a source whose columns changed showed each field with another column's
    // values, and its test values came from the wrong columns.
    std::vector<bool> taken(mFields.size(), false);
    // The first untaken preview column with the same non-empty Identifier; two stored fields with
    // one Identifier get two columns only if the preview has it twice.
    auto columnOf = [&](const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aField,
                        size_t aPosition) -> int {
        if (IsVirtual(aField))
            return -1;
        for (size_t j = 0; j < mFields.size(); ++j)
            if (!taken[j] && !aField.Identifier.isEmpty() && mFields[j].Identifier == aField.Identifier)
                return static_cast<int>(j);
        // A source that names no columns can only be matched by place.
        if (aField.Identifier.isEmpty() && aPosition < mFields.size() && !taken[aPosition] &&
            mFields[aPosition].Identifier.isEmpty())
            return static_cast<int>(aPosition);
        return -1;
    };
    TVoxidra2014CommunicationReplicatorDatasourceFieldArray fields;
    std::vector<int> columns;
    // Example: preview Identifiers A, B, C and stored C, X, A give the fields C, X, A, B over
    // columns 2, -1, 0, 1, so X keeps its settings with empty cells.
    for (size_t i = 0; i < aStored.size(); ++i) {
        const int column = columnOf(aStored[i], i);
        if (column >= 0)
            taken[static_cast<size_t>(column)] = true;
        fields.push_back(aStored[i]);
        columns.push_back(column);
    }
    for (size_t j = 0; j < mFields.size(); ++j) {
        if (taken[j])
            continue;
        fields.push_back(mFields[j]);
        columns.push_back(static_cast<int>(j));
    }
    for (QStringList& row : mRows) {
        QStringList cells;
        for (const int column : columns)
            cells << Cell(row, column);
        row = cells;
    }
    SetFields(fields);
}

void TRecognitionFields::SetLabelAndType(int aIndex, const QString& aLabel, const QString& aFieldType) {
    if (aIndex < 0 || aIndex >= Count())
        return;
    // Example: "Total (net)" is stored as "Total (net", so the token "$(Total (net)" ends at its
    // own ")".
    auto& field = mFields[static_cast<size_t>(aIndex)];
    // A label ends at ")" in every token that names it.
    field.FieldLabel = QString(aLabel).remove(u')');
    field.FieldType = aFieldType;
}

// The check is case-sensitive, and a field whose label is in no list keeps the type it has.
void TRecognitionFields::ApplyPresetTypes(const TFieldTypesArray& aFieldTypes) {
    for (auto& field : mFields) {
        for (int type = 0; type < kDatasourceFieldTypeCount; ++type) {
            if (aFieldTypes[static_cast<size_t>(type)].contains(field.FieldLabel, Qt::CaseSensitive)) {
                field.FieldType = DatasourceFieldTypeCaption(
                    static_cast<TVoxidra2014CommunicationDatasourceFieldTypeEnum>(type));
                break;
            }
        }
    }
}

// Appended last; rows are padded to give it a cell before its value is computed.
void TRecognitionFields::AddVirtualField(const QString& aLabel, const QString& aFieldType,
                                         const QString& aDefinition) {
    TVoxidra2014CommunicationReplicatorDatasourceFieldRecord field;
    field.FieldLabel = aLabel;
    field.Identifier = kVirtualIdentifier;
    field.FieldType = aFieldType;
    field.FieldDefinition = aDefinition;
    mFields.push_back(field);
    for (QStringList& row : mRows)
        while (row.size() < Count())
            row << QString();
    ComputeVirtual(Count() - 1);
    TakeTestValue(Count() - 1);
}

void TRecognitionFields::ChangeVirtualField(int aIndex, const QString& aLabel, const QString& aFieldType,
                                            const QString& aDefinition) {
    if (aIndex < 0 || aIndex >= Count())
        return;
    auto& field = mFields[static_cast<size_t>(aIndex)];
    field.FieldLabel = aLabel;
    field.FieldType = aFieldType;
    field.FieldDefinition = aDefinition;
    ComputeVirtual(aIndex);
    TakeTestValue(aIndex);
}

// The field and its cell in each row go; no virtual field is computed again and test values stay
// as they were.
void TRecognitionFields::DeleteField(int aIndex) {
    if (aIndex < 0 || aIndex >= Count())
        return;
    mFields.erase(mFields.begin() + aIndex);
    for (QStringList& row : mRows)
        if (aIndex < row.size())
            row.removeAt(aIndex);
}

QStringList TRecognitionFields::PlainFieldLabels() const {
    QStringList labels;
    for (const auto& field : mFields)
        if (!IsVirtual(field))
            labels << field.FieldLabel;
    return labels;
}

// Example: a column of "0123456" and empty cells starts as a phone number; one other value, or no
// values at all, makes it a custom field.
TVoxidra2014CommunicationDatasourceFieldTypeEnum TRecognitionFields::InitialType(int aIndex) const {
    if (aIndex < 0 || aIndex >= Count())
        return eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
    const auto& field = mFields[static_cast<size_t>(aIndex)];
    if (!field.FieldType.isEmpty())
        return DatasourceFieldTypeFromCaption(field.FieldType);
    bool any = false;
    for (const QStringList& row : mRows) {
        const QString cell = Cell(row, aIndex);
        if (cell.isEmpty())
            continue;
        if (!IsPhoneLikeValue(cell))
            return eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
        any = true;
    }
    return any ? eVoxidra2014CommunicationDatasourceFieldTypePhoneNumber
               : eVoxidra2014CommunicationDatasourceFieldTypeCustomField;
}

// Only phone-type cells longer than five characters go to aNumbers; a result of six or more
// characters is shown with "+" in front, a shorter non-empty one as it is.
QStringList TRecognitionFields::ColumnPreview(int aIndex, bool aPhoneType,
                                              TNumberWizard2013& aNumbers) const {
    QStringList values;
    for (const QStringList& row : mRows) {
        const QString cell = Cell(row, aIndex);
        const QString international =
            aPhoneType && cell.size() > 5 ? aNumbers.InternationalFormat(cell) : QString();
        if (!international.isEmpty()) {
            values << (international.size() >= 6 ? u'+' + international : international);
        } else {
            // A number that cannot be put in international form yet (no country code known before the
            // options step) shows as it stands in the source, never as an empty cell.
            values << cell;
        }
    }
    return values;
}

// Checks in order and returns the first problem: an empty label, then no phone-number field, then
// two labels equal but for case.
QString TRecognitionFields::FieldsProblem(const std::function<QString(const QString&)>& aTranslate) const {
    for (const auto& field : mFields)
        if (field.FieldLabel.isEmpty())
            return aTranslate(QStringLiteral("Fieldnames may not be empty"));
    bool phone = false;
    for (const auto& field : mFields)
        phone = phone || field.FieldType == kPhoneNumberCaption;
    if (!phone)
        return aTranslate(QStringLiteral("At least one field must be a phone number"));
    QSet<QString> seen;
    for (const auto& field : mFields) {
        // Labels are compared in lower case, and the message names the lower-case label: "Name"
        // and "name" report "name".
        const QString name = field.FieldLabel.toLower();
        if (seen.contains(name)) {
            QString text =
                aTranslate(QStringLiteral("Fieldnames must be unique. $Field exists more than once"));
            const qsizetype at = text.indexOf(QStringLiteral("$Field"));
            if (at >= 0)
                text.replace(at, 6, name);
            return text;
        }
        seen.insert(name);
    }
    return QString();
}

// Rows are padded up to aIndex so the cell exists; the expansion reads this same row, but never
// this field's own cell.
void TRecognitionFields::ComputeVirtual(int aIndex) {
    const QString definition = mFields[static_cast<size_t>(aIndex)].FieldDefinition;
    for (QStringList& row : mRows) {
        while (row.size() <= aIndex)
            row << QString();
        row[aIndex] = ExpandVirtualDefinition(definition, mFields, row);
    }
}

void TRecognitionFields::TakeTestValue(int aIndex) {
    mFields[static_cast<size_t>(aIndex)].DefaultTestValue =
        mRows.empty() ? QString() : Cell(mRows.front(), aIndex);
}
