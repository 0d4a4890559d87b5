// Avatars: built-in pictures, and web pictures downloaded from the local
// server's static folder once per run into the writable path.
#include "integration/network/OnlineFixture.h"

#include "network/HttpAvatar.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/HttpClient.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/Texture2D.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace integration {
namespace {

using engine::RefPtr;
using engine::Size;
using engine::Sprite;

// Checks how HttpAvatar fills sprites, from built-in frames, from a stored file or by a download
// from the local server. Most tests hand a sprite and an address to show(), step the driver, and
// then tell the picture by its width: 10 for the first built-in frame, 8 for the red file the
// server offers and 16 for the blue one that plays an earlier run's file. The server's log count
// shows how many downloads were made. A test that changes the served file, stores one or holds the
// answer does so before show(), since the stored file is used within that call.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened gives an empty string, which is why SetUp asserts that the red
    // picture is not empty.
    out << in.rdbuf();
    return out.str();
}

class HttpAvatarTest : public OnlineTest {
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        // Built-in frames of 10 x 10 and 20 x 20 pixels.
        for (int i = 1; i <= 2; ++i) {
            const int side = 10 * i;
            // Four bytes of 255 per pixel, so 10 x 10 takes 400 bytes and gives an opaque white
            // square.
            engine::Texture2D* texture =
                engine::Texture2D::createFromPixels(side, side, std::vector<uint8_t>(side * side * 4, 255));
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(0, 0, side, side)),
                "avatar_" + std::to_string(i) + ".png");
        }
        red_ = readFile(std::string(ARPENWELL_FIXTURE_DIR) + "/network/avatar_red.png");
        blue_ = readFile(std::string(ARPENWELL_FIXTURE_DIR) + "/network/avatar_blue.png");
        ASSERT_FALSE(red_.empty());
        // The path below the static folder matches the path in url_, so the server finds the
        // picture there.
        writeFile(staticFolder_ + "/social/1001/picture", red_);
        url_ = "http://127.0.0.1:" + std::to_string(server_.port()) + "/social/1001/picture";
    }
    void TearDown() override
    {
        engine::SpriteFrameCache::getInstance().removeSpriteFrames();
        OnlineTest::TearDown();
    }

    // A sprite as screens prepare it: the first built-in frame at 107 x 107.
    RefPtr<Sprite> avatarSprite()
    {
        RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("avatar_1.png");
        // 10 pixels times 10.7 gives the 107 that the size checks expect after a picture is
        // swapped in.
        sprite->setScale(10.7f);
        return sprite;
    }

    // The screens' file name: the reference with "/" made "-".
    static std::string fileNameOf(std::string reference)
    {
        for (char& c : reference) {
            c = c == '/' ? '-' : c;
        }
        return reference;
    }

    // Asks for JPG, which adds ".jpg" to the name. cachePath() builds the same name, so the two
    // must change together.
    void show(const std::string& url, Sprite* sprite)
    {
        HttpAvatar::getInstance()->pushBack(url, sprite, fileNameOf(url), Size(107, 107),
                                            HttpAvatar::AvatarInfo::JPG);
    }

    static bool showsPicture(Sprite* sprite, int width)
    {
        return sprite->getTexture() && sprite->getTexture()->getPixelsWide() == width;
    }

    std::string cachePath() const
    {
        return engine::FileUtils::getInstance().getWritablePath() +
               HttpAvatar::cacheFileName(url_, fileNameOf(url_) + ".jpg");
    }

    std::string red_;
    std::string blue_;
    std::string url_;
};

TEST_F(HttpAvatarTest, BuiltInAvatarsAreFramesScaledToTheSize)
{
    // The frame expected for each address. SetUp adds only frames 1 and 2, so "7" falls back to
    // the first frame, as does an empty address. " +2abc" still reads as 2, whatever surrounds the
    // digit.
    struct Case {
        const char* url;
        const char* fileName;
        int frameSide;
    };
    const std::vector<Case> cases = {{"1", "1", 10}, {"2", "2", 20},     {"7", "7", 10}, {"", "x", 10},
                                     {"2", "", 20},  {" +2abc", "f", 20}}; // an empty name still gets ".jpg"
    for (const Case& c : cases) {
        RefPtr<Sprite> sprite = Sprite::create();
        HttpAvatar::getInstance()->pushBack(c.url, sprite.get(), c.fileName, Size(107, 54),
                                            HttpAvatar::AvatarInfo::JPG);
        ASSERT_FALSE(sprite->isEmpty()) << c.url;
        EXPECT_EQ(sprite->getContentSize().width, c.frameSide) << c.url;
        // Each axis is scaled on its own: a 10 pixel frame gets 10.7 by 5.4, a 20 pixel frame 5.35
        // by 2.7.
        EXPECT_FLOAT_EQ(sprite->getScaleX(), 107.0f / c.frameSide) << c.url;
        EXPECT_FLOAT_EQ(sprite->getScaleY(), 54.0f / c.frameSide) << c.url;
    }
    // The index counts from zero and does not depend on the frames present: "3" gives 2 though
    // there is no third frame. Zero, negative numbers, empty text and web addresses give -1.
    for (const auto& [text, index] : std::vector<std::pair<std::string, int>>{
             {"1", 0}, {"2", 1}, {"3", 2}, {"0", -1}, {"", -1}, {"-5", -1}, {"https://x/1", -1}}) {
        EXPECT_EQ(GetAvatarIndex(text), index) << text;
    }
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 0u);
}

TEST_F(HttpAvatarTest, FileNamesGetTheirExtensionAndNeverLeaveTheWritableFolder)
{
    using Info = HttpAvatar::AvatarInfo;
    EXPECT_EQ(Info("u", "a", Size(), Info::JPG).fileName, "a.jpg");
    // A name with ".jpg" anywhere in it gets no second extension, not only one that ends with it.
    EXPECT_EQ(Info("u", "a.jpg-b", Size(), Info::JPG).fileName, "a.jpg-b");
    EXPECT_EQ(Info("u", "a", Size(), Info::PNG).fileName, "a.png");
    // A picture type outside the enum adds no extension.
    EXPECT_EQ(Info("u", "a", Size(), static_cast<Info::PictureType>(2)).fileName, "a");
    EXPECT_EQ(HttpAvatar::cacheFileName("http://h/a/b", "http:--h-a-b.jpg"), "http:--h-a-b.jpg");
    EXPECT_EQ(HttpAvatar::cacheFileName("u", "a/b.jpg"), "a-b.jpg");
    // The last name is given its length of 7, because a plain literal would end at the zero byte
    // inside it.
    for (const std::string& unsafe :
         {std::string(".."), std::string("..jpg"), std::string(".hidden.jpg"), std::string(400, 'a') + ".jpg",
          std::string("a\nb.jpg"), std::string("a\\b.jpg"), std::string("a\0b.jpg", 7)}) {
        const std::string name = HttpAvatar::cacheFileName("http://h/x", unsafe);
        EXPECT_EQ(name.rfind("avatar-", 0), 0u) << unsafe.substr(0, 20);
        EXPECT_TRUE(engine::FileUtils::isSafeRelativeName(name));
        EXPECT_LE(name.size(), HttpAvatar::kMaxFileName);
    }
    // The replacement name depends on the address, so two pictures with the same unusable name do
    // not share a file.
    EXPECT_NE(HttpAvatar::cacheFileName("http://h/x", ".."), HttpAvatar::cacheFileName("http://h/y", ".."));
}

TEST_F(HttpAvatarTest, OneDownloadServesEverySpriteAndLaterOnesComeFromTheFile)
{
    RefPtr<Sprite> first = avatarSprite();
    RefPtr<Sprite> second = avatarSprite();
    show(url_, first.get());
    show(url_, second.get());
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForConnect(), 3);
    EXPECT_EQ(engine::HttpClient::getInstance()->getTimeoutForRead(), 3);
    ASSERT_TRUE(stepUntil([&] { return showsPicture(first.get(), 8) && showsPicture(second.get(), 8); }));
    // The second sprite joined the download already under way instead of starting its own.
    EXPECT_EQ(logCount(), 1u);
    EXPECT_EQ(readFile(cachePath()), red_);
    for (Sprite* sprite : {first.get(), second.get()}) {
        // The new picture is 8 pixels wide, so the scale has to rise from 10.7 to 13.375 for the
        // sprite to stay at 107.
        EXPECT_NEAR(sprite->getBoundingBox().size.width, 107.0f, 0.01f); // the size shown is kept
        EXPECT_NEAR(sprite->getBoundingBox().size.height, 107.0f, 0.01f);
    }

    RefPtr<Sprite> third = avatarSprite();
    show(url_, third.get());
    EXPECT_TRUE(showsPicture(third.get(), 8)); // at once, from the file
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 1u);
}

TEST_F(HttpAvatarTest, ANewRunShowsTheStoredFileAtOnceAndRefreshesItOnce)
{
    // Stores a picture under the name show() will look for, as if an earlier run had downloaded
    // it.
    engine::FileUtils::getInstance().writeStringToFile(
        blue_, HttpAvatar::cacheFileName(url_, fileNameOf(url_) + ".jpg"));
    RefPtr<Sprite> sprite = avatarSprite();
    show(url_, sprite.get());
    EXPECT_TRUE(showsPicture(sprite.get(), 16)); // the earlier run's picture
    EXPECT_NEAR(sprite->getBoundingBox().size.width, 107.0f, 0.01f);
    // The width drops from 16 to 8 when the download replaces the stored picture.
    ASSERT_TRUE(stepUntil([&] { return showsPicture(sprite.get(), 8); }));
    EXPECT_EQ(readFile(cachePath()), red_);
    EXPECT_EQ(logCount(), 1u);
}

TEST_F(HttpAvatarTest, AFailedDownloadIsNotRepeatedAndChangesNothing)
{
    const std::string missing = "http://127.0.0.1:" + std::to_string(server_.port()) + "/social/404/picture";
    RefPtr<Sprite> sprite = avatarSprite();
    show(missing, sprite.get());
    ASSERT_TRUE(settle()); // the failure is in
    EXPECT_EQ(logCount(), 1u);
    EXPECT_EQ(sprite->getContentSize().width, 10.0f); // still the built-in picture
    show(missing, avatarSprite().get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 1u);

    // Addresses other than http and https are never fetched.
    show("file:///etc/passwd", avatarSprite().get());
    // "0" is neither a built-in index nor a web address, so it must not cause a request either.
    show("0", avatarSprite().get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 1u);
    // ... and no sprite is kept waiting for them.
    const std::string never =
        HttpAvatar::cacheFileName("file:///etc/passwd", fileNameOf("file:///etc/passwd") + ".jpg");
    EXPECT_EQ(HttpAvatar::getInstance()->waitingSpriteCount(never), 0u);
}

TEST_F(HttpAvatarTest, ADownloadThatIsNoPictureNeverReplacesAGoodOne)
{
    engine::FileUtils::getInstance().writeStringToFile(
        blue_, HttpAvatar::cacheFileName(url_, fileNameOf(url_) + ".jpg"));
    // The server now answers with text where a picture is expected, so the download itself
    // succeeds but its content is unusable.
    writeFile(staticFolder_ + "/social/1001/picture", "<html>rate limited</html>");
    RefPtr<Sprite> sprite = avatarSprite();
    show(url_, sprite.get());
    ASSERT_TRUE(settle());
    EXPECT_EQ(logCount(), 1u);
    EXPECT_EQ(readFile(cachePath()), blue_);
    EXPECT_TRUE(showsPicture(sprite.get(), 16));
    EXPECT_TRUE(HttpAvatar::getInstance()->getDownloadedFiles().empty());
    // The rejected download leaves no partial file next to the good one.
    EXPECT_FALSE(std::filesystem::exists(cachePath() + ".part"));
}

TEST_F(HttpAvatarTest, AnErasedSpriteIsLeftAlone)
{
    RefPtr<Sprite> kept = avatarSprite();
    RefPtr<Sprite> erased = avatarSprite();
    show(url_, kept.get());
    show(url_, erased.get());
    const std::string name = HttpAvatar::cacheFileName(url_, fileNameOf(url_) + ".jpg");
    EXPECT_EQ(HttpAvatar::getInstance()->waitingSpriteCount(name), 2u);
    HttpAvatar::getInstance()->eraseSprite(erased.get());
    EXPECT_EQ(HttpAvatar::getInstance()->waitingSpriteCount(name), 1u);
    // Both sprites waited for the same download, so once the kept one has changed, the erased one
    // would have changed too.
    ASSERT_TRUE(stepUntil([&] { return showsPicture(kept.get(), 8); }));
    EXPECT_EQ(erased->getContentSize().width, 10.0f);
}

TEST_F(HttpAvatarTest, APictureServerThatNeverAnswersIsGivenUp)
{
    hold("/social/1001/picture");
    RefPtr<Sprite> sprite = avatarSprite();
    show(url_, sprite.get());
    ASSERT_TRUE(waitUntilHeld(1));
    // The server holds its answer throughout, so the request can finish only by the 3 second limit
    // seen in the download test above.
    ASSERT_TRUE(settle(kStill)) << "only the client's read time-out ends the download";
    EXPECT_EQ(sprite->getContentSize().width, 10.0f);
    EXPECT_FALSE(std::filesystem::exists(cachePath()));
    release();
}

} // namespace
} // namespace integration
