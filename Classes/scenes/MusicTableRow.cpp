/*
 * Dresses one table cell as a song row by looking up its parts by name, making the missing ones
 * and refreshing the rest. BindRow reads the song's data and unlock state, then hands them to
 * helpers for the stars, the play button and the badge. Listeners are attached once, when a part
 * is made, and capture the owning layer as a raw pointer, so that layer must live as long as the
 * cell can be touched. They do not capture the song: each touchable part carries the song number
 * as its tag, which has to be rewritten on every bind because a recycled cell shows another song.
 */
#include "scenes/MusicTableRow.h"

#include "engine/render/Label.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/TableViewCell.h"
#include "engine/ui/Text.h"
#include "scenes/MusicTableViewLayer.h"
#include "state/Manager.h"
#include "state/SongListOrder.h"

#include <string>

using namespace engine;

namespace {

// Shared by the song name and the author line, which both start at x 233, so they end by x 673
// within the 683 wide cell.
constexpr float kRowTextWidth = 440.0f;
const Color4B kNameColor(93, 92, 101, 255);
const Color4B kAuthorColor(110, 110, 115, 255);
const Color4B kNumberColor(150, 150, 155, 255);

// The font file and size factor of the current language. BindRow reads them once and passes them
// on, so the helpers work from the same values during one bind.
struct RowFont {
    std::string name;
    float factor = 1.0f;
};

RowFont currentFont()
{
    // An empty font name falls back to the label default, and a scale of zero or less counts as 1,
    // so no text size is multiplied down to nothing. A design size of 30 with a scale of 0.9 gives
    // 27.
    const LanguageStruct& language = Manager::getLanguageStruct();
    RowFont font;
    font.name = language.fontName.empty() ? Label::getDefaultFontFile() : language.fontName;
    font.factor = language.fontScale > 0.0f ? language.fontScale : 1.0f;
    return font;
}

Color4B withAlpha(Color4B color, bool unlocked)
{
    // The colour came in by value, so the shared constants keep their own alpha. Text of a locked
    // song is drawn at 200 of 255.
    color.a = unlocked ? 255 : 200;
    return color;
}

// Squeezed to the row's text width, back to 1 when the text fits.
void limitRowTextWidth(Text* label)
{
    // Measured from the current string and font, so callers must set both before they call this.
    const float width = label->getContentSize().width;
    // A text 550 wide gets 440 / 550 = 0.8. Only the x scale changes, so the letters keep their
    // height.
    label->setScaleX(width > kRowTextWidth ? kRowTextWidth / width : 1.0f);
}

template <typename T> T* part(Node* parent, const std::string& name)
{
    // Callers take null to mean that the part has not been made yet, or was removed for an earlier
    // song.
    return parent->getChildByName<T>(name);
}

// A recycled row may come from before a language change.
void applyFont(Text* label, const RowFont& font, float designSize)
{
    // Name and size are set only when they differ, so a row already in the current font is left
    // alone.
    if (label->getFontName() != font.name) {
        label->setFontName(font.name);
    }
    if (label->getFontSize() != designSize * font.factor) {
        label->setFontSize(designSize * font.factor);
    }
}

Text* makeText(Node* parent, const std::string& name, const RowFont& font, float size, int z = 0)
{
    // Made empty and added under its name, which is how the next bind finds it. The caller fills
    // in the string, and the position and colour where the defaults do not serve.
    Text* label = Text::create("", font.name, size * font.factor);
    parent->addChild(label, z, name);
    return label;
}

// The frame, position and z order count only when the sprite is made; an existing sprite comes
// back untouched. A caller whose picture changes from song to song must set the frame itself, as
// bindStars does.
Sprite* ensureSprite(Node* parent, const std::string& name, const std::string& frame, const Vec2& position,
                     int z = 0)
{
    auto* sprite = part<Sprite>(parent, name);
    if (!sprite) {
        sprite = frame.empty() ? Sprite::create() : Sprite::createWithSpriteFrameName(frame);
        if (!sprite) {
            sprite = Sprite::create(); // a missing frame leaves an empty sprite
        }
        sprite->setPosition(position);
        parent->addChild(sprite, z, name);
    }
    return sprite;
}

void removePart(Node* parent, const std::string& name)
{
    // A part that is not there is no error, so this can run on every bind whatever the cell showed
    // before.
    if (Node* node = parent->getChildByName(name)) {
        node->removeFromParent();
    }
}

// Shared by the favourite and rank buttons, which differ in the member function passed as handler.
// The caller sets the tag and the icon frame after every call, since neither is touched here for
// an existing button.
Button* ensureIconButton(Node* cell, const std::string& name, const Vec2& position,
                         MusicTableViewLayer* owner,
                         void (MusicTableViewLayer::*handler)(Ref*, Widget::TouchEventType))
{
    auto* button = part<Button>(cell, name);
    if (!button) {
        button = Button::create();
        button->setPosition(position);
        button->setTouchEnabled(true);
        button->ignoreContentAdaptWithSize(false);
        // The button has no picture of its own, so its area is this fixed 60 by 60 square and the
        // icon is a child placed at its centre, 30 by 30.
        button->setContentSize(Size(60.0f, 60.0f));
        button->addTouchEventListener(
            [owner, handler](Ref* sender, Widget::TouchEventType type) { (owner->*handler)(sender, type); });
        Sprite* icon = Sprite::create();
        icon->setPosition(Vec2(30.0f, 30.0f));
        button->addChild(icon, 0, "icon");
        cell->addChild(button, 0, name);
    }
    return button;
}

void setIcon(Node* button, const std::string& frame)
{
    if (auto* icon = part<Sprite>(button, "icon")) {
        icon->setSpriteFrame(frame);
    }
}

// Fills or clears the three marks. For a locked song they are removed, so a recycled cell does not
// keep the stars of the song it showed before, and the record is not read at all.
void bindStars(Node* cell, int song, bool unlocked)
{
    const int stars = unlocked ? Manager::getGameRecord(song).stars : 0; // one store read per row
    for (int mark = 1; mark <= 3; ++mark) {
        const std::string name = "star" + std::to_string(mark);
        if (!unlocked) {
            removePart(cell, name);
            continue;
        }
        // The marks stand 44 apart: x is 250, 294 and 338 for marks 1, 2 and 3.
        Sprite* star =
            ensureSprite(cell, name, "", Vec2(250.0f + 44.0f * static_cast<float>(mark - 1), 44.0f));
        // Needed on every bind, because ensureSprite does not change a star that is already there.
        star->setSpriteFrame(music_row::StarFrame(stars, mark));
    }
}

// The button has three looks: "Play" for an unlocked song, a coin and a price for a locked coin
// song, and a grey level text without touch for other locked songs. As the button is reused, each
// branch must also undo what the other two may have left behind: colour, outline, coin icon, label
// place and touch state.
void bindPlayButton(Node* cell, int song, const SongBasicInfo& info, bool unlocked, const RowFont& font,
                    MusicTableViewLayer* owner)
{
    auto* button = part<Button>(cell, "playButton");
    if (!button) {
        button = Button::create();
        button->setScale9Enabled(true);
        button->setCapInsets(Rect(24.0f, 22.0f, 16.0f, 15.0f)); // keeps the pill's round ends
        button->setAnchorPoint(Vec2(1.0f, 0.5f));
        button->setPosition(Vec2(665.0f, 47.0f));
        button->addTouchEventListener(
            [owner](Ref* sender, Widget::TouchEventType type) { owner->buttonTouch(sender, type); });
        cell->addChild(button, 0, "playButton");
    }
    if (!part<Text>(button, "buttonText")) {
        Text* label = Text::create("", font.name, 30.0f);
        label->setTextColor(Color4B(255, 255, 255, 255));
        button->addChild(label, 0, "buttonText");
    }
    button->setTag(song);
    button->loadTextures("home_ui_button_2.png", "home_ui_button_2.png", "", TextureResType::PLIST);
    // An unlockType of 1 marks a song sold for coins, and unlockValue is then its price. For other
    // types unlockValue is the number put into the level text.
    const bool coinSong = info.unlockType == 1;
    // A locked coin song stays touchable because the same press buys it in
    // MusicTableViewLayer::buttonTouch.
    button->setTouchEnabled(unlocked || coinSong);
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(Size(137.0f, 59.0f));
    // Read after the size is set: 59 gives a vertical centre of 29.5 for the label and the coin.
    const float height = button->getContentSize().height;
    auto* label = part<Text>(button, "buttonText");
    if (!unlocked && coinSong) {
        button->setColor(Color3B(255, 255, 255));
        label->setFontName(font.name);
        label->setFontSize(30.0f);
        label->setString("x" + std::to_string(info.unlockValue));
        // The point at 40 percent of the label's width sits at x 78, to the right of the coin at x
        // 28.
        label->setAnchorPoint(Vec2(0.4f, 0.5f));
        label->setPosition(Vec2(78.0f, height / 2.0f));
        // Takes away the white outline that ShowPlayLabel gives the same label.
        label->enableOutline(Color4B(255, 255, 255, 0), 0);
        ensureSprite(button, "buttonCoinIcon", "home_ui_top_icon_icon.png", Vec2(28.0f, height / 2.0f));
        return;
    }
    // Runs first for both remaining cases, since it drops the coin icon and centres the label. The
    // locked case then replaces the size and the string; in the other order "Play" would overwrite
    // the level text.
    music_row::ShowPlayLabel(button);
    if (!unlocked) {
        button->setColor(Color3B(200, 200, 200));
        label->setFontSize(28.0f * font.factor);
        label->setString(
            Manager::formatWithNumber(Manager::getLanguageText("Level %d", {}), info.unlockValue));
    } else {
        // Clears the grey left by a locked song.
        button->setColor(Color3B(255, 255, 255));
    }
}

// The badge follows the kind of song and not its lock, so a coin song keeps it after being bought.
// On an existing badge only the font can be out of date, because the text is fixed.
void bindHotBadge(Node* cell, bool coinSong, const RowFont& font)
{
    if (!coinSong) {
        removePart(cell, "hotSp");
        return;
    }
    if (auto* badge = part<Sprite>(cell, "hotSp")) {
        if (auto* text = part<Text>(badge, "hotText")) {
            applyFont(text, font, 20.0f);
        }
        return;
    }
    // Order 5 lifts the badge over the cell's other parts, which are at 0. With the anchor at its
    // top middle it hangs down from y 207.
    Sprite* hot = ensureSprite(cell, "hotSp", "song_ui_icon.png", Vec2(603.0f, 207.0f), 5);
    hot->setAnchorPoint(Vec2(0.5f, 1.0f));
    Text* text = makeText(hot, "hotText", font, 20.0f);
    text->setString("HOT");
    text->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Size size = hot->getContentSize();
    text->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
}

} // namespace

namespace music_row {

std::string StarFrame(int stars, int mark)
{
    // A record of 4 to 6 stands for one to three crowns. With 5, earned is 5 - 3 = 2, so marks 1
    // and 2 are lit crowns and mark 3 an unlit one; with 2, marks 1 and 2 are lit stars; with 0
    // all three are unlit stars.
    const bool crowns = stars > 3;
    const int earned = crowns ? stars - 3 : stars;
    const bool lit = mark <= earned;
    if (crowns) {
        return lit ? "song_ui_icon_crown2.png" : "song_ui_icon_crown1.png";
    }
    return lit ? "song_ui_icon_star2.png" : "song_ui_icon_star1.png";
}

// Also called from favoriteButtonTouch after the flag changes, so a tap updates the picture
// without reloading the table.
void ShowFavorite(Node* favoriteButton, bool favourite)
{
    setIcon(favoriteButton, favourite ? "song_ui_icon_favorites1.png" : "song_ui_icon_favorites2.png");
}

// Also called on a live button by buyOnPlayButton, outside any bind, which is why it looks up the
// font itself and copes with a missing coin or label.
void ShowPlayLabel(Widget* playButton)
{
    if (Node* coin = playButton->getChildByName("buttonCoinIcon")) {
        coin->removeFromParent();
    }
    auto* label = playButton->getChildByName<Text>("buttonText");
    if (!label) {
        return;
    }
    const RowFont font = currentFont();
    const Size size = playButton->getContentSize();
    label->setFontName(font.name);
    label->setFontSize(30.0f * font.factor);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    label->setPosition(Vec2(size.width / 2.0f, size.height / 2.0f));
    label->enableOutline(Color4B(255, 255, 255, 255), 1);
    label->setString(Manager::getLanguageText("Play", {}));
}

void BindRow(TableViewCell* cell, int song, MusicTableViewLayer* owner)
{
    const RowFont font = currentFont();
    const SongBasicInfo info = Manager::getSongInfo(song);
    const bool unlocked = song_list::IsSongUnlocked(song);
    const bool coinSong = info.unlockType == 1;
    const Size cellSize(MusicTableViewLayer::kCellWidth, MusicTableViewLayer::kCellHeight);

    auto* frame = part<ImageView>(cell, "frame");
    if (!frame) {
        frame = ImageView::create("home_ui_buttom_background_3.png", TextureResType::PLIST);
        frame->setScale9Enabled(true);
        // The frame's rounded corners must keep their size; without insets the whole picture stretches.
        frame->setCapInsets(Rect(20.0f, 20.0f, 20.0f, 20.0f));
        frame->ignoreContentAdaptWithSize(false);
        frame->setContentSize(Size(671.0f, 206.0f));
        frame->setAnchorPoint(Vec2(0.0f, 0.0f));
        // Small fractions of the 683 by 220 cell: about 6.6 from the left and 0.8 from the bottom.
        frame->setPosition(Vec2(cellSize.width * 0.0096f, cellSize.height * 0.0035f));
        cell->addChild(frame, 0, "frame");
    }

    // The lock and the number share the spot at 25, 185, so whichever does not apply is removed.
    if (unlocked) {
        removePart(cell, "lockIcon");
        auto* number = part<Text>(cell, "slotNumText");
        if (!number) {
            number = makeText(cell, "slotNumText", font, 34.0f);
            number->setTextColor(kNumberColor);
        }
        applyFont(number, font, 34.0f);
        number->setPosition(Vec2(25.0f, 185.0f));
        number->setString(std::to_string(info.id));
        // Numbers of three digits are narrowed: 99 keeps its full width, 100 is drawn at 0.8.
        number->setScaleX(info.id < 100 ? 1.0f : 0.8f);
    } else {
        ensureSprite(cell, "lockIcon", "song_ui_icon_lock2.png", Vec2(25.0f, 185.0f));
        removePart(cell, "slotNumText");
    }

    auto* picture = part<ImageView>(frame, "picture");
    if (!picture) {
        picture = ImageView::create();
        picture->setPosition(Vec2(104.0f, 103.0f));
        picture->setTouchEnabled(true);
        // Touches are passed on, so a drag that starts on the picture can still scroll the list.
        // audioButtonTouch then tells a tap from a drag by the distance moved.
        picture->setSwallowTouches(false);
        picture->addTouchEventListener(
            [owner](Ref* sender, Widget::TouchEventType type) { owner->audioButtonTouch(sender, type); });
        // A child of the frame and not of the cell, so its position counts from the frame's corner
        // and it must be looked up there.
        frame->addChild(picture, 0, "picture");
    }
    picture->setTag(song);
    if (!info.pictureFile.empty()) {
        picture->loadTexture(info.pictureFile, TextureResType::PLIST);
    }

    auto* name = part<Text>(cell, "nameText");
    if (!name) {
        name = makeText(cell, "nameText", font, 30.0f);
        name->setAnchorPoint(Vec2(0.0f, 0.5f));
        name->setPosition(Vec2(233.0f, 143.0f));
    }
    applyFont(name, font, 30.0f);
    name->setString(info.name);
    name->setTextColor(withAlpha(kNameColor, unlocked));
    // An outline in the text's own colour and alpha thickens the letters.
    name->enableOutline(withAlpha(kNameColor, unlocked), 1);
    limitRowTextWidth(name);

    auto* author = part<Text>(cell, "authorText");
    if (!author) {
        author = makeText(cell, "authorText", font, 28.0f);
        author->setPosition(Vec2(233.0f, 91.0f));
        author->setAnchorPoint(Vec2(0.0f, 0.5f));
    }
    applyFont(author, font, 28.0f);
    author->setString(info.author);
    author->setTextColor(withAlpha(kAuthorColor, unlocked));
    limitRowTextWidth(author);

    bindStars(cell, song, unlocked);

    Button* favorite = ensureIconButton(cell, "favoriteButton", Vec2(482.0f, 40.0f), owner,
                                        &MusicTableViewLayer::favoriteButtonTouch);
    favorite->setTag(song);
    ShowFavorite(favorite, Manager::getIsFavorite(song));

    bindPlayButton(cell, song, info, unlocked, font, owner);

    Button* rank = ensureIconButton(cell, "rankButton", Vec2(420.0f, 44.0f), owner,
                                    &MusicTableViewLayer::rankButtonTouch);
    rank->setAnchorPoint(Vec2(0.5f, 0.5f));
    rank->setTag(song);
    setIcon(rank, unlocked ? "home_ui_buttom_icon_rank.png" : "song_ui_icon_rank.png");
    // Hidden and not removed, so the button and its listener are there when the cell next gets an
    // unlocked song.
    rank->setVisible(unlocked);

    bindHotBadge(cell, coinSong, font);
}

} // namespace music_row
