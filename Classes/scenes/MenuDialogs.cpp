/*
 * Builds the menu's dialogs and panels while letting any of their classes be absent at compile
 * time. The preprocessor probes for each header, and a hit both includes it and defines a macro.
 * Each factory tests its own macro to pick either the real create() or missing(), so callers link
 * the same way in either build and must check the result for null.
 */
#include "scenes/MenuDialogs.h"

#include "dialogs/BaseDialogLayer.h"
#include "engine/base/Log.h"

#if __has_include("dialogs/LanguageSettingLayer.h")
#include "dialogs/LanguageSettingLayer.h"
#define ARPENWELL_HAS_LANGUAGE_SETTING 1
#endif
#if __has_include("dialogs/DailyRewardDialogLayer.h")
#include "dialogs/DailyRewardDialogLayer.h"
#define ARPENWELL_HAS_DAILY_REWARD 1
#endif
#if __has_include("dialogs/CommentDialogLayer.h")
#include "dialogs/CommentDialogLayer.h"
#define ARPENWELL_HAS_COMMENT 1
#endif
#if __has_include("dialogs/RankingLayer.h")
#include "dialogs/RankingLayer.h"
#define ARPENWELL_HAS_RANKING 1
#endif
#if __has_include("scenes/RewardTableViewLayer.h")
#include "scenes/RewardTableViewLayer.h"
#define ARPENWELL_HAS_REWARD_TABLE 1
#endif
#if __has_include("dialogs/BaseFacebookLogin.h")
#include "dialogs/BaseFacebookLogin.h"
#define ARPENWELL_HAS_FACEBOOK_LOGIN 1
#endif

namespace {
// T cannot be deduced from the argument, so each caller names it to match its own return type. A
// forward declaration of T is enough, since no object is touched.
template <typename T> T* missing(const char* what)
{
    engine::log("Menu: %s is not part of this build", what);
    return nullptr;
}
} // namespace

namespace MenuDialogs {

BaseDialogLayer* createLanguageSetting()
{
#ifdef ARPENWELL_HAS_LANGUAGE_SETTING
    return LanguageSettingLayer::create();
#else
    return missing<BaseDialogLayer>("the language picker");
#endif
}

BaseDialogLayer* createDailyReward()
{
#ifdef ARPENWELL_HAS_DAILY_REWARD
    return DailyRewardDialogLayer::create();
#else
    return missing<BaseDialogLayer>("the daily reward dialog");
#endif
}

BaseDialogLayer* createComment()
{
#ifdef ARPENWELL_HAS_COMMENT
    return CommentDialogLayer::create();
#else
    return missing<BaseDialogLayer>("the rating dialog");
#endif
}

BaseDialogLayer* createRanking([[maybe_unused]] RankAreaType area, [[maybe_unused]] RankSongType type)
{
#ifdef ARPENWELL_HAS_RANKING
    RankingLayer* ranking = RankingLayer::create();
    // The area and song type are set before the caller receives the layer; a failed create()
    // passes through as null.
    if (ranking) {
        ranking->setRankType(area, type);
    }
    return ranking;
#else
    return missing<BaseDialogLayer>("the ranking dialog");
#endif
}

engine::Node* createRewardTable()
{
#ifdef ARPENWELL_HAS_REWARD_TABLE
    return RewardTableViewLayer::create();
#else
    return missing<engine::Node>("the achievement list");
#endif
}

engine::Node* startFacebookLogin([[maybe_unused]] engine::Node* parent, [[maybe_unused]] int z,
                                 [[maybe_unused]] bool goHome,
                                 [[maybe_unused]] std::function<void()> callback)
{
#ifdef ARPENWELL_HAS_FACEBOOK_LOGIN
    BaseFacebookLogin* login = BaseFacebookLogin::create();
    // The layer joins the parent before the request starts. With a null parent it is returned
    // unattached, no request is made and the callback is dropped.
    if (login && parent) {
        parent->addChild(login, z);
        login->facebookLoginRequest(goHome, std::move(callback));
    }
    return login;
#else
    return missing<engine::Node>("the social sign-in");
#endif
}

} // namespace MenuDialogs
