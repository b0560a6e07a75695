// What the sign-in window's state line costs to shorten a text, as its length grows: texts of 100,
// 8,000 and 300,000 characters in the line's font (13 px) and width (296 px). A cost that grows with
// the length gives about 80 times the 8,000 characters' time for 300,000; one that measures the rest of
// the text for every character it cuts grows with its square and does not end in useful time.
//
//     QT_QPA_PLATFORM=offscreen bench_state_line [--benchmark_repetitions=5
//     --benchmark_report_aggregates_only=true]

#include "Unit_SignInWindowFrame.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

QString TextOf(int aLength) {
    QString text;
    for (int i = 0; text.size() < aLength; ++i)
        text += QStringLiteral("The service refused the sign-in %1 times. ").arg(i);
    return text.left(aLength);
}

void ShortenStateText(benchmark::State& aState) {
    const QString text = TextOf(static_cast<int>(aState.range(0)));
    QFont font;
    font.setPixelSize(13);
    const QFontMetrics metrics(font);
    for (auto _ : aState) {
        bool shortened = false;
        benchmark::DoNotOptimize(TSignInWindowFrame::ShortenText(text, metrics, 296, &shortened));
        if (!shortened)
            aState.SkipWithError("the text was not shortened");
    }
}
BENCHMARK(ShortenStateText)->Arg(100)->Arg(8000)->Arg(300000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
