// The JSON parser, on any text: it either gives a value whose written text reads back to the same text,
// or an error with a reason and an offset inside the text.
#include "FuzzSupport.h"

#include "json/Unit_JsonValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    TJsonParseError error;
    const std::optional<TJsonValue> value = ParseJson(text, &error);
    if (!value) {
        if (error.mMessage.isEmpty())
            FuzzFinding("a rejected text has no reason");
        if (error.mOffset < 0 || error.mOffset > text.size())
            FuzzFinding("the error offset lies outside the text", QString::number(error.mOffset));
        return 0;
    }
    const QString written = value->toText();
    const std::optional<TJsonValue> again = ParseJson(written, &error);
    if (!again)
        FuzzFinding("the written text does not read back", error.mMessage + QStringLiteral(" in ") + written);
    if (again->toText() != written)
        FuzzFinding("the written text reads back as another value", written);
    return 0;
}
