// The settings bag read from its JSON object form (cloud records, the local service's settings), and
// the forms it is written in afterwards: JSON and the comma text of the macro libraries.
#include "FuzzSupport.h"

#include "records/Unit_IdentifierValueRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    TVoxidra2014CommunicationIdentifierValueRecordArray bag;
    IdentifierValueArrayFromJsonText(FuzzText(aData, aSize), bag);
    for (const auto& item : bag)
        (void)VariantValueToText(item.Value);

    // Once written, a bag reads back to the same text.
    const QString written = IdentifierValueArrayToJsonText(bag);
    TVoxidra2014CommunicationIdentifierValueRecordArray again;
    IdentifierValueArrayFromJsonText(written, again);
    if (IdentifierValueArrayToJsonText(again) != written)
        FuzzFinding("the bag's JSON text does not read back", written);

    (void)IdentifierValueArrayFromCommaText(IdentifierValueArrayToCommaText(bag));
    return 0;
}
