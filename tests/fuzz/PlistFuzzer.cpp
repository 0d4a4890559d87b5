// libFuzzer target over property lists and what is read from them: the
// particle settings (an emitter then runs a few frames) and sprite sheets.
#include "FuzzSupport.h"

#include "engine/base/RefPtr.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Plist.h"
#include "engine/render/RecordingRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// The sheet reader takes a file; one per process, rewritten per input.
const std::string& sheetPath()
{
    static const std::string path = "/tmp/arpenwell-plist-fuzzer-" + std::to_string(getpid()) + ".plist";
    return path;
}

void readAsSheet(const std::string& text)
{
    static const engine::RefPtr<engine::Texture2D> texture =
        engine::Texture2D::createFromPixels(64, 64, std::vector<uint8_t>(64 * 64 * 4, 0xff));
    if (FILE* file = std::fopen(sheetPath().c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), file);
        std::fclose(file);
    }
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::getInstance();
    cache.addSpriteFramesWithFile(sheetPath(), texture.get());
    cache.removeSpriteFramesFromFile(sheetPath());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const std::string input = fuzz::text(data, size);
    engine::PlistValue root;
    if (!engine::parsePlist(input, root)) {
        return 0;
    }
    const engine::ParticleConfig config = engine::ParticleConfig::fromPlist(root);
    if (config.maxParticles > engine::ParticleConfig::kParticleLimit) {
        std::abort();
    }
    const engine::RefPtr<engine::ParticleSystem> system = engine::ParticleSystem::createWithConfig(config);
    if (system) {
        engine::RecordingRenderer renderer;
        for (int frame = 0; frame < 3; ++frame) {
            system->update(0.1f);
        }
        system->visit(renderer, engine::AffineTransform::identity());
    }
    readAsSheet(input);
    return 0;
}
