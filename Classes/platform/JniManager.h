#pragma once

#include <string>

// Calls into the host activity. It holds no state: callers make one for each
// call. Each operation calls the host method of the same name; a method the
// host lacks is not called, and its result is false or "".
class JniManager {
public:
    void showComment();
    void inviteFriend();
    void GPLogin();
    void getTopTenSpeedPlayerInLeaderboard();
    bool isConnectionAvailable();
    bool getCurrentLanguageIsSimplifiedChinese();
    bool isExistApp(const std::string& packageName);
    void openApp(const std::string& packageName);
    std::string getVersion();
    std::string getUniqueIdentifier();
    std::string getCountryCode();

    // The call shapes, by the host method's name.
    void JniCallFunc(const std::string& name);
    void JniCallFunc(const std::string& name, const std::string& argument);
    bool JniCallFuncReturnBool(const std::string& name);
    bool JniCallFuncReturnBool(const std::string& name, const std::string& argument);
    std::string JniCallFuncReturnString(const std::string& name);
};
