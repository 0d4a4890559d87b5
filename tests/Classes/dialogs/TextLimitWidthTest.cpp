// A fixed-width label shortens single-byte text by the width the text
// draws at, however often it is set, and ends for any width.
#include "engine/ui/Text.h"
#include "support/DialogTest.h"
#include "ui/LanguageText.h"

#include <string>

namespace {

struct TextLimitWidthTest : gametest::DialogTest {
    engine::Text* label()
    {
        engine::Text* text = engine::Text::create("", "NotoSans-Regular.ttf", 30.0f);
        base->addChild(text);
        return text;
    }
    float naturalWidth(const std::string& text)
    {
        engine::Text* probe = label();
        probe->setString(text);
        return probe->getContentSize().width;
    }
};

TEST_F(TextLimitWidthTest, ASecondLongerTextIsShortenedInTheFixedLabelToo)
{
    engine::Text* name = label();
    SetTextLimitWidth(name, "Ann", 150.0f);
    EXPECT_EQ(name->getString(), "Ann") << "a text that fits stays whole";
    EXPECT_FLOAT_EQ(name->getContentSize().width, 150.0f);

    // The label is now 150 wide whatever it shows: the next text is measured as drawn.
    const std::string longer = "Bartholomew Fitzgerald-Montgomery";
    SetTextLimitWidth(name, longer, 150.0f);
    const std::string kept = name->getString();
    ASSERT_LT(kept.size(), longer.size());
    EXPECT_LE(naturalWidth(kept), 150.0f);
    EXPECT_GT(naturalWidth(longer.substr(0, kept.size() + 1)), 150.0f);
    EXPECT_FLOAT_EQ(name->getContentSize().width, 150.0f);
}

TEST_F(TextLimitWidthTest, EndsForAnyWidth)
{
    for (const float width : {0.0f, -1.0f, -500.0f, 1.0f}) {
        engine::Text* name = label();
        SetTextLimitWidth(name, "Some player name", width);
        EXPECT_TRUE(name->getString().empty()) << width << ": nothing fits";
        EXPECT_GE(name->getContentSize().width, 0.0f);
    }
    engine::Text* accented = label();
    SetTextLimitWidth(accented, "Zoë", 0.0f);
    EXPECT_EQ(accented->getString(), "Zoë") << "multi-byte text is never cut";
}

} // namespace
