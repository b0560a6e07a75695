// What the redactor costs as a line grows: for the form each of its passes looks for (a connection
// string, "Name": value, name=value, an authorisation header, an address with a user, cookie headers
// one per line and many on one line, an escaped JSON text), one line of 1 Mi characters made of that
// form's pairs against 16 lines of 64 Ki characters of the same pairs, the same text in all. Each line ends
// with a secret of its form, which must still be masked. A redactor whose cost grows with the length gives a
// ratio near 1; one whose cost grows with its square gives 16. After the table it prints each form's ratio
// one line / 16 lines (medians when repeated, CPU time).
//
//     bench_redaction [--benchmark_repetitions=5 --benchmark_report_aggregates_only=true]

#include "winutil/Unit_SecretRedaction.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const QString kSecret = QStringLiteral("Zq7Sekr1t");

struct TForm {
    const char* name;
    QString pair;   // repeated to the line's length
    QString secret; // ends the line: kSecret in the form's own words
};

const std::vector<TForm>& Forms() {
    static const std::vector<TForm> forms = {
        {"ConnectionString", QStringLiteral("cannot open DSN=crm;PWD=pw-1;"),
         QStringLiteral("cannot open DSN=crm;PWD=Zq7Sekr1t")},
        {"JsonPairs", QStringLiteral(R"("User":"ann","Password":"pw-1",)"),
         QStringLiteral(R"("Password":"Zq7Sekr1t")")},
        {"NameValue", QStringLiteral("user=ann password=pw-1 "), QStringLiteral("password=Zq7Sekr1t")},
        {"Authorization", QStringLiteral("Accept: */* Authorization: Bearer tok-1 "),
         QStringLiteral("Authorization: Bearer Zq7Sekr1t")},
        {"UserInfo", QStringLiteral("GetUrl=https://ann:pw-1@crm.example/api "),
         QStringLiteral("https://ann:Zq7Sekr1t@crm.example/")},
        {"Cookie", QStringLiteral("Cookie: sid=ck-1; theme=dark\n"), QStringLiteral("Cookie: sid=Zq7Sekr1t")},
        // Without line breaks: every header's value runs to the end of the one line.
        {"CookieOneLine", QStringLiteral("Cookie: s=abc123; "), QStringLiteral("Cookie: sid=Zq7Sekr1t")},
        {"EscapedJson", QStringLiteral(R"({\"User\":\"ann\",\"Password\":\"pw-1\"} )"),
         QStringLiteral(R"({\"Password\":\"Zq7Sekr1t\"})")},
    };
    return forms;
}

QString Line(const TForm& aForm, qsizetype aLength) {
    QString line;
    line.reserve(aLength);
    while (line.size() + aForm.pair.size() + aForm.secret.size() <= aLength)
        line += aForm.pair;
    return line + aForm.secret;
}

void Redact(benchmark::State& aState, const TForm& aForm, qsizetype aLength, int aLines) {
    const QString line = Line(aForm, aLength);
    for (auto _ : aState) {
        for (int i = 0; i < aLines; ++i) {
            const QString redacted = RedactSecrets(line);
            if (redacted.contains(kSecret)) {
                aState.SkipWithError("the secret at the end of the line survived");
                return;
            }
            benchmark::DoNotOptimize(redacted);
        }
    }
    aState.SetItemsProcessed(aState.iterations() * aLines * line.size());
}

constexpr qsizetype kLongLine = 1024 * 1024;
constexpr qsizetype kShortLine = 64 * 1024;
constexpr int kShortLines = static_cast<int>(kLongLine / kShortLine);

class TRedactionRatioReporter : public TRatioReporter {
public:
    void Finalize() override {
        TRatioReporter::Finalize();
        for (const TForm& form : Forms()) {
            const double one = CpuTime(std::string("BM_Redaction_OneLine/") + form.name);
            const double many = CpuTime(std::string("BM_Redaction_SixteenLines/") + form.name);
            if (one > 0 && many > 0)
                std::printf("%-17s one line of 1 Mi characters: %8.2f ms, 16 lines of 64 Ki: %8.2f ms, "
                            "ratio one/16: %.2f\n",
                            form.name, one, many, one / many);
        }
    }
};

} // namespace

int main(int aArgc, char** aArgv) {
    for (const TForm& form : Forms()) {
        benchmark::RegisterBenchmark(
            (std::string("BM_Redaction_OneLine/") + form.name).c_str(),
            [&form](benchmark::State& aState) { Redact(aState, form, kLongLine, 1); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(
            (std::string("BM_Redaction_SixteenLines/") + form.name).c_str(),
            [&form](benchmark::State& aState) { Redact(aState, form, kShortLine, kShortLines); })
            ->Unit(benchmark::kMillisecond);
    }
    TRedactionRatioReporter reporter;
    return RunBenchmarksInterleaved(aArgc, aArgv, reporter);
}
