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

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, uint64_t serial) : renderer_(renderer), serial_(serial) {}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, uint64_t serial, float scale, float designWidth,
                         float designHeight)
    : renderer_(renderer),
      serial_(serial),
      cachesClips_(false), // rebuilt only with the clip around it, so nothing to gain
      scale_(scale),
      designWidth_(designWidth),
      designHeight_(designHeight)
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
    if (designWidth_ > 0 && designHeight_ > 0) {
        scale_ = std::min(static_cast<float>(width) / designWidth_, static_cast<float>(height) / designHeight_);
    }
    originX_ = (static_cast<float>(width) - designWidth_ * scale_) / 2.0f;
    originY_ = (static_cast<float>(height) - designHeight_ * scale_) / 2.0f;

    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    const SDL_Rect designArea{static_cast<int>(std::lround(originX_)), static_cast<int>(std::lround(originY_)),
                              static_cast<int>(std::lround(designWidth_ * scale_)),
                              static_cast<int>(std::lround(designHeight_ * scale_))};
    SDL_RenderSetClipRect(renderer_, &designArea);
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
    static const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    drawTriangles(nullptr, corners, 4, indices, 6, BlendMode::Alpha);
}

void SdlRenderer::drawTriangles(const Texture2D* texture, const Vertex* vertices, size_t vertexCount,
                                const uint16_t* indices, size_t indexCount, BlendMode blend)
{
    if (!vertices || !indices || vertexCount == 0 || indexCount < 3) {
        return;
    }
    SDL_Texture* sdlTexture = nullptr;
    if (texture) {
        sdlTexture = sdlTextureFor(*texture, renderer_, serial_);
        if (!sdlTexture) {
            return;
        }
    }
    vertices_.resize(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        vertices_[i].position = toPixels(v.position);
        vertices_[i].color = SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a};
        vertices_[i].tex_coord = SDL_FPoint{v.tex.x, v.tex.y};
    }
    const size_t usable = indexCount - indexCount % 3;
    indices_.resize(usable);
    for (size_t i = 0; i < usable; ++i) {
        if (indices[i] >= vertexCount) {
            return; // a broken mesh draws nothing rather than reading past its vertices
        }
        indices_[i] = indices[i];
    }
    if (sdlTexture) {
        SDL_SetTextureBlendMode(sdlTexture, sdlBlend(blend));
    } else {
        SDL_SetRenderDrawBlendMode(renderer_, sdlBlend(blend));
    }
    SDL_RenderGeometry(renderer_, sdlTexture, vertices_.data(), static_cast<int>(vertexCount), indices_.data(),
                       static_cast<int>(usable));
}

void SdlRenderer::drawClipped(const ClipCommand& clip)
{
    const Rect bounds = clip.bounds();
    const float left = std::max(bounds.getMinX(), 0.0f);
    const float right = std::min(bounds.getMaxX(), designWidth_);
    const float bottom = std::max(bounds.getMinY(), 0.0f);
    const float top = std::min(bounds.getMaxY(), designHeight_);
    const int fullWidth = static_cast<int>(std::ceil(designWidth_ * scale_));
    const int fullHeight = static_cast<int>(std::ceil(designHeight_ * scale_));
    const int x0 = std::clamp(static_cast<int>(std::floor(left * scale_)), 0, fullWidth);
    const int x1 = std::clamp(static_cast<int>(std::ceil(right * scale_)), 0, fullWidth);
    const int y0 = std::clamp(static_cast<int>(std::floor((designHeight_ - top) * scale_)), 0, fullHeight);
    const int y1 = std::clamp(static_cast<int>(std::ceil((designHeight_ - bottom) * scale_)), 0, fullHeight);
    if (x1 <= x0 || y1 <= y0) {
        return;
    }
    const SDL_Rect area{x0, y0, x1 - x0, y1 - y0};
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
    CachedClip& cached = clipCache_[clip.owner];
    cached.usedThisFrame = true;
    const bool current = cached.texture && cached.fingerprint == clip.fingerprint() && cached.scale == scale_ &&
                         cached.area.x == area.x && cached.area.y == area.y && cached.area.w == area.w &&
                         cached.area.h == area.h;
    if (!current && !buildClip(clip, area, cached)) {
        return;
    }
    SDL_RenderCopyF(renderer_, cached.texture, nullptr, &target);
}

bool SdlRenderer::buildClip(const ClipCommand& clip, const SDL_Rect& area, CachedClip& into)
{
    const int fullWidth = static_cast<int>(std::ceil(designWidth_ * scale_));
    const int fullHeight = static_cast<int>(std::ceil(designHeight_ * scale_));
    if (!offscreen_ || offscreen_->width() != fullWidth || offscreen_->height() != fullHeight) {
        offscreenRenderer_.reset();
        offscreen_ = SdlOffscreen::create(fullWidth, fullHeight);
        if (!offscreen_) {
            return false;
        }
        offscreenRenderer_.reset(
            new SdlRenderer(offscreen_->renderer(), offscreen_->serial(), scale_, designWidth_, designHeight_));
    }
    SdlRenderer& inner = *offscreenRenderer_;
    inner.scale_ = scale_;
    inner.designWidth_ = designWidth_;
    inner.designHeight_ = designHeight_;
    SDL_RenderSetClipRect(inner.renderer_, &area);

    offscreen_->clear(area);
    clip.stencil.replay(inner);
    const std::vector<uint8_t> stencil = offscreen_->read(area);
    offscreen_->clear(area);
    clip.content.replay(inner);
    std::vector<uint8_t> content = offscreen_->read(area);
    maskByStencil(content.data(), stencil.data(), static_cast<size_t>(area.w) * static_cast<size_t>(area.h),
                  clip.alphaThreshold, clip.inverted);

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
    into.fingerprint = clip.fingerprint();
    into.area = area;
    into.scale = scale_;
    ++clipBuilds_;
    return true;
}

void SdlRenderer::dropClip(CachedClip& clip)
{
    if (clip.texture && SdlRendererRegistry::isAlive(serial_)) {
        SDL_DestroyTexture(clip.texture);
    }
    clip.texture = nullptr;
}

} // namespace engine
