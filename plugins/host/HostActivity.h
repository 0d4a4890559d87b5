#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace host {

// A string as the host holds it: its standard UTF-8 bytes, or no string at all.
using HostString = std::optional<std::string>;

// What a host method hands back: nothing (a void method, or no string), a
// boolean, or a string's UTF-8 bytes.
using HostValue = std::variant<std::monostate, bool, std::string>;

// Method signatures in the host platform's notation, as the game looks
// methods up.
namespace signature {
inline constexpr const char* kVoid = "()V";
inline constexpr const char* kVoidWithString = "(Ljava/lang/String;)V";
inline constexpr const char* kBool = "()Z";
inline constexpr const char* kBoolWithString = "(Ljava/lang/String;)Z";
inline constexpr const char* kString = "()Ljava/lang/String;";
} // namespace signature

// The running host activity object. Its instance methods are found by name
// and signature; a method the activity lacks is simply not found. Main
// thread only.
class HostActivity {
public:
    using Method = std::function<HostValue(const std::vector<std::string>& arguments)>;

    HostActivity() = default;
    virtual ~HostActivity() = default;
    // Methods capture the activity they belong to.
    HostActivity(const HostActivity&) = delete;
    HostActivity& operator=(const HostActivity&) = delete;

    void defineMethod(const std::string& name, const std::string& signature, Method method);
    void removeMethod(const std::string& name, const std::string& signature);
    // Null when the activity has no method of that name and signature.
    const Method* findMethod(const std::string& name, const std::string& signature) const;

private:
    std::map<std::pair<std::string, std::string>, Method> methods_;
};

// The host activity class: its static "getInstance" gives the running
// activity, or null while none is installed.
class HostActivityClass {
public:
    static std::shared_ptr<HostActivity> getInstance();
    // Null uninstalls the activity.
    static void setInstance(std::shared_ptr<HostActivity> activity);
};

} // namespace host
