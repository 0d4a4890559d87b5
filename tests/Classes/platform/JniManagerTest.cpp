/*
 * Checks that JniManager turns each game operation into one call of the host method with the same
 * name, and falls back to false, an empty string or no effect when the host gives no usable
 * answer. A TestHost installed as the activity instance plays the host: tests give it answers,
 * remove its methods or make them throw, then read back the calls it recorded. The table from
 * hostCallCases drives the first three tests, so a new row is run with its method present, missing
 * and throwing, and with no activity at all.
 */
#include "platform/JniManager.h"

#include "engine/base/Log.h"
#include "plugins/host/TestHost.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using host::HostValue;
using host::TestHost;

class JniManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log switch and the activity instance both outlive a test, so TearDown undoes them;
        // otherwise the next test would start with this one's host.
        engine::Log::setStderrEnabled(false);
        host_ = std::make_shared<TestHost>();
        host::HostActivityClass::setInstance(host_);
    }
    void TearDown() override
    {
        host::HostActivityClass::setInstance(nullptr);
        engine::Log::setStderrEnabled(true);
    }

    // Kept here as well as in HostActivityClass, so a test can still set answers and read calls
    // through it.
    std::shared_ptr<TestHost> host_;
};

// One operation: the host method it calls, the answer the host gives, what
// the game must see with the method present and with it missing.
struct HostCallCase {
    // Also the key under which answers, removals and exceptions are set on the host, so it must
    // match the host's method name exactly.
    const char* method;
    HostValue answer;
    std::function<std::string(JniManager&)> call; // the result as text
    // Operations that return nothing give "-" here and in expectedMissing, so for them the
    // recorded call is the real check.
    std::string expectedPresent;
    std::string expectedMissing;
    std::vector<std::string> arguments;
};

std::string text(bool value)
{
    return value ? "true" : "false";
}

// Builds the table afresh on each call. The lambdas that need the package name capture a copy,
// because the local is gone once the vector has been returned.
std::vector<HostCallCase> hostCallCases()
{
    const std::string package = "com.example.другое"; // non-ASCII crosses as UTF-8
    return {
        {"showComment",
         {},
         [](JniManager& j) {
             j.showComment();
             return std::string("-");
         },
         "-",
         "-",
         {}},
        {"inviteFriend",
         {},
         [](JniManager& j) {
             j.inviteFriend();
             return std::string("-");
         },
         "-",
         "-",
         {}},
        {"GPLogin",
         {},
         [](JniManager& j) {
             j.GPLogin();
             return std::string("-");
         },
         "-",
         "-",
         {}},
        {"getTopTenSpeedPlayerInLeaderboard",
         {},
         [](JniManager& j) {
             j.getTopTenSpeedPlayerInLeaderboard();
             return std::string("-");
         },
         "-",
         "-",
         {}},
        {"isConnectionAvailable",
         HostValue{true},
         [](JniManager& j) { return text(j.isConnectionAvailable()); },
         "true",
         "false",
         {}},
        {"getCurrentLanguageIsSimplifiedChinese",
         HostValue{true},
         [](JniManager& j) { return text(j.getCurrentLanguageIsSimplifiedChinese()); },
         "true",
         "false",
         {}},
        {"isExistApp",
         HostValue{true},
         [package](JniManager& j) { return text(j.isExistApp(package)); },
         "true",
         "false",
         {package}},
        {"openApp",
         {},
         [package](JniManager& j) {
             j.openApp(package);
             return std::string("-");
         },
         "-",
         "-",
         {package}},
        {"getVersion",
         HostValue{std::string("1.4.2")},
         [](JniManager& j) { return j.getVersion(); },
         "1.4.2",
         "",
         {}},
        {"getUniqueIdentifier",
         HostValue{std::string("a1b2c3")},
         [](JniManager& j) { return j.getUniqueIdentifier(); },
         "a1b2c3",
         "",
         {}},
        {"getCountryCode",
         HostValue{std::string("CN")},
         [](JniManager& j) { return j.getCountryCode(); },
         "CN",
         "",
         {}},
    };
}

TEST_F(JniManagerTest, EachOperationCallsItsHostMethodAndReturnsItsAnswer)
{
    for (const HostCallCase& c : hostCallCases()) {
        SCOPED_TRACE(c.method);
        // The list of calls grows from row to row; without this the second row would find two
        // calls instead of one.
        host_->clearCalls();
        host_->setAnswer(c.method, c.answer);
        JniManager jni;
        EXPECT_EQ(c.call(jni), c.expectedPresent);
        // Stops the test here on a wrong count, since the next lines index the first call.
        ASSERT_EQ(host_->calls().size(), 1u);
        EXPECT_EQ(host_->calls()[0].name, c.method);
        EXPECT_EQ(host_->calls()[0].arguments, c.arguments);
    }
}

TEST_F(JniManagerTest, AMissingHostMethodIsNotCalledAndGivesFalseOrEmpty)
{
    for (const HostCallCase& c : hostCallCases()) {
        SCOPED_TRACE(c.method);
        // The answer is set even though the method goes away, so a false or empty result can't
        // come from a host that simply had nothing to say.
        host_->setAnswer(c.method, c.answer);
        host_->removeMethodNamed(c.method);
        JniManager jni;
        EXPECT_EQ(c.call(jni), c.expectedMissing);
    }
    // Nothing clears the list in this test, so one check after the loop covers every row.
    EXPECT_TRUE(host_->calls().empty());
}

TEST_F(JniManagerTest, NoHostActivityOrARaisingMethodGivesFalseOrEmpty)
{
    for (const HostCallCase& c : hostCallCases()) {
        SCOPED_TRACE(c.method);
        host_->setAnswer(c.method, c.answer);
        // The exception must win over the answer: isConnectionAvailable has true ready and still
        // has to read as false.
        host_->setThrows(c.method, true);
        JniManager jni;
        EXPECT_EQ(c.call(jni), c.expectedMissing);
    }
    host::HostActivityClass::setInstance(nullptr);
    for (const HostCallCase& c : hostCallCases()) {
        SCOPED_TRACE(c.method);
        JniManager jni;
        EXPECT_EQ(c.call(jni), c.expectedMissing);
    }
}

TEST_F(JniManagerTest, AnAnswerOfTheWrongKindOrNoStringReadsAsFalseOrEmpty)
{
    // Kinds are not converted into each other: the text "true" is no bool, and the bool given to
    // getCountryCode below does not become text.
    host_->setAnswer("isConnectionAvailable", HostValue{std::string("true")});
    host_->setAnswer("getVersion", HostValue{}); // the host returned no string
    host_->setAnswer("getCountryCode", HostValue{true});
    JniManager jni;
    EXPECT_FALSE(jni.isConnectionAvailable());
    EXPECT_EQ(jni.getVersion(), "");
    EXPECT_EQ(jni.getCountryCode(), "");
}

TEST_F(JniManagerTest, LogsWhatTheHostBridgeHasAlwaysLogged)
{
    // The capture collects lines over the whole test, so the check that a line is absent has to
    // come before getVersion, which writes that very line.
    engine::LogCapture logs;
    JniManager jni;
    jni.isExistApp("com.example.app");
    EXPECT_TRUE(logs.contains("isExistApp"));
    EXPECT_TRUE(logs.contains("正确获取到 jobj"));
    EXPECT_FALSE(logs.contains("jni-java函数执行完毕")); // the bool shape with an argument stays quiet
    jni.getVersion();
    EXPECT_TRUE(logs.contains("jni-java函数执行完毕"));
}

} // namespace
