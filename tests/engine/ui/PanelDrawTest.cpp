/*
 * Draws a panel with an oversized child into a recording renderer, first without clipping and then
 * with it, and compares the recorded commands. Clipping has to wrap the child's drawing in one
 * clip command.
 */
#include "engine/render/RecordingRenderer.h"
#include "engine/testing/HeadlessDriver.h"
#include "engine/ui/Layout.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

TEST(PanelDrawTest, AClippingPanelDrawsItsChildrenMaskedByItsRect)
{
    HeadlessDriver driver;
    Layout* panel = Layout::create();
    panel->setContentSize(Size(200, 100));
    panel->setPosition(Vec2(50, 60));
    Layout* child = Layout::create();
    child->setContentSize(Size(400, 400)); // larger than the panel
    // Only the child is given a background, so the single command recorded without clipping is the
    // child's.
    child->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    panel->addChild(child);

    RecordingRenderer plain;
    panel->visit(plain, AffineTransform::identity());
    ASSERT_EQ(plain.list().commands().size(), 1u);
    EXPECT_EQ(plain.list().commands()[0].kind, DrawCommand::Kind::SolidRect);

    panel->setClippingEnabled(true);
    RecordingRenderer clipped;
    panel->visit(clipped, AffineTransform::identity());
    ASSERT_EQ(clipped.list().commands().size(), 1u);
    const DrawCommand& command = clipped.list().commands()[0];
    ASSERT_EQ(command.kind, DrawCommand::Kind::Clip);
    // The child is 400 x 400, so an unclipped result would have larger bounds.
    EXPECT_EQ(command.clip->stencil.bounds(), Rect(50, 60, 200, 100));
    EXPECT_EQ(command.clip->bounds(), Rect(50, 60, 200, 100)) << "what shows is cut to the panel";
}

} // namespace
