/*
 * Stores renderer calls as commands over shared vertex and index arrays, so a drawn subtree can be
 * issued again or compared with another frame. Each add method appends a command, mixes what it
 * draws into a running hash and grows a box, so both results are ready without another pass.
 * Replay walks the commands in order and finds their geometry by the stored offsets. A clip
 * command nests a whole ClipCommand, which combines the hashes and boxes of its stencil and
 * content lists.
 */
#include "engine/render/DrawList.h"

#include "engine/render/ClipMask.h"

#include <algorithm>

namespace engine {

void DrawList::clear()
{
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    // The same start value as in a new list, so a cleared list that records the same calls ends
    // with the same fingerprint.
    hash_ = 1469598103934665603ull;
    hasBounds_ = false;
}

// FNV-1a over the raw bytes of what was drawn.
void DrawList::mix(const void* data, size_t length)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 1099511628211ull;
    }
}

namespace {
void grow(bool& has, float& minX, float& minY, float& maxX, float& maxY, Vec2 p)
{
    // The first point sets both corners. Starting from the zeros in the fields instead would
    // stretch a box around (5,5) and (8,9) back to the origin.
    if (!has) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        has = true;
        return;
    }
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
}
} // namespace

void DrawList::addSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color)
{
    DrawCommand command;
    command.kind = DrawCommand::Kind::SolidRect;
    command.transform = transform;
    command.rect = rect;
    command.color = color;
    commands_.push_back(command);
    // Each command kind mixes its own tag first (1, 2 or 3), so equal payload bytes under
    // different kinds do not hash as the same input.
    const uint8_t kind = 1;
    mix(&kind, 1);
    mix(&transform, sizeof transform);
    mix(&rect, sizeof rect);
    mix(&color, sizeof color);
    const Rect box = transform.apply(rect);
    grow(hasBounds_, minX_, minY_, maxX_, maxY_, box.origin);
    grow(hasBounds_, minX_, minY_, maxX_, maxY_, Vec2(box.getMaxX(), box.getMaxY()));
}

void DrawList::addTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                            const uint16_t* indices, size_t indexCount, BlendMode blend)
{
    // An empty call leaves no trace, neither a command nor a change of fingerprint.
    if (vertexCount == 0 || indexCount == 0) {
        return;
    }
    DrawCommand command;
    command.kind = DrawCommand::Kind::Triangles;
    // The list only reads the texture; holding it keeps pointer keys valid.
    command.texture = const_cast<Texture2D*>(texture);
    command.textureVersion = texture ? texture->getVersion() : 0;
    command.blend = blend;
    // The offsets must be read before the arrays grow. After a quad of 4 vertices and 6 indices,
    // the next one gets firstVertex 4 and firstIndex 6, while its own indices still count from 0.
    command.firstVertex = static_cast<uint32_t>(vertices_.size());
    command.vertexCount = static_cast<uint32_t>(vertexCount);
    command.firstIndex = static_cast<uint32_t>(indices_.size());
    command.indexCount = static_cast<uint32_t>(indexCount);
    commands_.push_back(command);
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);

    const uint8_t kind = 2;
    mix(&kind, 1);
    const uintptr_t id = reinterpret_cast<uintptr_t>(texture);
    mix(&id, sizeof id);
    mix(&command.textureVersion, sizeof command.textureVersion);
    mix(&blend, sizeof blend);
    // Hashed field by field, so padding bytes inside a vertex could never change the fingerprint.
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        mix(&v.position, sizeof v.position);
        mix(&v.color, sizeof v.color);
        mix(&v.tex, sizeof v.tex);
        grow(hasBounds_, minX_, minY_, maxX_, maxY_, v.position);
    }
    mix(indices, indexCount * sizeof(uint16_t));
}

void DrawList::addClip(const ClipCommand& clip)
{
    DrawCommand command;
    command.kind = DrawCommand::Kind::Clip;
    // The list keeps its own copy because the caller may reuse the clip: ClippingNode records over
    // its lists on the next visit.
    command.clip = std::make_shared<const ClipCommand>(clip);
    commands_.push_back(command);
    const uint8_t kind = 3;
    mix(&kind, 1);
    const uint64_t print = clip.fingerprint();
    mix(&print, sizeof print);
    const Rect box = clip.bounds();
    // An empty box is skipped, as growing by its origin would stretch the bounds to a place where
    // nothing shows.
    if (box.size.width > 0 && box.size.height > 0) {
        grow(hasBounds_, minX_, minY_, maxX_, maxY_, box.origin);
        grow(hasBounds_, minX_, minY_, maxX_, maxY_, Vec2(box.getMaxX(), box.getMaxY()));
    }
}

size_t DrawList::triangleCount() const
{
    size_t count = 0;
    for (const DrawCommand& command : commands_) {
        // Rectangles and clips keep an indexCount of 0 and add nothing, so triangles inside a
        // nested clip are not counted.
        count += command.indexCount / 3;
    }
    return count;
}

Rect DrawList::bounds() const
{
    return hasBounds_ ? Rect(minX_, minY_, maxX_ - minX_, maxY_ - minY_) : Rect();
}

void DrawList::replay(Renderer& renderer) const
{
    for (const DrawCommand& command : commands_) {
        switch (command.kind) {
        case DrawCommand::Kind::SolidRect:
            renderer.drawSolidRect(command.transform, command.rect, command.color);
            break;
        case DrawCommand::Kind::Triangles:
            // The renderer gets pointers into this list's arrays, which the next add may
            // invalidate, so it has to use or copy the data during the call.
            renderer.drawTriangles(command.texture.get(), vertices_.data() + command.firstVertex,
                                   command.vertexCount, indices_.data() + command.firstIndex,
                                   command.indexCount, command.blend);
            break;
        case DrawCommand::Kind::Clip:
            renderer.drawClipped(*command.clip);
            break;
        }
    }
}

uint64_t ClipCommand::fingerprint() const
{
    // Multiplying one side makes the order count, so swapping stencil and content gives another
    // value. The owner is left out: the hash describes the picture, not the node.
    uint64_t hash = stencil.fingerprint() * 31 + content.fingerprint();
    uint32_t threshold = 0;
    static_assert(sizeof threshold == sizeof alphaThreshold, "float is 32 bits");
    // Takes the float's bits, because converting the value to an integer would turn 0.25 and 0.75
    // both into 0.
    std::copy_n(reinterpret_cast<const uint8_t*>(&alphaThreshold), sizeof threshold,
                reinterpret_cast<uint8_t*>(&threshold));
    hash = hash * 1099511628211ull + threshold;
    hash = hash * 1099511628211ull + (inverted ? 1u : 0u);
    return hash;
}

Rect ClipCommand::bounds() const
{
    const Rect box = content.bounds();
    // An inverted mask lets content show outside the stencil, so the stencil's box cannot cut
    // anything away.
    if (inverted) {
        return box;
    }
    const Rect mask = stencil.bounds();
    const float minX = std::max(box.getMinX(), mask.getMinX());
    const float minY = std::max(box.getMinY(), mask.getMinY());
    const float maxX = std::min(box.getMaxX(), mask.getMaxX());
    const float maxY = std::min(box.getMaxY(), mask.getMaxY());
    // Boxes that only touch or lie apart give an empty result. Otherwise the overlap is kept:
    // content from 0 to 100 and a stencil from 60 to 200 leave 60 to 100.
    if (maxX <= minX || maxY <= minY) {
        return Rect();
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

bool ClipCommand::isRectangular(Rect& designRect) const
{
    const std::vector<DrawCommand>& commands = stencil.commands();
    if (inverted || commands.size() != 1 || commands.front().kind != DrawCommand::Kind::SolidRect) {
        return false;
    }
    const DrawCommand& mask = commands.front();
    const AffineTransform& t = mask.transform;
    // The fill's alpha goes through the same test as a stencil pixel, so this shortcut agrees with
    // the per-pixel mask on what passes.
    if (t.b != 0.0f || t.c != 0.0f || !stencilPasses(mask.color.a, alphaThreshold, false)) {
        return false;
    }
    // Written before the size check, so the rectangle is meaningful only when the result is true.
    designRect = t.apply(mask.rect);
    return designRect.size.width > 0.0f && designRect.size.height > 0.0f;
}

} // namespace engine
