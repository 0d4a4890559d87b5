// The language picker over a settings screen that shows the song page: a
// choice rebuilds the screen with its texts in the new language and font.
#include "dialogs/LanguageSettingLayer.h"
#include "engine/core/Scene.h"
#include "engine/render/Sprite.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "scenes/MusicTableViewLayer.h"
#include "scenes/SongsLayer.h"
#include "state/Manager.h"
#include "state/ManagerState.h"
#include "state/SceneTable.h"
#include "support/ShippedGameTest.h"
#include "ui/Base.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using engine::HeadlessDriver;

// A settings screen stand-in whose texts come from the language helpers.
struct TextScreen : Base {
    bool init() override
    {
        if (!Base::init()) {
            return false;
        }
        // The name is the first step of the paths that the fixture uses to find the tab label and
        // the song page.
        addChild(SongsLayer::create(), 0, "songsLayer");
        return true;
    }
};

struct LanguageDialogTest : gametest::ShippedGameTest {
    void SetUp() override
    {
        ShippedGameTest::SetUp();
        loadGameData();
        loadSpriteSheets();
        // Registers a factory, not an object: building the scene again yields a new TextScreen,
        // which is how the tests can tell that a rebuild took place.
        SceneTable::set(QzSceneManage::SETTINGS, [] { return engine::createRef<TextScreen>(); });
        driver.runScene(engine::Scene::create());
        Manager::goScene(QzSceneManage::SETTINGS);
        driver.step();
    }
    // Null when the running layer is not a Base.
    Base* screen() const { return dynamic_cast<Base*>(driver.screenLayer()); }
    engine::Text* tabLabel() const
    {
        return driver.find<engine::Text>("songsLayer/root/Button_music/bg/Text_name");
    }
    // Goes through the table's cell at index 0 and returns null when that cell does not exist at
    // the moment.
    engine::Text* firstSongName() const
    {
        auto* page = driver.find<SongsLayer>("songsLayer");
        engine::Node* row = page->getTable()->getTableView()->cellAtIndex(0);
        return row ? row->getChildByName<engine::Text>("nameText") : nullptr;
    }
    LanguageSettingLayer* openPicker()
    {
        LanguageSettingLayer* picker = LanguageSettingLayer::create();
        if (Base* base = screen()) {
            base->initDialogLayer(picker);
        }
        driver.step();
        return picker;
    }
    engine::ListView* list(LanguageSettingLayer* picker) const
    {
        return picker->getChildByPath<engine::ListView>("root/listView");
    }
    // Row of a language in the picker, which lists the languages in table order. A language that
    // is not in the table gives the table's size, which is not a valid row. The list is copied
    // first so that both iterators come from the same container.
    static size_t rowOf(MyLanguageType language)
    {
        const auto languages = Manager::getLanguageStruct().languages;
        return static_cast<size_t>(std::find(languages.begin(), languages.end(), language) -
                                   languages.begin());
    }
    void tapRow(LanguageSettingLayer* picker, size_t row)
    {
        engine::ListView* view = list(picker);
        engine::Widget* item = view->getItem(static_cast<ssize_t>(row));
        ASSERT_NE(item, nullptr);
        // Bring the row into view first.
        const float itemTop = item->getPositionY() + item->getContentSize().height;
        const float viewHeight = view->getContentSize().height;
        // Moves the content so that the row's top meets the top of the view. In a view 600 high, a
        // row whose top is at 1000 needs an offset of 600 - 1000 = -400. The clamp keeps rows near
        // either end within the scroll range.
        view->setContentOffset(
            engine::Vec2(0.0f, std::clamp(viewHeight - itemTop, view->minContainerOffset().y,
                                          view->maxContainerOffset().y)));
        // The step lets the scroll take effect before the row's centre is worked out for the tap.
        driver.step();
        driver.tap(HeadlessDriver::worldCentre(*item));
    }
    // Picks the language and closes the picker; the screen is rebuilt.
    void switchTo(MyLanguageType language)
    {
        // Tapping a row only changes the picker's own choice; closing the picker is what stores
        // the language and rebuilds the screen. The picker and the old screen's labels must not be
        // used after this.
        LanguageSettingLayer* picker = openPicker();
        tapRow(picker, rowOf(language));
        driver.backKey();
        driver.step();
    }
    // Copies of a label's properties. They can still be compared after the label has gone with its
    // screen.
    struct Look {
        std::string text, font;
        float size = 0.0f, width = 0.0f, scaleX = 0.0f;
    };
    static Look lookOf(engine::Text* label)
    {
        return {label->getString(), label->getFontName(), label->getFontSize(), label->getContentSize().width,
                label->getScaleX()};
    }
};

TEST_F(LanguageDialogTest, AChoiceRebuildsTheScreenInTheNewLanguageAndFontEveryTime)
{
    const Look english = lookOf(tabLabel());
    const Look englishSong = lookOf(firstSongName());
    ASSERT_EQ(english.text, "SONGS");

    // Arabic comes twice with other languages in between, and English returns in the middle. A
    // size or squeeze that added up from one change to the next would show as a difference between
    // equal languages.
    struct Case {
        MyLanguageType language;
        const char* font;
    } cases[] = {{MyLanguageType::ARABIC, "NotoSansArabic-Regular.ttf"},
                 {MyLanguageType::JAPANESE, "NotoSansJP-Regular.otf"},
                 {MyLanguageType::ENGLISH, "NotoSans-Regular.ttf"},
                 {MyLanguageType::ARABIC, "NotoSansArabic-Regular.ttf"},
                 {MyLanguageType::SIMPLIFIED_CHINESE, "NotoSansSC-Regular.otf"}};
    std::vector<Look> arabic;
    for (const Case& c : cases) {
        // Kept for its address alone; the old screen may no longer exist when the two are
        // compared.
        Base* before = screen();
        switchTo(c.language);
        ASSERT_NE(screen(), before) << "the screen is built again";
        EXPECT_EQ(Manager::getCurrentLanguage(), c.language);
        const Look tab = lookOf(tabLabel());
        EXPECT_EQ(tab.text, Manager::getLanguageText("SONGS", {}));
        EXPECT_EQ(tab.font, c.font);
        // Measured against the first English size, not the previous language's, so repeated
        // scaling cannot hide.
        EXPECT_FLOAT_EQ(tab.size, english.size * Manager::getLanguageStruct().fontScale)
            << "no growing or shrinking";
        // The content width does not include the node's own scale; the product is the width that
        // appears on screen.
        EXPECT_LE(tab.width * tab.scaleX, 170.5f);
        const Look song = lookOf(firstSongName());
        EXPECT_EQ(song.text, Manager::getSongInfo(0).name);
        EXPECT_EQ(song.font, c.font);
        EXPECT_FLOAT_EQ(song.size, englishSong.size * Manager::getLanguageStruct().fontScale);
        if (c.language == MyLanguageType::ARABIC) {
            arabic.push_back(tab);
        }
        if (c.language == MyLanguageType::ENGLISH) {
            EXPECT_EQ(tab.text, english.text);
            EXPECT_FLOAT_EQ(tab.width, english.width);
            EXPECT_FLOAT_EQ(tab.scaleX, english.scaleX);
            EXPECT_EQ(song.text, englishSong.text);
        }
    }
    ASSERT_EQ(arabic.size(), 2u);
    // Without a translation the lookup would hand back the key, and the text checks above would
    // pass with nothing translated.
    EXPECT_NE(arabic[0].text, "SONGS") << "the table has an Arabic text";
    EXPECT_FLOAT_EQ(arabic[0].width, arabic[1].width);
    EXPECT_FLOAT_EQ(arabic[0].scaleX, arabic[1].scaleX);
}

TEST_F(LanguageDialogTest, RowsShowEveryLanguageInItsOwnScriptWithTheCurrentOneMarked)
{
    LanguageSettingLayer* picker = openPicker();
    const LanguageStruct language = Manager::getLanguageStruct();
    engine::ListView* view = list(picker);
    // One row per language: the layout's template row must not be left over as an extra item.
    ASSERT_EQ(view->getItems().size(), language.languageNames.size()) << "the template is gone";
    for (size_t i = 0; i < language.languageNames.size(); ++i) {
        auto* text = view->getItem(static_cast<ssize_t>(i))->getChildByName<engine::Text>("text");
        EXPECT_EQ(text->getString(), language.languageNames[i]);
    }
    // The current language is English here, so the Korean font shows that a row is styled for the
    // language it names and not for the one in use.
    EXPECT_EQ(view->getItem(static_cast<ssize_t>(rowOf(MyLanguageType::KOREAN)))
                  ->getChildByName<engine::Text>("text")
                  ->getFontName(),
              "NotoSansKR-Regular.otf");
    EXPECT_FLOAT_EQ(picker->getSelectedRow(), static_cast<float>(rowOf(MyLanguageType::ENGLISH)));

    // The marked row again: nothing, not even a note.
    driver.sounds().clear();
    // Choosing the row that is already marked must do nothing, so the sound list was emptied just
    // before.
    tapRow(picker, rowOf(MyLanguageType::ENGLISH));
    EXPECT_EQ(driver.sounds().plays().size(), 0u);
    // Another language and back again: closing stores nothing and keeps the screen.
    tapRow(picker, rowOf(MyLanguageType::GERMAN));
    // The choice is held in the picker; the game's current language is compared after the close.
    EXPECT_EQ(picker->getChosenLanguage(), MyLanguageType::GERMAN);
    tapRow(picker, rowOf(MyLanguageType::ENGLISH));
    Base* before = screen();
    engine::Node* back = picker->getChildByPath("root/backButton");
    driver.tap(HeadlessDriver::worldCentre(*back));
    driver.step();
    // The final choice equals the stored language, so closing must keep the very same screen
    // object.
    EXPECT_EQ(screen(), before);
    EXPECT_EQ(Manager::getCurrentLanguage(), MyLanguageType::ENGLISH);
    EXPECT_TRUE(screen()->getDialogStack().empty());
}

TEST_F(LanguageDialogTest, WithoutARowForTheCurrentLanguageAChoiceMarksItsRow)
{
    // A language table that lacks the current language.
    LanguageStruct& language = manager_detail::state().languageStruct;
    // Looked up before the first erase, since afterwards rowOf() would no longer find English. The
    // two lists run in parallel, so the same index has to go from both or names and languages
    // would be shifted against each other.
    const size_t englishRow = rowOf(MyLanguageType::ENGLISH);
    language.languages.erase(language.languages.begin() + static_cast<std::ptrdiff_t>(englishRow));
    language.languageNames.erase(language.languageNames.begin() + static_cast<std::ptrdiff_t>(englishRow));

    LanguageSettingLayer* picker = openPicker();
    EXPECT_FLOAT_EQ(picker->getSelectedRow(), -1.0f) << "no row marked";
    // Counts the sprites directly under the rows. The rows have none of their own, as the zero
    // before the first choice confirms, so the count is the number of marks.
    const auto marks = [&] {
        int count = 0;
        for (engine::Widget* row : list(picker)->getItems()) {
            for (engine::Node* child : row->getChildren()) {
                count += dynamic_cast<engine::Sprite*>(child) != nullptr ? 1 : 0;
            }
        }
        return count;
    };
    EXPECT_EQ(marks(), 0);
    tapRow(picker, 0);
    EXPECT_EQ(picker->getChosenLanguage(), language.languages[0]);
    EXPECT_EQ(marks(), 1);
    // A second choice has to take the mark off row 0 as well as put one on row 3; the total would
    // be 2 otherwise.
    tapRow(picker, 3);
    EXPECT_EQ(marks(), 1) << "the mark moves";
    EXPECT_FLOAT_EQ(picker->getSelectedRow(), 3.0f);
}

} // namespace
