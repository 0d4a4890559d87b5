// The player record, rankings, song scores and the friends list.
#include "network/Network.h"

#include "network/Facebook.h"
#include "network/HttpOnline.h"
#include "parsers/JsonRead.h"
#include "state/Manager.h"

#include <nlohmann/json.hpp>

#include <locale>
#include <sstream>

namespace {

// The friends upload's version: the time in fixed notation, 16 decimals.
std::string versionNow()
{
    std::ostringstream out;
    // The classic locale fixes the decimal point as a dot and leaves out digit grouping, whatever
    // global locale the program has set.
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed);
    out.precision(16);
    out << Manager::GetCurrentTime();
    return out.str();
}

} // namespace

// --- player record ---

void Network::uploadMyInfo(BoolCallback callback, int retries)
{
    // One slot serves all callers: a newer call replaces the waiting callback, and the earlier
    // caller is not told.
    myInfoCallback_ = std::move(callback);
    myInfo_.info.retryCount = retries;
    if (myInfo_.info.busy) {
        // The pending upload was built from an older record: send again after it.
        myInfoChanged_ = true;
        // Kept apart from the pending upload's own count so that the follow-up upload can start
        // with the full number of retries its caller asked for.
        myInfoPendingBudget_ = retries;
        return;
    }
    sendUploadMyInfo(begin(myInfo_));
}

void Network::sendUploadMyInfo(uint64_t ticket)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->uploadMyInfo([this, alive, ticket](QzInternetState state) {
        if (alive.lock()) {
            uploadMyInfoCallfunc(ticket, state);
        }
    });
}

// An answer ends in one of three ways: the same ticket is sent again, a follow-up starts for a
// record changed meanwhile, or the waiting caller is told the result.
void Network::uploadMyInfoCallfunc(uint64_t ticket, QzInternetState state)
{
    if (!isCurrent(myInfo_, ticket)) {
        return;
    }
    const Outcome outcome = classify(myInfo_, state);
    if (outcome == Outcome::RETRY) {
        myInfoChanged_ = false; // the resend is built from the record as it is now
        resend(myInfo_, "uploadMyInfo", [this, ticket] {
            if (isCurrent(myInfo_, ticket)) {
                sendUploadMyInfo(ticket);
            }
        });
        return;
    }
    // The follow-up goes out even when the earlier upload failed for good, since the newer record
    // may still get through. Without a network it would be pointless, so that case falls through
    // and reports failure.
    if (myInfoChanged_ && state != QzInternetState::NO_NETWORK) {
        // The waiting caller hears of the upload that carries its change.
        myInfoChanged_ = false;
        const int budget = myInfoPendingBudget_;
        // A new ticket is taken while the stored callback stays in place, so it is the second
        // answer that reaches the caller.
        const uint64_t next = begin(myInfo_);
        myInfo_.info.retryCount = budget;
        sendUploadMyInfo(next);
        return;
    }
    // Also clears a change left over from the no-network case, which would otherwise trigger a
    // needless second upload after the next one.
    myInfoChanged_ = false;
    auto callback = std::move(myInfoCallback_);
    myInfoCallback_ = nullptr;
    end(myInfo_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

// --- rankings ---

void Network::getRank(int skip, int limit, RankAreaType area, RankSongType type, RankCallback callback,
                      int retries)
{
    rankCallback_ = std::move(callback);
    rank_.info.retryCount = retries;
    const RankRequest request{skip, limit, area, type};
    // Asking for the same page while it is pending only swaps the callback and retry count, and
    // the answer under way serves the new caller. With skip 0 pending, a call for skip 20 takes a
    // new ticket and sends at once. A page that is not pending is fetched again even if it was the
    // last one asked for.
    if (request == rankRequest_) {
        if (rank_.info.busy) {
            return;
        }
    } else {
        rankRequest_ = request; // an older page's answer is dropped when it comes
    }
    sendGetRank(begin(rank_), request);
}

void Network::sendGetRank(uint64_t ticket, RankRequest request)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->getRank(
        request.skip, request.limit, request.area, request.type,
        [this, alive, ticket, request](QzInternetState state, std::vector<PlayerInfo> list) {
            if (alive.lock()) {
                getRankCallfunc(ticket, request, state, std::move(list));
            }
        });
}

void Network::getRankCallfunc(uint64_t ticket, RankRequest request, QzInternetState state,
                              std::vector<PlayerInfo> list)
{
    if (!isCurrent(rank_, ticket) || !(request == rankRequest_)) {
        return;
    }
    const Outcome outcome = classify(rank_, state);
    if (outcome == Outcome::RETRY) {
        resend(rank_, "getRank", [this, ticket, request] {
            if (isCurrent(rank_, ticket)) {
                sendGetRank(ticket, request);
            }
        });
        return;
    }
    auto callback = std::move(rankCallback_);
    rankCallback_ = nullptr;
    end(rank_);
    if (callback) {
        // After a failure the caller gets an empty list, whatever came with the answer.
        callback(outcome == Outcome::SUCCESS,
                 outcome == Outcome::SUCCESS ? std::move(list) : std::vector<PlayerInfo>());
    }
}

// --- song scores ---

void Network::uploadSongRecord(int score, BoolCallback callback, int retries)
{
    // Read once and kept in the entry, so a resend names the song the score was made on even if
    // the current song has changed by then.
    const int song = Manager::getCurGameSongIndex();
    for (const auto& entry : songUploads_) {
        // A duplicate is dropped together with its callback, which is not called. With 900 on song
        // 3 pending, another 900 on song 3 stops here, while 950 on song 3 gets an entry of its
        // own.
        if (entry.second.score == score && entry.second.song == song) {
            return; // this very result is on its way already
        }
    }
    // Another result goes out at once, beside the pending one, while the
    // current song still names it.
    SongUpload upload;
    upload.score = score;
    upload.song = song;
    upload.callback = std::move(callback);
    upload.operation.info.retryCount = retries;
    const uint64_t ticket = begin(upload.operation);
    // The ticket is also the map key. The entry has to be in place before the send, because an
    // answer that finds no entry is ignored.
    songUploads_[ticket] = std::move(upload);
    sendSongRecord(ticket, score, song);
}

void Network::sendSongRecord(uint64_t ticket, int score, int song)
{
    std::weak_ptr<bool> alive = alive_;
    HttpOnline::getInstance()->uploadSongRecord(score, song, [this, alive, ticket](QzInternetState state) {
        if (alive.lock()) {
            uploadSongRecordCallfunc(ticket, state);
        }
    });
}

void Network::uploadSongRecordCallfunc(uint64_t ticket, QzInternetState state)
{
    // Being in the map takes the place of the isCurrent test used by the other operations: an
    // erased entry means the upload is over.
    const auto found = songUploads_.find(ticket);
    if (found == songUploads_.end()) {
        return;
    }
    const Outcome outcome = classify(found->second.operation, state);
    if (outcome == Outcome::RETRY) {
        resend(found->second.operation, "uploadSongRecord", [this, ticket] {
            // Looked up afresh by ticket, since the entry may have been erased before the resend
            // runs and the iterator from above would then be invalid.
            const auto again = songUploads_.find(ticket);
            if (again != songUploads_.end()) {
                sendSongRecord(ticket, again->second.score, again->second.song);
            }
        });
        return;
    }
    // Taken out before the erase destroys the entry. With the entry gone before the report, a
    // callback that asks isUploadingSongRecord no longer counts this upload, and it may send the
    // same score again.
    auto callback = std::move(found->second.callback);
    songUploads_.erase(found);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

bool Network::isUploadingSongRecord() const
{
    // An upload waiting for its resend still counts, because its entry stays until the final
    // answer.
    return !songUploads_.empty();
}

// --- friends ---

void Network::uploadUserVersion(std::string version, std::vector<FacebookInfo> friends, BoolCallback callback,
                                int retries)
{
    // Unlike the player record upload, a call made while one is pending is dropped whole: its list
    // is not sent and its callback is not called.
    if (userVersion_.info.busy) {
        return;
    }
    userVersionCallback_ = std::move(callback);
    userVersion_.info.retryCount = retries;
    sendUserVersion(begin(userVersion_), std::move(version), std::move(friends));
}

void Network::sendUserVersion(uint64_t ticket, std::string version, std::vector<FacebookInfo> friends)
{
    std::weak_ptr<bool> alive = alive_;
    // Version and list travel with the answer, so a resend repeats exactly what was sent first
    // instead of taking a new time or a newer list.
    HttpOnline::getInstance()->uploadUserVersion(
        version, friends, [this, alive, ticket, version, friends](QzInternetState state) {
            if (alive.lock()) {
                uploadUserVersionCallfunc(ticket, version, friends, state);
            }
        });
}

void Network::uploadUserVersionCallfunc(uint64_t ticket, std::string version,
                                        std::vector<FacebookInfo> friends, QzInternetState state)
{
    if (!isCurrent(userVersion_, ticket)) {
        return;
    }
    const Outcome outcome = classify(userVersion_, state);
    if (outcome == Outcome::RETRY) {
        resend(userVersion_, "uploadUserVersion", [this, ticket, version, friends] {
            if (isCurrent(userVersion_, ticket)) {
                sendUserVersion(ticket, version, friends);
            }
        });
        return;
    }
    auto callback = std::move(userVersionCallback_);
    userVersionCallback_ = nullptr;
    end(userVersion_);
    report(std::move(callback), outcome == Outcome::SUCCESS);
}

void Network::getFacebookFriendsAndUpdateHttp()
{
    std::weak_ptr<bool> alive = alive_;
    Facebook::getInstance()->getFriends(
        [this, alive](bool ok) {
            if (ok && alive.lock()) {
                onFriendsForSync();
            }
        },
        true);
}

void Network::onFriendsForSync()
{
    // The id is captured here and used again when the upload succeeds, so the list is stored under
    // the player it was compared for, even if another one has signed in by then.
    const std::string playerId = Manager::getMyPlayerInfo().id;
    const std::string storedText = Manager::getFacebookFriendsList(playerId);
    if (storedText.empty()) {
        return;
    }
    const nlohmann::json stored = json_read::parse(storedText); // unreadable: differs from any list
    const std::vector<FacebookInfo> friends = Facebook::getInstance()->getFriends();
    // Starting from an explicit array makes an empty friends list compare equal to a stored "[]";
    // a default json value would be null. The key names must match the stored text, which is a
    // dump of this same structure. Order counts too: the same friends in another order are a
    // change.
    nlohmann::json current = nlohmann::json::array();
    for (const FacebookInfo& person : friends) {
        current.push_back({{"avatar", person.avatar}, {"id", person.userId}, {"name", person.userName}});
    }
    if (!stored.is_discarded() && stored == current) {
        return;
    }
    // By default dump throws on text that is not valid UTF-8, which a friend's name could contain;
    // the replace handler writes a substitute character instead.
    const std::string currentText = current.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    uploadUserVersion(
        versionNow(), friends,
        [playerId, currentText](bool ok) {
            if (ok) {
                // Stored only after a successful upload, so after a failure the old text remains
                // and the next comparison finds the difference again.
                Manager::setFacebookFriendsList(playerId, currentText);
            }
        },
        2);
}
