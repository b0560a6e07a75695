// The comma-text reader (beta versions of the sign-in answer, accepted signer names of the settings
// file, the bag the macro libraries hand back), and the writer it must agree with: the input's lines,
// written as comma text, read back as the same lines.
#include "FuzzSupport.h"

#include "records/Unit_IdentifierValueRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
    const QString text = FuzzText(aData, aSize);
    (void)CommaTextToStringList(text);
    (void)IdentifierValueArrayFromCommaText(text);

    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString written = StringListToCommaText(lines);
    if (CommaTextToStringList(written) != lines)
        FuzzFinding("lines written as comma text read back otherwise", written);
    return 0;
}
