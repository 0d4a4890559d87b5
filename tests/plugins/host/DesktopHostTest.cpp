/*
 * Calls the desktop host the way the game does, by method name and signature, and checks the
 * answers. Every test works in a temporary folder set as the writable path, so the stored device
 * identifier starts out absent and the user's own files are left alone. A method is looked up
 * first and then called with text arguments; its result is a variant from which the test takes the
 * expected type.
 */
#include "plugins/host/DesktopHost.h"

#include "../../support/TempDirectory.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "plugins/games/LocalGamesService.h"
#include "plugins/host/DeviceIdentifier.h"
#include "plugins/host/HostMethods.h"

#include <gtest/gtest.h>

namespace {

using host::DesktopHost;
using host::HostValue;

class DesktopHostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine::Log::setStderrEnabled(false);
        engine::FileUtils::getInstance().setWritablePath(folder_.path());
    }
    void TearDown() override
    {
        engine::FileUtils::getInstance().setWritablePath("");
        engine::Log::setStderrEnabled(true);
    }

    // Finds the method and runs it with the arguments. EXPECT is used because ASSERT returns
    // without a value and cannot stand in a function that has a result. A missing method is
    // therefore reported by name and answered with a default HostValue, so no null pointer is
    // called.
    static HostValue call(const host::HostActivity& activity, const std::string& name, const char* signature,
                          std::vector<std::string> arguments = {})
    {
        const host::HostActivity::Method* method = activity.findMethod(name, signature);
        EXPECT_NE(method, nullptr) << name;
        return method ? (*method)(arguments) : HostValue{};
    }

    testsupport::TempDirectory folder_;
};

TEST_F(DesktopHostTest, OffersEveryMethodTheGameCalls)
{
    DesktopHost desktop({}, std::make_shared<games::LocalGamesService>());
    // The loop runs over the shared table of methods, so an entry added there without a desktop
    // counterpart fails here under its own name.
    for (const host::HostMethod& method : host::hostMethods()) {
        EXPECT_NE(desktop.findMethod(method.name, method.signature), nullptr) << method.name;
    }
    EXPECT_EQ(desktop.findMethod("isExistApp", host::signature::kBool), nullptr); // signatures are matched
}

TEST_F(DesktopHostTest, AnswersFromTheBuildAndTheSettings)
{
    DesktopHost::Options options;
    options.networkAvailable = false;
    // These hosts get no games service; the methods called here have to answer without one.
    DesktopHost offline(options, nullptr);
    EXPECT_EQ(std::get<bool>(call(offline, "isConnectionAvailable", host::signature::kBool)), false);
    options.networkAvailable = true;
    DesktopHost online(options, nullptr);
    EXPECT_EQ(std::get<bool>(call(online, "isConnectionAvailable", host::signature::kBool)), true);
    EXPECT_EQ(std::get<std::string>(call(online, "getVersion", host::signature::kString)),
              DesktopHost::defaultVersion());
    EXPECT_FALSE(DesktopHost::defaultVersion().empty());
    EXPECT_EQ(std::get<bool>(call(online, "isExistApp", host::signature::kBoolWithString, {"com.example"})),
              false);
}

TEST_F(DesktopHostTest, OpeningThingsOnlyLogsWhatAPhoneWouldOpen)
{
    // The capture has to exist before the calls, as their log lines are the only effect this test
    // can see.
    engine::LogCapture logs;
    DesktopHost desktop({}, nullptr);
    call(desktop, "openApp", host::signature::kVoidWithString, {"com.example.piano"});
    call(desktop, "showComment", host::signature::kVoid);
    call(desktop, "inviteFriend", host::signature::kVoid);
    // Only a telling part of each line is looked for, so the rest of the wording may change.
    EXPECT_TRUE(logs.contains("com.example.piano"));
    EXPECT_TRUE(logs.contains("rating page"));
    EXPECT_TRUE(logs.contains("invite"));
}

TEST_F(DesktopHostTest, TheDeviceIdentifierIsMadeOnceAndKept)
{
    std::string first;
    {
        // The inner scope destroys the first host before the second is made. An identifier held
        // only in the object would be lost, so an equal answer has to come from the file.
        DesktopHost desktop({}, nullptr);
        first = std::get<std::string>(call(desktop, "getUniqueIdentifier", host::signature::kString));
    }
    EXPECT_EQ(first.size(), 32u);
    DesktopHost later({}, nullptr);
    EXPECT_EQ(std::get<std::string>(call(later, "getUniqueIdentifier", host::signature::kString)), first);
    // The file holds the 32 characters and a newline, 33 bytes in all; the newline must not show
    // up in the answer.
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile(folder_.file("device_identifier")),
              first + "\n");
}

TEST_F(DesktopHostTest, ADamagedIdentifierFileIsReplaced)
{
    // Three kinds of damage: too short, the right length but with letters outside hexadecimal, and
    // zero bytes. The last needs its length of 2 spelled out, since a plain literal would end at
    // the first zero.
    for (const std::string& damaged : {std::string("short"), std::string(32, 'z'), std::string("\0\0", 2)}) {
        ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(damaged, "device_identifier"));
        const std::string id = host::loadOrCreateDeviceIdentifier("device_identifier");
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
        // Reading again gives the same identifier, which shows that the replacement was written to
        // the file and not just returned.
        EXPECT_EQ(host::loadOrCreateDeviceIdentifier("device_identifier"), id);
    }
}

} // namespace
