#pragma once

#include "records/Unit_CommunicationRecords.h"
#include "records/Unit_ConfigurationTypes.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class TNumberWizard2013;

// The recognition fields of the fields step with their preview rows, kept apart from the columns that
// show them so that the rules can be checked without a window: which column looks like phone numbers,
// what a virtual field's value is, and whether the fields may be stored.
class TRecognitionFields {
public:
    TRecognitionFields() = default;
    TRecognitionFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                       std::vector<QStringList> aRows);

    const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& Fields() const { return mFields; }
    const std::vector<QStringList>& Rows() const { return mRows; }
    int Count() const { return static_cast<int>(mFields.size()); }
    static bool IsVirtual(const TVoxidra2014CommunicationReplicatorDatasourceFieldRecord& aField) {
        return !aField.FieldDefinition.isEmpty();
    }

    // Replaces the fields: the rows are padded to one cell per field, every virtual field's value is
    // computed and each field's test value is its cell in the first row.
    void SetFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields);
    // Lays an integration's stored fields over the preview these fields hold (the columns of a source
    // that may have changed since): each stored field takes the preview column of its Identifier, a
    // stored field whose column is gone keeps its settings with empty cells, and the preview's columns
    // that no stored field names follow them. Then as SetFields.
    void MatchStoredFields(const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aStored);
    // Takes back what the user typed into the columns, without computing anything again.
    void SetLabelAndType(int aIndex, const QString& aLabel, const QString& aFieldType);
    // A preset names the type of its fields: the first type, in type order, whose list holds the label.
    void ApplyPresetTypes(const TFieldTypesArray& aFieldTypes);

    void AddVirtualField(const QString& aLabel, const QString& aFieldType, const QString& aDefinition);
    void ChangeVirtualField(int aIndex, const QString& aLabel, const QString& aFieldType,
                            const QString& aDefinition);
    void DeleteField(int aIndex);

    // The labels of the fields that are not virtual, in field order: what a definition may refer to.
    QStringList PlainFieldLabels() const;
    // The type a column starts with: the stored one, else "Phone number" for a column of phone-like
    // values, else "Custom field".
    TVoxidra2014CommunicationDatasourceFieldTypeEnum InitialType(int aIndex) const;
    // The column's preview values; phone numbers (when aPhoneType) in international form by aNumbers.
    QStringList ColumnPreview(int aIndex, bool aPhoneType, TNumberWizard2013& aNumbers) const;

    // Why the fields cannot be stored (texts before translation, aTranslate applied), or empty.
    QString FieldsProblem(const std::function<QString(const QString&)>& aTranslate) const;

private:
    void ComputeVirtual(int aIndex);
    void TakeTestValue(int aIndex);

    TVoxidra2014CommunicationReplicatorDatasourceFieldArray mFields;
    std::vector<QStringList> mRows;
};

// A preview value that could be a phone number.
bool IsPhoneLikeValue(const QString& aValue);
// The count of $LEFT and $RIGHT: an optional sign and digits, nothing else.
std::optional<int> VirtualCount(const QString& aText);
// The left and right part of a value by a count; a count of at least the length keeps the value whole.
QString VirtualLeftPart(const QString& aValue, int aCount);
QString VirtualRightPart(const QString& aValue, int aCount);
// A virtual field's value in one row: the tokens of aFields (virtual ones excluded) in aDefinition,
// replaced in one pass over it, so that a value that holds a token is never expanded again.
QString ExpandVirtualDefinition(const QString& aDefinition,
                                const TVoxidra2014CommunicationReplicatorDatasourceFieldArray& aFields,
                                const QStringList& aRow);
// The largest number of $LEFT (and of $RIGHT) tokens of one field one definition expands.
inline constexpr int kMaxVirtualPartTokens = 100;
