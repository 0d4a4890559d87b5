// The promotion server's files: served byte for byte from the folder, and nothing outside it.
#include "integration/scoreserver/ScoreServerFixture.h"

#include <filesystem>

namespace integration {
namespace {

const std::string kAppsList =
    "<gifts><gift><title>Other</title><icon_imagePath>icons/other.png</icon_imagePath>"
    "<appid>42</appid><packagename>com.example.other</packagename></gift></gifts>";

// Adds to the base fixture a small tree of files to serve, and beside it bait that must never be
// served: a hidden file, a secret, and a link that leads to the secret.
class ScoreServerStaticTest : public ScoreServerTest {
protected:
    void SetUp() override
    {
        ScoreServerTest::SetUp();
        writeFile(staticFolder_ + "/zembrixPromotion/zembrixiosgame/giftList.xml", kAppsList);
        writeFile(staticFolder_ + "/zembrixPromotion/zembrixiosgame/icons/other.png", icon());
        writeFile(staticFolder_ + "/.hidden", "hidden");
        // The secret is written to the test's own folder, not through staticFolder_. The link is
        // then the one entry inside the served folder that leads to it, which tests whether links
        // are followed.
        writeFile(folder_.file("secret.txt"), "secret");
        std::filesystem::create_symlink(folder_.file("secret.txt"), staticFolder_ + "/link-out");
    }
    // The length is given because the text holds zero bytes: 8 bytes of PNG signature, 4 of chunk
    // length and 4 of chunk name make 16. Without it the string would end at the first zero, after
    // 8 bytes, and the test would miss a server that cuts files there.
    static std::string icon() { return std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16); }
};

TEST_F(ScoreServerStaticTest, ServesTheGameDataListTheAppsListAndIcons)
{
    const auto data = send("GET", "/vennomardo.xml", "", std::nullopt);
    EXPECT_EQ(data.status, 200);
    EXPECT_EQ(data.body, "<data><online>120</online><best>9.5</best></data>");

    const auto apps = send("GET", "/zembrixPromotion/zembrixiosgame/giftList.xml", "", std::nullopt);
    EXPECT_EQ(apps.status, 200);
    EXPECT_EQ(apps.body, kAppsList);

    const auto png = send("GET", "/zembrixPromotion/zembrixiosgame/icons/other.png", "", std::nullopt);
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.body, icon());

    // Misbehaviours reach the files too (the game retries its list downloads).
    ASSERT_EQ(control("POST", "/__control/fault?kind=status&status=503").headCode(), 200);
    // The fault is used up by one request: the first download gets 503 and the next one the file
    // again.
    EXPECT_EQ(send("GET", "/vennomardo.xml", "", std::nullopt).status, 503);
    EXPECT_EQ(send("GET", "/vennomardo.xml", "", std::nullopt).status, 200);
}

TEST_F(ScoreServerStaticTest, PathsThatLeaveTheFolderOrAreNotFilesAreNotFound)
{
    // The escapes stand for a dot (%2e), a slash (%2f), a backslash (%5c) and a zero byte (%00).
    // Several targets point at vennomardo.xml, which does exist, yet must give 404 when spelled
    // with an extra slash, a dot segment or a tail: such paths are refused, not tidied up.
    const char* const targets[] = {
        "/../secret.txt",
        "/%2e%2e/secret.txt",
        "/zembrixPromotion/..%2f..%2f..%2fsecret.txt",
        "/zembrixPromotion/%2e%2e/%2e%2e/secret.txt",
        "/..%5csecret.txt",
        "/link-out",
        "/.hidden",
        "/./vennomardo.xml",
        "//vennomardo.xml",
        "/vennomardo.xml/",
        "/vennomardo.xml%00.png",
        "/zembrixPromotion",
        "/",
        "/missing.xml",
    };
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        const auto answer = send("GET", target, "", std::nullopt);
        // An answer has to arrive first, since a lost connection would also have no secret in its
        // body. The bodies are searched as well as the status, because a 404 could still carry a
        // file's text.
        ASSERT_TRUE(answer.transferred);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.body.find("secret"), std::string::npos);
        EXPECT_EQ(answer.body.find("hidden"), std::string::npos);
    }
}

TEST_F(ScoreServerStaticTest, WithoutAFolderNoFileIsServed)
{
    // start() does not end an earlier child and would overwrite its PID, so the running server is
    // stopped before the same object is used again, now without --static.
    stopServer();
    ASSERT_TRUE(server_.start(scoreServerBinary(), {"--port", "0", "--db", database_}));
    EXPECT_EQ(send("GET", "/vennomardo.xml", "", std::nullopt).status, 404);
}

} // namespace
} // namespace integration
