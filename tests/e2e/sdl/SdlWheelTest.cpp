// The mouse wheel through SDL's queue: the list under the pointer scrolls,
// up showing what lies above, and a flipped wheel the other way.
#include "SdlTestSupport.h"

#include "engine/ui/ScrollView.h"

namespace {

class SdlWheelTest : public sdltest::SdlWindowTest {
protected:
    void SetUp() override
    {
        openWindow(360, 640); // design = 2 x window pixels
        engine::Scene* scene = engine::Scene::create();
        list = engine::ScrollView::create();
        list->setContentSize(engine::Size(720, 800));
        list->setPosition(engine::Vec2(0, 200));
        list->setInnerContainerSize(engine::Size(720, 3000));
        scene->addChild(list);
        engine::Director::getInstance().runWithScene(scene);
        step();
        list->setContentOffset(engine::Vec2(0, -1000));
    }
    void pushWheel(int notches, int x, int y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = view->getWindowId();
        e.wheel.y = notches;
        e.wheel.direction = direction;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        SDL_PushEvent(&e);
    }
    float offsetY() const { return list->getContentOffset().y; }

    engine::ScrollView* list = nullptr;
};

TEST_F(SdlWheelTest, TheWheelScrollsTheListUnderThePointer)
{
    pushWheel(1, 180, 320); // the middle of the window: over the list
    step();
    const float up = offsetY();
    EXPECT_LT(up, -1000.0f) << "wheel up shows what lies above";
    pushWheel(1, 180, 320, SDL_MOUSEWHEEL_FLIPPED);
    pushWheel(1, 180, 320, SDL_MOUSEWHEEL_FLIPPED);
    step();
    EXPECT_NEAR(offsetY() - up, 2.0f * (-1000.0f - up), 0.01f) << "a flipped wheel goes the other way";
    const float before = offsetY();
    pushWheel(-3, 180, 20); // over the top of the window, above the list
    step();
    EXPECT_FLOAT_EQ(offsetY(), before);
}

} // namespace
