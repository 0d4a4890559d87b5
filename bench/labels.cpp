// Building and measuring 200 labels, as a screen full of rows does.
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/render/Label.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace engine;

const std::string kLatin = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
const std::string kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";

struct Sample {
    const std::string* font;
    std::string text;
};

const std::vector<Sample>& samples()
{
    // Built on the first call, which the first timed pass makes, and shared afterwards. The
    // entries hold pointers to the two font constants, which outlive every call.
    static const std::vector<Sample> list = {
        {&kLatin, "Little Star"},
        {&kLatin, "Lv12"},
        {&kLatin,
         "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD1\x82\xD1\x8C \xD1\x81\xD0\xBD\xD0\xBE\xD0\xB2\xD0\xB0"},
        {&kLatin, "Canon in D - Johann Pachelbel"},
        {&kCjk, "\xE5\xBC\x80\xE5\xA7\x8B\xE6\xB8\xB8\xE6\x88\x8F"},
    };
    return list;
}

// `wrap` > 0 gives each label a fixed-width text area, as toasts and tips have.
void buildAndMeasure(benchmark::State& state, float wrap)
{
    Log::setStderrEnabled(false);
    // Fonts open once per process; the figure is the steady state.
    Label::createWithTTF("warm", kLatin, 30);
    Label::createWithTTF("warm", kCjk, 30);
    // Frees the two warm-up labels before the clock starts.
    AutoreleasePool::current().drain();
    float total = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // Five texts and three sizes run in step, so 15 combinations come round. For i = 7 the
            // text is number 2, the Cyrillic one, at size 31.
            const Sample& sample = samples()[static_cast<size_t>(i) % samples().size()];
            Label* label = Label::createWithTTF("", *sample.font, 30.0f + static_cast<float>(i % 3));
            // The label is made empty so that the width is set before any text arrives. A height
            // of 0 is passed with it.
            if (wrap > 0) {
                label->setDimensions(wrap, 0);
            }
            label->setString(sample.text + " " + std::to_string(i));
            // Asking for the size is the measuring half of the benchmark. The sum goes to
            // DoNotOptimize, so this work cannot be dropped.
            total += label->getContentSize().width;
        }
        // Inside the timed loop, so freeing the 200 labels is part of the figure and they do not
        // pile up between passes.
        AutoreleasePool::current().drain();
    }
    benchmark::DoNotOptimize(total);
    state.SetItemsProcessed(state.iterations() * 200);
}

void BM_Build200Labels(benchmark::State& state)
{
    buildAndMeasure(state, 0.0f);
}
void BM_Build200WrappedLabels(benchmark::State& state)
{
    buildAndMeasure(state, 160.0f);
}

BENCHMARK(BM_Build200Labels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build200WrappedLabels)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
