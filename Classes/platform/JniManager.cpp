/*
 * Calls methods of the host activity by name and turns their answers into plain C++ values. Each
 * operation uses one of the call shapes, which hands the matching signature to callHost(); that
 * looks up the activity afresh, finds the method and runs it. Failures are logged and end as an
 * empty value, so a caller cannot tell a failed call from a real false or "".
 */
#include "platform/JniManager.h"

#include "engine/base/Log.h"
#include "plugins/host/HostActivity.h"

#include <exception>
#include <vector>

namespace {

enum class AfterCall { LogDone, Quiet };

// One call into the host: find the activity and the method, call it. A
// missing activity or method, or a method that raises, gives no value.
host::HostValue callHost(const std::string& name, const char* signature,
                         const std::vector<std::string>& arguments, AfterCall afterCall)
{
    // The shared pointer keeps the activity alive until the call returns, even if the host drops
    // its own reference meanwhile.
    const std::shared_ptr<host::HostActivity> activity = host::HostActivityClass::getInstance();
    if (!activity) {
        engine::log("JniManager: no host activity; \"%s\" is not called", name.c_str());
        return {};
    }
    engine::log("正确获取到 jobj");
    host::HostValue result;
    if (const host::HostActivity::Method* found = activity->findMethod(name, signature)) {
        const host::HostActivity::Method method = *found; // the host may change its methods meanwhile
        // An exception must not travel on into the game code, so both handlers log it and leave an
        // empty result.
        try {
            result = method(arguments);
        } catch (const std::exception& error) {
            engine::log("JniManager: the host method \"%s\" raised: %s", name.c_str(), error.what());
            result = {};
        } catch (...) {
            engine::log("JniManager: the host method \"%s\" raised", name.c_str());
            result = {};
        }
    } else {
        engine::log("JniManager: the host has no method \"%s\" %s", name.c_str(), signature);
    }
    // Also written after a missing method or one that raised, so this log line does not prove that
    // the call worked.
    if (afterCall == AfterCall::LogDone) {
        engine::log("jni-java函数执行完毕");
    }
    return result;
}

bool asBool(const host::HostValue& value)
{
    // get_if gives null when the value holds another type, so a missing answer or a string counts
    // as false.
    const bool* answer = std::get_if<bool>(&value);
    return answer && *answer;
}

} // namespace

void JniManager::JniCallFunc(const std::string& name)
{
    callHost(name, host::signature::kVoid, {}, AfterCall::LogDone);
}

void JniManager::JniCallFunc(const std::string& name, const std::string& argument)
{
    callHost(name, host::signature::kVoidWithString, {argument}, AfterCall::LogDone);
}

bool JniManager::JniCallFuncReturnBool(const std::string& name)
{
    return asBool(callHost(name, host::signature::kBool, {}, AfterCall::LogDone));
}

bool JniManager::JniCallFuncReturnBool(const std::string& name, const std::string& argument)
{
    // Quiet leaves out the closing log line that the other call shapes write.
    return asBool(callHost(name, host::signature::kBoolWithString, {argument}, AfterCall::Quiet));
}

std::string JniManager::JniCallFuncReturnString(const std::string& name)
{
    const host::HostValue value = callHost(name, host::signature::kString, {}, AfterCall::LogDone);
    // A value of any other type reads as "", by the same rule as in asBool().
    const std::string* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

void JniManager::showComment()
{
    engine::log("showComment");
    JniCallFunc("showComment");
}

void JniManager::inviteFriend()
{
    JniCallFunc("inviteFriend");
}

void JniManager::GPLogin()
{
    JniCallFunc("GPLogin");
}

void JniManager::getTopTenSpeedPlayerInLeaderboard()
{
    JniCallFunc("getTopTenSpeedPlayerInLeaderboard");
}

bool JniManager::isConnectionAvailable()
{
    return JniCallFuncReturnBool("isConnectionAvailable");
}

bool JniManager::getCurrentLanguageIsSimplifiedChinese()
{
    engine::log("getCurrentLanguageIsSimplifiedChinese");
    return JniCallFuncReturnBool("getCurrentLanguageIsSimplifiedChinese");
}

bool JniManager::isExistApp(const std::string& packageName)
{
    engine::log("isExistApp");
    return JniCallFuncReturnBool("isExistApp", packageName);
}

void JniManager::openApp(const std::string& packageName)
{
    engine::log("openApp");
    JniCallFunc("openApp", packageName);
}

std::string JniManager::getVersion()
{
    engine::log("getVersion");
    return JniCallFuncReturnString("getVersion");
}

std::string JniManager::getUniqueIdentifier()
{
    return JniCallFuncReturnString("getUniqueIdentifier");
}

std::string JniManager::getCountryCode()
{
    return JniCallFuncReturnString("getCountryCode");
}
