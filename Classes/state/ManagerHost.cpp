// The questions Manager puts to the host, and the language choice that needs one.
#include "state/ManagerState.h"

#include "engine/platform/DeviceLocale.h"
#include "engine/platform/UserDefault.h"
#include "state/ManagerSeams.h"

// Asks the host anew on each call; no answer is remembered here.
bool Manager::isConnectInternet()
{
    return manager_detail::seams().isConnectionAvailable();
}

void Manager::inviteFriend()
{
    manager_detail::seams().inviteFriend();
}

std::string Manager::getUniqueIdentifier()
{
    return manager_detail::seams().getUniqueIdentifier();
}

// Codes other than these three pass through unchanged.
std::string Manager::getCountryCode()
{
    const std::string code = manager_detail::seams().getCountryCode();
    return code == "HK" || code == "TW" || code == "MO" ? "CN" : code;
}

// A stored choice wins over the device. Without one, the device language is mapped and saved, so
// despite its name this getter can write to the store.
MyLanguageType Manager::getCurrentLanguage()
{
    engine::UserDefault& store = engine::UserDefault::getInstance();
    const int stored = store.getInt("__current__language__key__", 0);
    // The default 0 lies outside the range and so means that nothing has been chosen. The upper
    // bound must grow with any language added to the enum, or its stored value would be rejected
    // here.
    if (stored >= 1 && stored <= 12) {
        return static_cast<MyLanguageType>(stored);
    }
    MyLanguageType chosen = MyLanguageType::ENGLISH;
    switch (engine::DeviceLocale::language()) {
    case engine::DeviceLanguage::Chinese:
        // The device value does not tell the two scripts apart, so the host decides.
        chosen = manager_detail::seams().getCurrentLanguageIsSimplifiedChinese()
                     ? MyLanguageType::SIMPLIFIED_CHINESE
                     : MyLanguageType::TRADITIONAL_CHINESE;
        break;
    case engine::DeviceLanguage::Spanish:
        chosen = MyLanguageType::SPANISH;
        break;
    case engine::DeviceLanguage::Russian:
        chosen = MyLanguageType::RUSSIAN;
        break;
    case engine::DeviceLanguage::Portuguese:
        chosen = MyLanguageType::PORTUGUESE;
        break;
    case engine::DeviceLanguage::German:
        chosen = MyLanguageType::GERMAN;
        break;
    case engine::DeviceLanguage::Korean:
        chosen = MyLanguageType::KOREAN;
        break;
    case engine::DeviceLanguage::Japanese:
        chosen = MyLanguageType::JAPANESE;
        break;
    case engine::DeviceLanguage::French:
        chosen = MyLanguageType::FRENCH;
        break;
    case engine::DeviceLanguage::Italian:
        chosen = MyLanguageType::ITALIAN;
        break;
    case engine::DeviceLanguage::Arabic:
        chosen = MyLanguageType::ARABIC;
        break;
    default:
        chosen = MyLanguageType::ENGLISH;
        break;
    }
    // From now on a change of the device language has no effect; only setCurrentLanguage replaces
    // the saved choice.
    store.setInt("__current__language__key__", static_cast<int>(chosen));
    return chosen;
}
