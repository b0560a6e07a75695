// Reads and writes an integration list of 10,000 records with the program's own JSON codec, and the
// same text with RapidJSON and nlohmann-json for comparison. Each library works on its native text
// form: ours on UTF-16 (as the program holds every answer), the others on UTF-8; the UTF-8 decoding
// that an answer from the wire costs us is measured on its own. After the table it prints the ratios
// of our reading and writing to RapidJSON's and nlohmann-json's (medians when repeated, CPU time);
// the repetitions of all the benchmarks are interleaved in a random order.

#include "cloudapi/Unit_CommunicationJson.h"
#include "json/Unit_JsonValue.h"

#include "BenchRatios.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kRecords = 10000;

TJsonValue Bag(std::initializer_list<std::pair<const char*, TJsonValue>> aMembers) {
    TJsonValue object = TJsonValue::Object();
    for (const auto& [name, value] : aMembers)
        object.add(QString::fromLatin1(name), value);
    return object;
}

TJsonValue IntegrationRecord(int aIndex) {
    const QString n = QString::number(aIndex);
    TJsonValue r = TJsonValue::Object();
    r.add(QStringLiteral("ReplicatorId"),
          TJsonValue::String(
              QStringLiteral("{8F0C2D4E-%1-4A4B-9C3D-5E6F7A8B9C0D}").arg(aIndex, 4, 10, QLatin1Char('0'))));
    r.add(QStringLiteral("ApplicationName"), TJsonValue::String(QString::fromUtf16(u"Caf\u00e9 CRM ") + n));
    r.add(QStringLiteral("Enabled"), TJsonValue::Boolean(aIndex % 3 != 0));
    r.add(QStringLiteral("NumberSettings"), Bag({{"CountryCode", TJsonValue::String(QStringLiteral("31"))},
                                                 {"MinimumLength", TJsonValue::Integer(6)},
                                                 {"StripPrefix", TJsonValue::Boolean(true)}}));
    TJsonValue body = TJsonValue::Array();
    body.append(TJsonValue::String(QStringLiteral("$(Name)")));
    body.append(TJsonValue::String(QStringLiteral("$(Company) / #(Caller number)")));
    r.add(QStringLiteral("NotificationTemplate"),
          Bag({{"Header", TJsonValue::String(QStringLiteral("Caller"))}, {"Body", body}}));
    r.add(QStringLiteral("DatasourceType"), TJsonValue::String(QStringLiteral("hubspot")));
    TJsonValue fields = TJsonValue::Array();
    for (const char* label : {"Name", "Company", "Phone"})
        fields.append(Bag({{"FieldLabel", TJsonValue::String(QString::fromLatin1(label))},
                           {"Identifier", TJsonValue::String(QString::fromLatin1(label).toLower())},
                           {"FieldType", TJsonValue::String(QStringLiteral("Name"))}}));
    r.add(QStringLiteral("DatasourceFields"), fields);
    r.add(QStringLiteral("DatasourceSettings"),
          Bag({{"Source", TJsonValue::String(QStringLiteral("Local"))}}));
    TJsonValue keystrokes = TJsonValue::Array();
    keystrokes.append(
        Bag({{"Modifiers", TJsonValue::Integer(162)}, {"VirtualKey", TJsonValue::Integer(70)}}));
    TJsonValue scripts = TJsonValue::Array();
    scripts.append(
        Bag({{"Name", TJsonValue::String(QStringLiteral("Open contact"))},
             {"ScriptType", TJsonValue::String(QStringLiteral("OpenWebPage"))},
             {"CSDParams", TJsonValue::Object()},
             {"WebPage", TJsonValue::String(QStringLiteral("https://crm.example/contacts?q=$(Phone)"))},
             {"Keystrokes", keystrokes},
             {"RecognitionFields", TJsonValue::Object()},
             {"CallFields", TJsonValue::Object()},
             {"LastModified", TJsonValue::Double(44197.5625 + aIndex)}}));
    r.add(QStringLiteral("Scripts"), scripts);
    r.add(QStringLiteral("WizardSettings"), TJsonValue::Object());
    r.add(QStringLiteral("LastUpdateFinished"), TJsonValue::String(QStringLiteral("2026-12-16 08:00:00")));
    r.add(QStringLiteral("NextUpdate"), TJsonValue::String(QStringLiteral("2026-12-16 09:00:00")));
    r.add(QStringLiteral("RecordCount"), TJsonValue::Integer(1000 + aIndex));
    r.add(QStringLiteral("ProgressUrl"), TJsonValue::String(QStringLiteral("https://progress.example/") + n));
    r.add(QStringLiteral("CreatorComputerName"), TJsonValue::String(QStringLiteral("PC-") + n));
    return r;
}

const QString& ListText() {
    static const QString text = [] {
        TJsonValue list = TJsonValue::Object();
        TJsonValue& records = list.add(QStringLiteral("InfoRecords"), TJsonValue::Array());
        for (int i = 0; i < kRecords; ++i)
            records.append(IntegrationRecord(i));
        list.add(QStringLiteral("ServerTime"), TJsonValue::String(QStringLiteral("2026-12-16 08:41:00")));
        return list.toText();
    }();
    return text;
}

const std::string& ListUtf8() {
    static const std::string text = ListText().toStdString();
    return text;
}

void SetBytes(benchmark::State& aState) {
    aState.SetBytesProcessed(static_cast<int64_t>(aState.iterations()) *
                             static_cast<int64_t>(ListUtf8().size()));
}

void BM_Project_ReadIntegrationList(benchmark::State& aState) {
    for (auto _ : aState) {
        TVoxidra2014CommunicationEventReplicatorListResultRecord list;
        ReplicatorListResultFromJsonText(ListText(), list);
        benchmark::DoNotOptimize(list.InfoRecords.data());
    }
    SetBytes(aState);
}

void BM_Project_Parse(benchmark::State& aState) {
    for (auto _ : aState) {
        auto document = ParseJson(ListText());
        benchmark::DoNotOptimize(document);
    }
    SetBytes(aState);
}

void BM_Project_Write(benchmark::State& aState) {
    const TJsonValue document = *ParseJson(ListText());
    for (auto _ : aState) {
        QString text = document.toText();
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(aState);
}

void BM_Project_DecodeUtf8(benchmark::State& aState) {
    for (auto _ : aState) {
        QString text = QString::fromStdString(ListUtf8());
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(aState);
}

void BM_RapidJson_Parse(benchmark::State& aState) {
    for (auto _ : aState) {
        rapidjson::Document document;
        document.Parse(ListUtf8().c_str(), ListUtf8().size());
        benchmark::DoNotOptimize(document.IsObject());
    }
    SetBytes(aState);
}

void BM_RapidJson_Write(benchmark::State& aState) {
    rapidjson::Document document;
    document.Parse(ListUtf8().c_str(), ListUtf8().size());
    for (auto _ : aState) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        benchmark::DoNotOptimize(buffer.GetString());
    }
    SetBytes(aState);
}

void BM_Nlohmann_Parse(benchmark::State& aState) {
    for (auto _ : aState) {
        auto document = nlohmann::ordered_json::parse(ListUtf8());
        benchmark::DoNotOptimize(document.size());
    }
    SetBytes(aState);
}

void BM_Nlohmann_Write(benchmark::State& aState) {
    const auto document = nlohmann::ordered_json::parse(ListUtf8());
    for (auto _ : aState) {
        std::string text = document.dump();
        benchmark::DoNotOptimize(text.data());
    }
    SetBytes(aState);
}

// The console table, and then the ratios of the project's times to the other libraries'.
class TJsonRatioReporter : public TRatioReporter {
public:
    void Finalize() override {
        TRatioReporter::Finalize();
        for (const char* what : {"Parse", "Write"})
            for (const char* other : {"RapidJson", "Nlohmann"}) {
                const double ours = CpuTime(std::string("BM_Project_") + what);
                const double theirs = CpuTime(std::string("BM_") + other + "_" + what);
                if (ours > 0 && theirs > 0)
                    std::printf("ratio %s project/%s: %.2f\n", what, other, ours / theirs);
            }
    }
};

} // namespace

BENCHMARK(BM_Project_ReadIntegrationList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Project_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Project_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Project_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJson_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJson_Write)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nlohmann_Write)->Unit(benchmark::kMillisecond);

int main(int aArgc, char** aArgv) {
    TJsonRatioReporter reporter;
    return RunBenchmarksInterleaved(aArgc, aArgv, reporter);
}
