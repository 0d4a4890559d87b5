#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "engine/base/RefPtr.h"
#include "engine/core/Node.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

#include <string>
#include <vector>

namespace engine {

class PlistValue;

// What a particle file describes (PARTICLES.md lists the keys). Angles in
// degrees, anticlockwise from the +x axis; colours 0..255; sizes in pixels.
struct ParticleConfig {
    // More than this is a broken file, not an effect.
    static constexpr int kParticleLimit = 10000;

    int maxParticles = 100;
    float duration = -1.0f;     // seconds of emission; -1 for ever
    float emissionRate = -1.0f; // per second; below 0: maxParticles / life
    float life = 1.0f, lifeVariance = 0.0f;
    float startSize = 16.0f, startSizeVariance = 0.0f;
    float endSize = -1.0f, endSizeVariance = 0.0f; // -1: the start size
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F endColor, endColorVariance{0, 0, 0, 0}; // 0..1 here
    float speed = 100.0f, speedVariance = 0.0f;
    float angle = 90.0f, angleVariance = 0.0f;
    Vec2 gravity;
    float radialAcceleration = 0.0f, radialAccelerationVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelerationVariance = 0.0f;
    Vec2 positionVariance;
    bool additive = false;
    bool relative = true; // false: "free", particles stay where they were emitted in the scene
    bool autoRemoveOnFinish = false;
    std::string textureFileName;
    std::string spriteFrameName;

    // Reads the keys present; missing keys keep their defaults.
    static ParticleConfig fromPlist(const PlistValue& root);
};

// A gravity-mode emitter updated every frame by the scheduler with the
// engine's random generator; draws one textured quad per particle.
class ParticleSystem : public Node {
public:
    enum class PositionType { Relative, Free };

    struct Particle {
        Vec2 position; // node space (relative) or design space (free)
        Vec2 start;    // where it was emitted, for radial and tangential pulls
        Vec2 velocity;
        float radialAccel = 0.0f;
        float tangentialAccel = 0.0f;
        Color4F color, colorDelta;
        float size = 0.0f, sizeDelta = 0.0f;
        float timeToLive = 0.0f;
    };

    // From a particle file through the search paths; a missing or broken
    // file logs a line and gives an empty, inactive system.
    static ParticleSystem* create(const std::string& plistFile);
    static ParticleSystem* createWithConfig(const ParticleConfig& config);
    bool init() override;
    bool init(const std::string& plistFile);
    bool init(const ParticleConfig& config);

    const ParticleConfig& getConfig() const { return config_; }
    // Keeps the particles alive; drops the ones above a smaller maximum.
    // Clamped to 0..ParticleConfig::kParticleLimit.
    void setTotalParticles(int maxParticles);
    int getTotalParticles() const { return config_.maxParticles; }
    void setDuration(float seconds) { config_.duration = seconds; }
    float getDuration() const { return config_.duration; }
    void setEmissionRate(float perSecond) { config_.emissionRate = perSecond; }
    float getEmissionRate() const;
    void setPositionType(PositionType type) { config_.relative = type == PositionType::Relative; }
    PositionType getPositionType() const
    {
        return config_.relative ? PositionType::Relative : PositionType::Free;
    }
    void setBlendAdditive(bool additive) { config_.additive = additive; }
    bool isBlendAdditive() const { return config_.additive; }
    void setAutoRemoveOnFinish(bool autoRemove) { config_.autoRemoveOnFinish = autoRemove; }
    bool isAutoRemoveOnFinish() const { return config_.autoRemoveOnFinish; }

    // The picture of every particle: a whole texture or a sprite frame.
    void setTexture(Texture2D* texture);
    void setTexture(const std::string& filename);
    void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    Texture2D* getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

    // Stops emitting; particles alive finish their lives.
    void stopSystem();
    // Clears the particles and emits again from the start.
    void resetSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& getParticles() const { return particles_; }
    // Inactive with no particle left.
    bool isFinished() const { return !active_ && particles_.empty(); }

    void update(float dt) override;
    void onEnter() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

private:
    void emitOne(const AffineTransform& nodeToWorld);

    ParticleConfig config_;
    RefPtr<SpriteFrame> frame_;
    std::vector<Particle> particles_;
    bool active_ = false;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    std::vector<Vertex> vertices_;
    std::vector<uint16_t> indices_;
};

} // namespace engine
