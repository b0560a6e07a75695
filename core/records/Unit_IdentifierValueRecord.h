#pragma once

#include "records/Unit_DateTimeValue.h"
#include "json/Unit_JsonValue.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <variant>
#include <vector>

// A loosely typed value as the settings bag stores it. Not QVariant: its == does not compare a text
// with a number, which the bag's equality needs.
using TVariantValue =
    std::variant<std::monostate, QString, bool, int8_t, int16_t, int32_t, int64_t, uint64_t, float, double>;

struct TVoxidra2014CommunicationIdentifierValueRecord {
    QString Identifier;
    TVariantValue Value;
};

// The program's universal settings bag: ordered, looked up case-sensitively, the first match wins.
using TVoxidra2014CommunicationIdentifierValueRecordArray =
    std::vector<TVoxidra2014CommunicationIdentifierValueRecord>;

// Loose comparison: texts exactly, numbers by value, booleans by truth, and a text equals a number when
// it reads (in the C locale) as that number. Never throws; anything else is unequal.
bool VariantValuesEqual(const TVariantValue& aLeft, const TVariantValue& aRight);
// The value as text the way a user would read it back: numbers in decimal, booleans "True"/"False".
QString VariantValueToText(const TVariantValue& aValue);

TVariantValue GetIdentifierValue(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray,
                                 const QString& aIdentifier, const TVariantValue& aDefault);
void SetIdentifierValue(TVoxidra2014CommunicationIdentifierValueRecordArray& aArray,
                        const QString& aIdentifier, const TVariantValue& aValue);
bool IdentifierValueArraysEqual(const TVoxidra2014CommunicationIdentifierValueRecordArray& aLeft,
                                const TVoxidra2014CommunicationIdentifierValueRecordArray& aRight);
void CopyIdentifierValueArray(const TVoxidra2014CommunicationIdentifierValueRecordArray& aSource,
                              TVoxidra2014CommunicationIdentifierValueRecordArray& aDestination);

// The comma text handed to macro libraries.
QString IdentifierValueArrayToCommaText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);
// Reads a comma text back into a bag of texts, each line split at its first equals sign.
TVoxidra2014CommunicationIdentifierValueRecordArray IdentifierValueArrayFromCommaText(const QString& aText);

// Comma text of a list of lines, quoting each line that needs it, and its reader.
QString StringListToCommaText(const QStringList& aLines);
QStringList CommaTextToStringList(const QString& aText);

void AddIdentifierValueArrayToJson(TJsonValue& aObject,
                                   const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);
QString IdentifierValueArrayToJsonText(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);
TJsonValue
IdentifierValueArrayToJsonObject(const TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);
void IdentifierValueArrayFromJson(const TJsonValue& aObject,
                                  TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);
void IdentifierValueArrayFromJsonText(const QString& aText,
                                      TVoxidra2014CommunicationIdentifierValueRecordArray& aArray);

// Member helpers: a member is looked up by its exact name (the first of that name); readers never fail
// and take the default when the member is missing or of another kind; writers add the member only when
// the value differs from the default.
QString ReadJsonString(const TJsonValue& aObject, QStringView aName, const QString& aDefault = QString());
void WriteJsonString(TJsonValue& aObject, const QString& aName, const QString& aValue,
                     const QString& aDefault = QString());
// A number that is not whole or does not fit 32 bits gives the default.
int32_t ReadJsonInteger(const TJsonValue& aObject, QStringView aName, int32_t aDefault = 0);
void WriteJsonInteger(TJsonValue& aObject, const QString& aName, qint64 aValue, qint64 aDefault = 0);
double ReadJsonDouble(const TJsonValue& aObject, QStringView aName, double aDefault = 0);
void WriteJsonDouble(TJsonValue& aObject, const QString& aName, double aValue, double aDefault = 0);
bool ReadJsonBoolean(const TJsonValue& aObject, QStringView aName, bool aDefault = false);
void WriteJsonBoolean(TJsonValue& aObject, const QString& aName, bool aValue, bool aDefault = false);
TDateTime ReadJsonDateTime(const TJsonValue& aObject, QStringView aName, TDateTime aDefault = 0);
QString ReadJsonStringArrayAsCommaText(const TJsonValue& aObject, QStringView aName,
                                       const QString& aDefault = QString());
const TJsonValue* GetJsonObjectMember(const TJsonValue& aObject, QStringView aName);
const TJsonValue* GetJsonArrayMember(const TJsonValue& aObject, QStringView aName);
QString JsonObjectToText(const TJsonValue& aObject);
QString JsonArrayToText(const TJsonValue& aArray);
// ASCII letters folded only; an empty entry matches an empty text.
int IndexOfTextIgnoreCase(const QString& aText, const QStringList& aList, int aDefault = -1);
