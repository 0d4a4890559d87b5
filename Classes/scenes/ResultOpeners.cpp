/*
 * Opens two optional screens for the result scene. The preprocessor looks for each screen's
 * header, first in the network folder and then in a second place, and a macro then picks the real
 * body or one that logs and fails. The signatures are the same either way, so callers need only
 * test the result.
 */
#include "scenes/ResultOpeners.h"

#include "engine/base/Log.h"
#include "scenes/Base.h"

#if __has_include("network/RankingLayer.h")
#include "network/RankingLayer.h"
#define ARPENWELL_HAS_RANKING_LAYER 1
#elif __has_include("dialogs/RankingLayer.h")
#include "dialogs/RankingLayer.h"
#define ARPENWELL_HAS_RANKING_LAYER 1
#endif
#if __has_include("network/BaseFacebookLogin.h")
#include "network/BaseFacebookLogin.h"
#define ARPENWELL_HAS_SOCIAL_LOGIN 1
#elif __has_include("scenes/BaseFacebookLogin.h")
#include "scenes/BaseFacebookLogin.h"
#define ARPENWELL_HAS_SOCIAL_LOGIN 1
#endif

namespace resultopeners {

bool openFullRanking(Base& scene, RankSongType type)
{
#ifdef ARPENWELL_HAS_RANKING_LAYER
    RankingLayer* ranking = RankingLayer::create();
    if (!ranking) {
        return false;
    }
    ranking->setRankType(RankAreaType::GLOBAL, type);
    scene.initDialogLayer(ranking);
    return true;
#else
    (void)scene;
    engine::log("End: the full ranking (type %d) is not built in", static_cast<int>(type));
    return false;
#endif
}

bool startSocialLogin(engine::Node& parent, std::function<void()> done)
{
#ifdef ARPENWELL_HAS_SOCIAL_LOGIN
    BaseFacebookLogin* login = BaseFacebookLogin::create();
    if (!login) {
        return false;
    }
    // Added before the request starts, so the parent already holds the overlay while it runs. The
    // high order puts it over the parent's other children.
    parent.addChild(login, 9999);
    // The callback is handed over only here; when this function returns false it is dropped
    // without being called.
    login->facebookLoginRequest(false, std::move(done));
    return true;
#else
    (void)parent;
    (void)done;
    engine::log("End: the social login is not built in");
    return false;
#endif
}

} // namespace resultopeners
