/*
 * Draws meshes, filled rectangles and clipped content through an SDL renderer. beginFrame fits the
 * design area to the output; drawTriangles then converts vertices to pixels and sends quads that
 * prove to be plain rectangles as copies or fills, the rest as geometry, in mesh order.
 * drawClipped either replays content under a clip rectangle or has a second SdlRenderer draw
 * stencil and content offscreen, masks one by the other and copies the resulting texture, which is
 * cached by owner. endFrame frees cached textures unused since beginFrame, so the two calls must
 * surround a frame's drawing.
 */
#include "engine/sdl/SdlRenderer.h"

#include "engine/base/Log.h"
#include "engine/render/ClipMask.h"
#include "engine/render/DrawList.h"
#include "engine/render/Texture2D.h"
#include "engine/sdl/SdlOffscreen.h"
#include "engine/sdl/SdlTextures.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

SDL_BlendMode sdlBlend(BlendMode blend)
{
    return blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

} // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, uint64_t serial) : renderer_(renderer), serial_(serial)
{
}

// Makes the inner renderer that buildClip draws with. It gets no beginFrame there, so the scale
// and design size come in from outside.
SdlRenderer::SdlRenderer(SDL_Renderer* renderer, uint64_t serial, float scale, float designWidth,
                         float designHeight)
    : renderer_(renderer), serial_(serial),
      cachesClips_(false), // rebuilt only with the clip around it, so nothing to gain
      scale_(scale), designWidth_(designWidth), designHeight_(designHeight)
{
}

SdlRenderer::~SdlRenderer()
{
    for (auto& entry : clipCache_) {
        dropClip(entry.second);
    }
}

void SdlRenderer::beginFrame(const Size& designSize)
{
    designWidth_ = designSize.width;
    designHeight_ = designSize.height;
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // The smaller ratio fits the whole design area: 1280 x 720 on a 1920 x 1200 output gives
    // min(1.5, 1.67) = 1.5, and the origin becomes 0 and (1200 - 1080) / 2 = 60, leaving bars
    // above and below. An empty design size keeps the former scale instead of dividing by zero.
    if (designWidth_ > 0 && designHeight_ > 0) {
        scale_ =
            std::min(static_cast<float>(width) / designWidth_, static_cast<float>(height) / designHeight_);
    }
    originX_ = (static_cast<float>(width) - designWidth_ * scale_) / 2.0f;
    originY_ = (static_cast<float>(height) - designHeight_ * scale_) / 2.0f;

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect designArea{static_cast<int>(std::lround(originX_)),
                              static_cast<int>(std::lround(originY_)),
                              static_cast<int>(std::lround(designWidth_ * scale_)),
                              static_cast<int>(std::lround(designHeight_ * scale_))};
    SDL_RenderSetClipRect(renderer_, &designArea);
    // Mirrors the clip set in SDL, so that drawClippedToRect can narrow it and put it back.
    clipRect_ = designArea;
    for (auto& entry : clipCache_) {
        entry.second.usedThisFrame = false;
    }
}

void SdlRenderer::endFrame()
{
    // A clipping node that did not draw this frame gives its image back.
    for (auto it = clipCache_.begin(); it != clipCache_.end();) {
        if (it->second.usedThisFrame) {
            ++it;
        } else {
            dropClip(it->second);
            it = clipCache_.erase(it);
        }
    }
}

void SdlRenderer::drawSolidRect(const AffineTransform& transform, const Rect& rect, const Color4B& color)
{
    Vertex corners[4] = {
        {transform.apply(Vec2(rect.getMinX(), rect.getMinY())), color, {}},
        {transform.apply(Vec2(rect.getMaxX(), rect.getMinY())), color, {}},
        {transform.apply(Vec2(rect.getMinX(), rect.getMaxY())), color, {}},
        {transform.apply(Vec2(rect.getMaxX(), rect.getMaxY())), color, {}},
    };
    // The two triangles share the diagonal 1-2, the layout drawAsRectangle looks for. A rotated
    // transform fails its tests and is drawn as triangles.
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // An opaque fill needs no blending, and SDL's software fill without it is a plain memory fill.
    opaqueFill_ = color.a == 255;
    drawTriangles(nullptr, corners, 4, indices, 6, BlendMode::Alpha);
    // Reset at once, or later untextured meshes would be filled without blending.
    opaqueFill_ = false;
}

void SdlRenderer::drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                                const uint16_t* indices, size_t indexCount, BlendMode blend)
{
    if (!vertices || !indices || vertexCount == 0 || indexCount < 3) {
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    opaqueTexture_ = false;
    if (texture) {
        // An SDL texture belongs to the renderer that made it, so the lookup names this one by
        // pointer and serial.
        sdlTexture = sdlTextureFor(*texture, renderer_, serial_, &opaqueTexture_);
        if (!sdlTexture) {
            return;
        }
    }
    // The converted mesh is held in members because drawAsRectangle and flushTriangles read it
    // too.
    vertices_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_[i].position = toPixels(v.position);
        vertices_[i].color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        vertices_[i].tex_coord = SDL_FPoint{v.tex.x, v.tex.y};
    }
    // Indices that make no whole triangle are dropped: 8 indices leave 6.
    const size_t usable = indexCount - indexCount % 3;
    indices_.resize(usable);
    for (size_t i = 0; i < usable; ++i) {
        if (indices[i] >= vertexCount) {
            return; // a broken mesh draws nothing rather than reading past its vertices
        }
        indices_[i] = indices[i];
    }
    // The blend mode stays on the texture between calls, so it is set for each mesh.
    const SDL_BlendMode mode = sdlBlend(blend);
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, mode);
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, opaqueFill_ ? SDL_BLENDMODE_NONE : mode);
    }
    // Axis-aligned quads of one colour (nearly everything a 2D screen
    // draws) go as rectangle copies and fills, which SDL's software
    // renderer blits far faster than it rasterises triangles.
    batch_.clear();
    size_t t = 0;
    // Six indices are tried as a rectangle; when that fails, one triangle joins the batch and the
    // next try starts three indices on. A lone triangle followed by a quad fails at t = 0,
    // succeeds at t = 3 and ends at t = 9.
    while (t + 3 <= usable) {
        if (t + 6 <= usable && drawAsRectangle(sdlTexture, &indices_[t])) {
            t += 6;
            continue;
        }
        batch_.insert(batch_.end(), indices_.begin() + static_cast<std::ptrdiff_t>(t),
                      indices_.begin() + static_cast<std::ptrdiff_t>(t + 3));
        t += 3;
    }
    flushTriangles(sdlTexture);
}

// Sends the whole vertex array with only the batched indices. It has to run before a rectangle is
// drawn, or triangles that come earlier in the mesh would end up on top of it.
void SdlRenderer::flushTriangles(SDL_Texture* texture)
{
    if (batch_.empty()) {
        return;
    }
    SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                       batch_.data(), static_cast<int>(batch_.size()));
    batch_.clear();
}

// Returns false only before anything is flushed, drawn or changed, so the caller can still draw
// the same indices as triangles. A new test belongs above the first flush for its case.
bool SdlRenderer::drawAsRectangle(SDL_Texture* texture, const int* six)
{
    // Two triangles sharing a diagonal of an axis-aligned rectangle.
    int corners[4];
    // Collects the distinct indices: 0 1 2 2 1 3 gives 0 1 2 3. A fifth one, or fewer than four,
    // means this is no quad.
    int count = 0;
    for (int i = 0; i < 6; ++i) {
        bool seen = false;
        for (int k = 0; k < count; ++k) {
            seen = seen || corners[k] == six[i];
        }
        if (!seen) {
            if (count == 4) {
                return false;
            }
            corners[count++] = six[i];
        }
    }
    if (count != 4) {
        return false;
    }
    const SDL_Vertex& first = vertices_[static_cast<size_t>(corners[0])];
    float minX = first.position.x, maxX = minX, minY = first.position.y, maxY = minY;
    for (int k = 1; k < 4; ++k) {
        const SDL_Vertex& v = vertices_[static_cast<size_t>(corners[k])];
        // A fill or copy has a single colour, so a gradient stays with the triangles.
        if (v.color.r != first.color.r || v.color.g != first.color.g || v.color.b != first.color.b ||
            v.color.a != first.color.a) {
            return false;
        }
        minX = std::min(minX, v.position.x);
        maxX = std::max(maxX, v.position.x);
        minY = std::min(minY, v.position.y);
        maxY = std::max(maxY, v.position.y);
    }
    // Measured in pixels, as the positions are already converted. In a thinner quad one corner
    // could count as both left and right.
    constexpr float kEpsilon = 0.01f;
    if (maxX - minX < kEpsilon || maxY - minY < kEpsilon) {
        return false;
    }
    // Each corner once; u follows x alone and v follows y alone.
    const SDL_Vertex* at[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}};
    // Cells are at[column][row], with column 0 left and row 0 top. A corner off the edges or in a
    // taken cell is refused, so after four corners every cell is filled and the reads below find
    // no null.
    for (int k = 0; k < 4; ++k) {
        const SDL_Vertex& v = vertices_[static_cast<size_t>(corners[k])];
        const bool left = std::fabs(v.position.x - minX) < kEpsilon;
        const bool top = std::fabs(v.position.y - minY) < kEpsilon;
        if ((!left && std::fabs(v.position.x - maxX) >= kEpsilon) ||
            (!top && std::fabs(v.position.y - maxY) >= kEpsilon) || at[left ? 0 : 1][top ? 0 : 1]) {
            return false;
        }
        at[left ? 0 : 1][top ? 0 : 1] = &v;
    }
    // The shared edge must be a diagonal, or the triangles overlap.
    int shared[2];
    // In 0 1 2 2 1 3 the shared corners 1 and 2 differ in both x and y, so they form a diagonal.
    // Triangles 0 1 2 and 0 1 3 share a side instead: they overlap and leave part of the rectangle
    // bare.
    int sharedCount = 0;
    for (int i = 0; i < 3; ++i) {
        for (int j = 3; j < 6; ++j) {
            if (six[i] == six[j] && sharedCount < 2) {
                shared[sharedCount++] = six[i];
            }
        }
    }
    if (sharedCount != 2) {
        return false;
    }
    const SDL_Vertex& s0 = vertices_[static_cast<size_t>(shared[0])];
    const SDL_Vertex& s1 = vertices_[static_cast<size_t>(shared[1])];
    if (std::fabs(s0.position.x - s1.position.x) < kEpsilon ||
        std::fabs(s0.position.y - s1.position.y) < kEpsilon) {
        return false;
    }
    // Whole pixels: the software renderer rounds a rectangle's position and
    // size apart, so neighbours at fractional edges (a scaled nine-patch)
    // would leave a gap between them; rounded edges always meet.
    const float left = std::round(minX), right = std::round(maxX);
    const float top = std::round(minY), bottom = std::round(maxY);
    // A quad from 10.1 to 10.4 rounds to no width at all, so the triangles take it.
    if (right <= left || bottom <= top) {
        return false;
    }
    const SDL_FRect target{left, top, right - left, bottom - top};
    const SDL_Color c = first.color;
    if (!texture) {
        flushTriangles(texture); // what came before stays below
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(renderer_, &target);
        return true;
    }
    const SDL_FPoint tl = at[0][0]->tex_coord, tr = at[1][0]->tex_coord;
    const SDL_FPoint bl = at[0][1]->tex_coord, br = at[1][1]->tex_coord;
    if (std::fabs(tl.x - bl.x) > 1e-4f || std::fabs(tr.x - br.x) > 1e-4f || std::fabs(tl.y - tr.y) > 1e-4f ||
        std::fabs(bl.y - br.y) > 1e-4f) {
        return false; // rotated or sheared within the texture
    }
    int textureWidth = 0, textureHeight = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    // Texture fractions become texels: u from 0.25 to 0.5 in a texture 128 wide is 32 to 64, so
    // the source starts at 32 and is 32 wide. Min and max keep that size positive for a mirrored
    // quad, and the flip flags below restore the mirroring.
    const float u0 = std::min(tl.x, tr.x) * static_cast<float>(textureWidth);
    const float u1 = std::max(tl.x, tr.x) * static_cast<float>(textureWidth);
    const float v0 = std::min(tl.y, bl.y) * static_cast<float>(textureHeight);
    const float v1 = std::max(tl.y, bl.y) * static_cast<float>(textureHeight);
    const SDL_Rect source{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                          static_cast<int>(std::lround(u1 - u0)), static_cast<int>(std::lround(v1 - v0))};
    // Only whole texels copy exactly; anything else keeps the triangles.
    if (source.w <= 0 || source.h <= 0 || std::fabs(u0 - static_cast<float>(source.x)) > 0.01f ||
        std::fabs(v0 - static_cast<float>(source.y)) > 0.01f ||
        std::fabs(u1 - u0 - static_cast<float>(source.w)) > 0.01f ||
        std::fabs(v1 - v0 - static_cast<float>(source.h)) > 0.01f) {
        return false;
    }
    int flip = SDL_FLIP_NONE;
    if (tl.x > tr.x) {
        flip |= SDL_FLIP_HORIZONTAL;
    }
    if (tl.y > bl.y) {
        flip |= SDL_FLIP_VERTICAL;
    }
    flushTriangles(texture); // what came before stays below
    SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(texture, c.a);
    // An opaque picture drawn fully opaque hides what is under it: a plain
    // copy gives the same pixels as blending, far faster in software.
    SDL_BlendMode blend = SDL_BLENDMODE_BLEND;
    // Additive drawing must add even at full opacity, so only alpha blending gives way to a plain
    // copy. The mode is put back afterwards because the rest of the mesh still relies on it.
    SDL_GetTextureBlendMode(texture, &blend);
    const bool copyOnly = opaqueTexture_ && c.a == 255 && blend == SDL_BLENDMODE_BLEND;
    if (copyOnly) {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    }
    SDL_RenderCopyExF(renderer_, texture, &source, &target, 0.0, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
    if (copyOnly) {
        SDL_SetTextureBlendMode(texture, blend);
    }
    // Triangles carry their colour in the vertices; leave the texture unmodulated for them.
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    return true;
}

void SdlRenderer::drawClipped(const ClipCommand& clip)
{
    Rect maskRect;
    const bool rectangular = cachesClips_ && clip.isRectangular(maskRect);
    const Rect bounds = clip.bounds();
    // Parts of the clip outside the design area are cut off, so the image is never larger than the
    // design area in pixels.
    const float left = std::max(bounds.getMinX(), 0.0f);
    const float right = std::min(bounds.getMaxX(), designWidth_);
    const float bottom = std::max(bounds.getMinY(), 0.0f);
    const float top = std::min(bounds.getMaxY(), designHeight_);
    const int fullWidth = static_cast<int>(std::ceil(designWidth_ * scale_));
    const int fullHeight = static_cast<int>(std::ceil(designHeight_ * scale_));
    const int x0 = std::clamp(static_cast<int>(std::floor(left * scale_)), 0, fullWidth);
    const int x1 = std::clamp(static_cast<int>(std::ceil(right * scale_)), 0, fullWidth);
    // Design y grows upward and pixel y downward, so the top edge gives y0. Floor and ceil keep
    // partly covered pixels: at scale 1.5 and design height 720, a clip from 100 to 201 runs from
    // floor(778.5) = 778 to 930.
    const int y0 = std::clamp(static_cast<int>(std::floor((designHeight_ - top) * scale_)), 0, fullHeight);
    const int y1 = std::clamp(static_cast<int>(std::ceil((designHeight_ - bottom) * scale_)), 0, fullHeight);
    // Leaving before the cache entry is marked as used also lets endFrame free the image of a clip
    // that has moved out of view.
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
    // The area is relative to the offscreen image, which has no bars; adding the origin places it
    // on the output.
    const SDL_FRect target{originX_ + static_cast<float>(area.x), originY_ + static_cast<float>(area.y),
                           static_cast<float>(area.w), static_cast<float>(area.h)};

    if (!cachesClips_) {
        CachedClip once;
        if (buildClip(clip, area, once)) {
            SDL_RenderCopyF(renderer_, once.texture, nullptr, &target);
        }
        dropClip(once);
        return;
    }
    // A new owner gets an empty entry here, which has no texture and so never counts as current.
    CachedClip& cached = clipCache_[clip.owner];
    cached.usedThisFrame = true;
    const uint64_t fingerprint = clip.fingerprint();
    const bool current = cached.texture && cached.fingerprint == fingerprint && cached.scale == scale_ &&
                         cached.area.x == area.x && cached.area.y == area.y && cached.area.w == area.w &&
                         cached.area.h == area.h;
    if (!current) {
        // A plain rectangle whose picture is changing (a list scrolling, a
        // panel sliding in) draws straight inside the clip rectangle: no
        // offscreen pass per frame. Once it holds still for a frame it is
        // kept as one image again, which is cheaper than its content.
        if (rectangular && cached.lastSeen != fingerprint) {
            // A picture that differs from the one last seen is drawn directly and noted. If the
            // next frame shows it again, the image is built, and later frames only copy it. The
            // old texture stays in the entry meanwhile, ready for reuse.
            cached.lastSeen = fingerprint;
            drawClippedToRect(clip, maskRect);
            return;
        }
        if (!buildClip(clip, area, cached)) {
            return;
        }
    }
    cached.lastSeen = fingerprint;
    SDL_RenderCopyF(renderer_, cached.texture, nullptr, &target);
}

// Replays the content without its stencil, so it is only right for a mask that isRectangular has
// accepted.
void SdlRenderer::drawClippedToRect(const ClipCommand& clip, const Rect& maskRect)
{
    // The pixels a fill of the mask would cover (whole pixels, as the
    // rectangle fills round them), within the clip already in force.
    const SDL_FPoint a = toPixels(Vec2(maskRect.getMinX(), maskRect.getMinY()));
    const SDL_FPoint b = toPixels(Vec2(maskRect.getMaxX(), maskRect.getMaxY()));
    // Flipping y swaps which corner is the upper one, so min and max sort the edges again.
    const int x0 = static_cast<int>(std::round(std::min(a.x, b.x)));
    const int x1 = static_cast<int>(std::round(std::max(a.x, b.x)));
    const int y0 = static_cast<int>(std::round(std::min(a.y, b.y)));
    const int y1 = static_cast<int>(std::round(std::max(a.y, b.y)));
    const SDL_Rect mask{x0, y0, x1 - x0, y1 - y0};
    SDL_Rect inside{};
    if (mask.w <= 0 || mask.h <= 0 || !SDL_IntersectRect(&clipRect_, &mask, &inside)) {
        return;
    }
    // Content may hold clips of its own. Each narrows the clip it finds and restores it on the way
    // out, so the rest of the outer content is drawn under the right one.
    const SDL_Rect outer = clipRect_;
    clipRect_ = inside;
    SDL_RenderSetClipRect(renderer_, &clipRect_);
    clip.content.replay(*this);
    clipRect_ = outer;
    SDL_RenderSetClipRect(renderer_, &clipRect_);
}

// Draws stencil and content in turn into one offscreen area, masks the content in memory and
// uploads it to the entry's texture. False means there is no new image to copy, and drawClipped
// then draws nothing for this clip.
bool SdlRenderer::buildClip(const ClipCommand& clip, const SDL_Rect& area, CachedClip& into)
{
    const int fullWidth = static_cast<int>(std::ceil(designWidth_ * scale_));
    const int fullHeight = static_cast<int>(std::ceil(designHeight_ * scale_));
    if (!offscreen_ || offscreen_->width() != fullWidth || offscreen_->height() != fullHeight) {
        // The inner renderer draws through the SDL renderer that the old offscreen image owns, so
        // it has to go first.
        offscreenRenderer_.reset();
        offscreen_ = SdlOffscreen::create(fullWidth, fullHeight);
        if (!offscreen_) {
            return false;
        }
        offscreenRenderer_.reset(new SdlRenderer(offscreen_->renderer(), offscreen_->serial(), scale_,
                                                 designWidth_, designHeight_));
    }
    SdlRenderer& inner = *offscreenRenderer_;
    // Rounding up can give the same pixel size for a slightly different scale, in which case the
    // inner renderer is kept and must be brought up to date.
    inner.scale_ = scale_;
    inner.designWidth_ = designWidth_;
    inner.designHeight_ = designHeight_;
    SDL_RenderSetClipRect(inner.renderer_, &area);
    inner.clipRect_ = area;

    offscreen_->clear(area);
    clip.stencil.replay(inner);
    const std::vector<uint8_t> stencil = offscreen_->read(area);
    // The stencil was copied out by read, so the same area can now serve for the content.
    offscreen_->clear(area);
    clip.content.replay(inner);
    std::vector<uint8_t> content = offscreen_->read(area);
    maskByStencil(content.data(), stencil.data(), static_cast<size_t>(area.w) * static_cast<size_t>(area.h),
                  clip.alphaThreshold, clip.inverted);

    // A clip that has only moved keeps its texture. A new size needs a new one, since the upload
    // below covers the whole texture.
    if (into.texture && (into.area.w != area.w || into.area.h != area.h)) {
        dropClip(into);
    }
    if (!into.texture) {
        into.texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
        if (!into.texture) {
            log("SdlRenderer: cannot make a %d x %d clipped image: %s", area.w, area.h, SDL_GetError());
            return false;
        }
        SDL_SetTextureBlendMode(into.texture, SDL_BLENDMODE_BLEND);
    }
    SDL_UpdateTexture(into.texture, nullptr, content.data(), area.w * 4);
    // drawClipped compares these three with the next frame's clip to decide whether the image can
    // be used again.
    into.fingerprint = clip.fingerprint();
    into.area = area;
    into.scale = scale_;
    ++clipBuilds_;
    return true;
}

// Destroying an SDL renderer also frees its textures, so once the serial is no longer alive the
// handle must not be destroyed again. The pointer is cleared in both cases, which makes a second
// call harmless.
void SdlRenderer::dropClip(CachedClip& clip)
{
    if (clip.texture && SdlRendererRegistry::isAlive(serial_)) {
        SDL_DestroyTexture(clip.texture);
    }
    clip.texture = nullptr;
}

} // namespace engine
