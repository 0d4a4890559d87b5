/*
 * Emits, moves and draws particles described by a ParticleConfig, which comes from a plist or from
 * code. init() clamps the particle count and picks the picture; each update() first emits what is
 * due, then ages and moves the live particles. Particles are kept in one vector in no lasting
 * order, in the node's own space when relative and in world space when free, and draw() must treat
 * the two differently. Stopping ends emission only, so particles already alive play out.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/render/Plist.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kDegrees = 3.14159265358979323846f / 180.0f;

float variance()
{
    // Callers multiply this by a spread and add it to a base, so a base of 10 with a spread of 3
    // lands between 7 and 13.
    return static_cast<float>(randomReal(-1.0, 1.0));
}

float readNumber(const PlistValue& root, const char* key, float fallback)
{
    return root.has(key) ? static_cast<float>(root[key].asNumber(fallback)) : fallback;
}

Vec2 readVec2(const PlistValue& root, const char* key, Vec2 fallback)
{
    const PlistValue& value = root[key];
    // A missing key, a value of another type and a list that is too short all give the whole
    // fallback, never a half-read vector.
    if (!value.isArray() || value.asArray().size() < 2) {
        return fallback;
    }
    return Vec2(static_cast<float>(value.asArray()[0].asNumber()),
                static_cast<float>(value.asArray()[1].asNumber()));
}

// Colours are written 0..255 and kept 0..1 while particles blend them.
Color4F readColor(const PlistValue& root, const char* key, Color4F fallback)
{
    const PlistValue& value = root[key];
    if (!value.isArray() || value.asArray().size() < 4) {
        return fallback;
    }
    const auto& c = value.asArray();
    auto channel = [&](size_t i) {
        // Out-of-range input is clamped: 300 becomes 1 and -20 becomes 0.
        return std::clamp(static_cast<float>(c[i].asNumber()) / 255.0f, 0.0f, 1.0f);
    };
    return Color4F{channel(0), channel(1), channel(2), channel(3)};
}

Color4F varied(const Color4F& base, const Color4F& spread)
{
    // Each channel gets its own random draw and is clamped, so a base of 0.9 with a spread of 0.2
    // runs from 0.7 up to 1, not 1.1.
    auto one = [](float b, float s) { return std::clamp(b + s * variance(), 0.0f, 1.0f); };
    // Drawn in this order: r, g, b, a.
    const float r = one(base.r, spread.r);
    const float g = one(base.g, spread.g);
    const float b = one(base.b, spread.b);
    const float a = one(base.a, spread.a);
    return Color4F{r, g, b, a};
}

uint8_t toByte(float channel)
{
    // Clamping before the cast matters because blended colours may drift slightly outside 0..1;
    // 0.5 rounds to 128.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}
} // namespace

// Starts from a default config and passes each field's default as the fallback, so a plist only
// needs the keys it changes.
ParticleConfig ParticleConfig::fromPlist(const PlistValue& root)
{
    ParticleConfig c;
    const float most = readNumber(root, "maxParticles", static_cast<float>(c.maxParticles));
    // Written as a negated range test so that NaN is caught too. The value stays a float until it
    // is limited, because converting an out-of-range float to int is undefined.
    if (!(most >= 0 && most <= static_cast<float>(kParticleLimit))) {
        log("ParticleSystem: maxParticles %g is outside 0..%d; using %d", static_cast<double>(most),
            kParticleLimit, most > 0 ? kParticleLimit : 0);
    }
    c.maxParticles = most > 0 ? static_cast<int>(std::min(most, static_cast<float>(kParticleLimit))) : 0;
    // A negative duration is kept as it is: update() then never stops emission by time.
    c.duration = readNumber(root, "duration", c.duration);
    // A negative rate is also meaningful and makes getEmissionRate() derive one from the count and
    // life.
    c.emissionRate = readNumber(root, "emissionRate", c.emissionRate);
    c.life = std::max(0.0f, readNumber(root, "life", c.life));
    c.lifeVariance = readNumber(root, "lifeVariance", c.lifeVariance);
    c.startSize = readNumber(root, "startSize", c.startSize);
    c.startSizeVariance = readNumber(root, "startSizeVariance", c.startSizeVariance);
    // Below 0, this tells emitOne() to keep each particle at its start size.
    c.endSize = readNumber(root, "endSize", c.endSize);
    c.endSizeVariance = readNumber(root, "endSizeVariance", c.endSizeVariance);
    c.startColor = readColor(root, "startColor", c.startColor);
    c.startColorVariance = readColor(root, "startColorVariance", c.startColorVariance);
    c.endColor = readColor(root, "endColor", c.endColor);
    c.endColorVariance = readColor(root, "endColorVariance", c.endColorVariance);
    c.speed = readNumber(root, "speed", c.speed);
    c.speedVariance = readNumber(root, "speedVariance", c.speedVariance);
    c.angle = readNumber(root, "angle", c.angle);
    c.angleVariance = readNumber(root, "angleVariance", c.angleVariance);
    c.gravity = readVec2(root, "gravity", c.gravity);
    c.radialAcceleration = readNumber(root, "radialAcceleration", c.radialAcceleration);
    c.radialAccelerationVariance =
        readNumber(root, "radialAccelerationVariance", c.radialAccelerationVariance);
    c.tangentialAcceleration = readNumber(root, "tangentialAcceleration", c.tangentialAcceleration);
    c.tangentialAccelerationVariance =
        readNumber(root, "tangentialAccelerationVariance", c.tangentialAccelerationVariance);
    c.positionVariance = readVec2(root, "positionVariance", c.positionVariance);
    c.additive = root["blendAdditive"].asBool(c.additive);
    const std::string type = root["positionType"].asString("relative");
    if (type != "relative" && type != "free") {
        log("ParticleSystem: unknown positionType \"%s\", using \"relative\"", type.c_str());
    }
    // Any type other than "free" counts as relative, which agrees with the message logged for
    // unknown ones.
    c.relative = type != "free";
    c.autoRemoveOnFinish = root["autoRemoveOnFinish"].asBool(c.autoRemoveOnFinish);
    c.textureFileName = root["textureFileName"].asString();
    c.spriteFrameName = root["spriteFrameName"].asString();
    return c;
}

ParticleSystem* ParticleSystem::create(const std::string& plistFile)
{
    return createRef<ParticleSystem>(plistFile);
}

ParticleSystem* ParticleSystem::createWithConfig(const ParticleConfig& config)
{
    return createRef<ParticleSystem>(config);
}

bool ParticleSystem::init()
{
    return init(ParticleConfig());
}

bool ParticleSystem::init(const std::string& plistFile)
{
    PlistValue root;
    if (!readPlistFile(plistFile, root) || !root.isDict()) {
        log("ParticleSystem: cannot read particle file \"%s\"", plistFile.c_str());
        // An unreadable file still gives a usable node with default settings. active_ is cleared
        // after the inner init() because that one sets it to true; resetSystem() would start it
        // emitting.
        if (!init(ParticleConfig())) {
            return false;
        }
        active_ = false;
        return true;
    }
    return init(ParticleConfig::fromPlist(root));
}

bool ParticleSystem::init(const ParticleConfig& config)
{
    if (!Node::init()) {
        return false;
    }
    config_ = config;
    // Clamped here as well because a config built in code has not been through fromPlist().
    config_.maxParticles = std::clamp(config_.maxParticles, 0, ParticleConfig::kParticleLimit);
    // When both names are given the sprite frame wins and the texture file is not loaded.
    if (!config_.spriteFrameName.empty()) {
        setSpriteFrame(config_.spriteFrameName);
    } else if (!config_.textureFileName.empty()) {
        setTexture(config_.textureFileName);
    }
    // Reserves room for 1024 particles at most; a larger system grows its vector only when it
    // really fills up.
    particles_.reserve(static_cast<size_t>(std::min(config_.maxParticles, 1024)));
    active_ = true;
    return true;
}

void ParticleSystem::setTotalParticles(int maxParticles)
{
    config_.maxParticles = std::clamp(maxParticles, 0, ParticleConfig::kParticleLimit);
    if (particles_.size() > static_cast<size_t>(config_.maxParticles)) {
        // Cuts from the end of the vector. Removal in update() reorders particles, so those
        // dropped are not necessarily the newest.
        particles_.resize(static_cast<size_t>(config_.maxParticles));
    }
}

float ParticleSystem::getEmissionRate() const
{
    if (config_.emissionRate >= 0) {
        return config_.emissionRate;
    }
    // Spreads the full count over one lifetime: 100 particles living 2 seconds give 50 per second.
    // A life of 0 gives a rate of 0, so nothing is emitted and nothing is divided by zero.
    return config_.life > 0 ? static_cast<float>(config_.maxParticles) / config_.life : 0.0f;
}

void ParticleSystem::setTexture(Texture2D* texture)
{
    if (!texture) {
        // Without a frame draw() returns early, while update() goes on moving particles.
        frame_.reset();
        return;
    }
    const Size size = texture->getContentSize();
    frame_ = SpriteFrame::create(texture, Rect(0, 0, size.width, size.height));
}

void ParticleSystem::setTexture(const std::string& filename)
{
    Texture2D* texture = TextureCache::getInstance().addImage(filename);
    if (!texture) {
        log("ParticleSystem: no texture \"%s\"", filename.c_str());
    }
    // Runs for a failed load too: the null clears the previous frame, so the old picture does not
    // stay on under a new name.
    setTexture(texture);
}

void ParticleSystem::setSpriteFrame(SpriteFrame* frame)
{
    frame_ = frame;
}

void ParticleSystem::setSpriteFrame(const std::string& frameName)
{
    SpriteFrame* frame = SpriteFrameCache::getInstance().getSpriteFrameByName(frameName);
    if (!frame) {
        log("ParticleSystem: no sprite frame named \"%s\"", frameName.c_str());
    }
    setSpriteFrame(frame);
}

// Live particles are left alone and keep ageing in update(). Use resetSystem() to emit again,
// since it also clears the elapsed time and the old particles.
void ParticleSystem::stopSystem()
{
    active_ = false;
    elapsed_ = config_.duration;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem()
{
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

void ParticleSystem::onEnter()
{
    Node::onEnter();
    // Clean-up on an earlier removal dropped the update; a system re-added runs again.
    scheduleUpdate();
}

void ParticleSystem::emitOne(const AffineTransform& nodeToWorld)
{
    const ParticleConfig& c = config_;
    Particle p;
    p.timeToLive = std::max(0.0f, c.life + c.lifeVariance * variance());
    // Free particles start from the emitter's place in the world and do not follow it afterwards.
    // Only this point is transformed; the position spread and the angle are applied along world
    // axes.
    const Vec2 origin = c.relative ? Vec2() : nodeToWorld.apply(Vec2());
    p.start = origin;
    p.position = origin + Vec2(c.positionVariance.x * variance(), c.positionVariance.y * variance());
    const float angle = (c.angle + c.angleVariance * variance()) * kDegrees;
    const float speed = c.speed + c.speedVariance * variance();
    // The angle is in degrees, counterclockwise from the x axis, so 90 sends a particle straight
    // up.
    p.velocity = Vec2(std::cos(angle), std::sin(angle)) * speed;
    p.radialAccel = c.radialAcceleration + c.radialAccelerationVariance * variance();
    p.tangentialAccel = c.tangentialAcceleration + c.tangentialAccelerationVariance * variance();

    const float startSize = std::max(0.0f, c.startSize + c.startSizeVariance * variance());
    // A negative end size means no change over life: both ends are equal and sizeDelta comes out
    // as 0.
    const float endSize =
        c.endSize < 0 ? startSize : std::max(0.0f, c.endSize + c.endSizeVariance * variance());
    p.size = startSize;
    const Color4F start = varied(c.startColor, c.startColorVariance);
    const Color4F end = varied(c.endColor, c.endColorVariance);
    p.color = start;
    if (p.timeToLive > 0) {
        // Changes are stored per second, so update() only multiplies by dt. From size 10 to 0 over
        // 2 seconds is -5 per second, leaving 5 after one second.
        const float inv = 1.0f / p.timeToLive;
        p.sizeDelta = (endSize - startSize) * inv;
        p.colorDelta = Color4F{(end.r - start.r) * inv, (end.g - start.g) * inv, (end.b - start.b) * inv,
                               (end.a - start.a) * inv};
    } else {
        // A lifetime of 0 has no rate of change and must not be divided by; update() removes such
        // a particle in its next ageing pass.
        p.colorDelta = Color4F{0, 0, 0, 0};
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt)
{
    if (active_) {
        const float rate = getEmissionRate();
        const size_t max = static_cast<size_t>(config_.maxParticles);
        if (rate > 0) {
            const float interval = 1.0f / rate;
            emitCounter_ += dt;
            // Taken once per update, so all free particles emitted in this step share one origin.
            // A relative system does not need it and is spared the work.
            const AffineTransform world = config_.relative ? AffineTransform() : getNodeToWorldTransform();
            while (particles_.size() < max && emitCounter_ >= interval) {
                emitOne(world);
                // The remainder carries over, which keeps the rate right whatever the frame
                // length. At 50 per second the interval is 0.02, so a dt of 0.05 from zero emits
                // two and leaves about 0.01.
                emitCounter_ -= interval;
            }
            // A full system does not save up emissions for later.
            if (particles_.size() >= max) {
                emitCounter_ = std::min(emitCounter_, interval);
            }
        }
        elapsed_ += dt;
        // Checked after emission, so even a duration of 0 gets one round of emitting before it
        // stops.
        if (config_.duration >= 0 && elapsed_ >= config_.duration) {
            stopSystem();
        }
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // The last particle fills the gap, which avoids shifting the rest. The index does not
            // advance, as the particle moved here has not been aged yet.
            p = particles_.back();
            particles_.pop_back();
            continue;
        }
        Vec2 radial = p.position - p.start;
        const float distance = radial.length();
        // A particle exactly at its start point has no direction; using a zero vector avoids
        // dividing by zero and also leaves the tangential pull at zero.
        radial = distance > 0 ? radial / distance : Vec2();
        // The radial direction turned 90 degrees counterclockwise: (1, 0) becomes (0, 1).
        const Vec2 tangential(-radial.y, radial.x);
        const Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + config_.gravity;
        // Velocity is updated before position, so the acceleration of this step already affects
        // the movement in this step.
        p.velocity += acceleration * dt;
        p.position += p.velocity * dt;
        p.color.r += p.colorDelta.r * dt;
        p.color.g += p.colorDelta.g * dt;
        p.color.b += p.colorDelta.b * dt;
        p.color.a += p.colorDelta.a * dt;
        p.size = std::max(0.0f, p.size + p.sizeDelta * dt);
        ++i;
    }

    // Done after the particle loop, since removal from the parent should be the last thing this
    // update does.
    if (config_.autoRemoveOnFinish && isFinished() && getParent()) {
        // Removed from inside its own update: live on until the frame ends.
        retain();
        autorelease();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform)
{
    if (!frame_ || !frame_->getTexture() || particles_.empty() || getDisplayedOpacity() == 0) {
        return;
    }
    Vertex corners[4];
    // The corners belong to a unit square centred on the origin, so multiplying them by a
    // particle's size gives its quad around its position.
    Sprite::frameQuad(*frame_, Rect(-0.5f, -0.5f, 1.0f, 1.0f), false, false, corners);
    const Color3B& tint = getDisplayedColor();
    const float opacity = getDisplayedOpacity() / 255.0f;
    // Free particles are stored in design space; only the emitter's scale applies.
    const float worldScale = std::sqrt(std::fabs(transform.a * transform.d - transform.b * transform.c));
    const BlendMode blend = config_.additive ? BlendMode::Additive : BlendMode::Alpha;

    // Indices are 16 bits wide and each quad has 4 vertices, so a batch holds 16384 particles;
    // 20000 would take two draws, of 16384 and 3616.
    constexpr size_t kPerBatch = 65536 / 4;
    for (size_t first = 0; first < particles_.size(); first += kPerBatch) {
        const size_t count = std::min(kPerBatch, particles_.size() - first);
        // The buffers are members, so their memory is reused from batch to batch and frame to
        // frame.
        vertices_.resize(count * 4);
        indices_.resize(count * 6);
        for (size_t i = 0; i < count; ++i) {
            const Particle& p = particles_[first + i];
            // The node's colour scales red, green and blue, and its opacity scales only alpha: a
            // red of 0.5 under a tint of 128 comes out as 64.
            const Color4B color(toByte(p.color.r * tint.r / 255.0f), toByte(p.color.g * tint.g / 255.0f),
                                toByte(p.color.b * tint.b / 255.0f), toByte(p.color.a * opacity));
            for (int k = 0; k < 4; ++k) {
                Vertex& v = vertices_[i * 4 + static_cast<size_t>(k)];
                if (config_.relative) {
                    v.position = transform.apply(p.position + corners[k].position * p.size);
                } else {
                    // The position is already in world space, so applying the transform here would
                    // move it a second time.
                    v.position = p.position + corners[k].position * (p.size * worldScale);
                }
                v.color = color;
                v.tex = corners[k].tex;
            }
            // Counted from the start of the batch, not of the system. The last quad starts at
            // 65532, so its highest index, 65535, still fits.
            const auto base = static_cast<uint16_t>(i * 4);
            const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
            for (int k = 0; k < 6; ++k) {
                indices_[i * 6 + static_cast<size_t>(k)] = static_cast<uint16_t>(base + quad[k]);
            }
        }
        renderer.drawTriangles(frame_->getTexture(), vertices_.data(), vertices_.size(), indices_.data(),
                               indices_.size(), blend);
    }
}

} // namespace engine
