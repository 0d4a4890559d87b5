// The launch's side of Manager's seams: the floors Manager may not include.
#include "state/ManagerSeams.h"

#include "dialogs/MessageDialogLayer.h"
#include "network/Network.h"
#include "platform/JniManager.h"

// Fills a ManagerSeams with lambdas that forward to the message dialog, the network singleton and
// JniManager. They capture nothing and look up or construct their target when called, so building
// the struct starts no request and opens no dialog.
ManagerSeams launchManagerSeams()
{
    ManagerSeams seams;
    seams.makeToast = [](const std::string& text) -> engine::Node* {
        return MessageDialogLayer::create(text);
    };
    seams.uploadMyInfo = [] { Network::getInstance()->uploadMyInfo(nullptr, 2); };
    seams.isConnectionAvailable = [] { return JniManager().isConnectionAvailable(); };
    seams.inviteFriend = [] { JniManager().inviteFriend(); };
    seams.getUniqueIdentifier = [] { return JniManager().getUniqueIdentifier(); };
    seams.getCountryCode = [] { return JniManager().getCountryCode(); };
    seams.getCurrentLanguageIsSimplifiedChinese = [] {
        return JniManager().getCurrentLanguageIsSimplifiedChinese();
    };
    return seams;
}
