/*
 * Declares the actions that change a node's opacity, colour or visibility over a duration.
 * Creation fixes the settings, startWithTarget captures the node's state and update writes to the
 * node. The two fixed fades only choose an end opacity and otherwise reuse the general fade.
 */
#pragma once

#include "engine/actions/ActionInterval.h"
#include "engine/base/Color.h"

#include <cstdint>

namespace engine {

// Fades from the opacity the node has when the action starts.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    FadeTo* clone() const override;

protected:
    uint8_t from_ = 255;
    uint8_t to_ = 255;
};

// Ends at 255 from whatever opacity the node has at the start, so an opaque node shows no change.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(duration_); }
    FadeTo* reverse() const override;
};

// Interpolates red, green and blue separately, from the colour found at the start.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    bool init(float duration, const Color3B& color);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    TintTo* clone() const override;

private:
    Color3B from_;
    Color3B to_;
};

// Toggles visibility `times` times over the duration; restores it at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, int times);
    bool init(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Blink* clone() const override;

private:
    int times_ = 1;
    // Saved at each start, so a node that was hidden beforehand ends hidden.
    bool originalVisible_ = true;
};

} // namespace engine
