// libFuzzer target over the layout reader: a tree is read, copied (as the
// list cells are) and drawn once.
#include "FuzzSupport.h"

#include "engine/base/RefPtr.h"
#include "engine/layout/LayoutReader.h"
#include "engine/render/RecordingRenderer.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::InputScope scope;
    const engine::RefPtr<engine::Node> root =
        engine::LayoutReader::createNodeFromString(fuzz::text(data, size), "fuzz");
    if (!root) {
        std::abort(); // never null, whatever the text
    }
    const engine::RefPtr<engine::Node> copy = engine::LayoutReader::cloneNode(root.get());
    engine::RecordingRenderer renderer;
    root->visit(renderer, engine::AffineTransform::identity());
    if (copy) {
        copy->visit(renderer, engine::AffineTransform::identity());
    }
    return 0;
}
