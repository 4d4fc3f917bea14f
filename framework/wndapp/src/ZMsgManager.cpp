/*
 * Hands a posted message to the base sender first and tells the application after that, so the
 * message is already with the sender when setZMessage runs.
 */
#include "Zfw/Mfc/App/ZMsgManager.h"

#include "Zfw/Mfc/App/WinApp.h"

namespace Zfw {
namespace Mfc {
namespace App {

ZMsgManager::ZMsgManager(WinApp& app) : app(&app) {}

ZMsgManager::ZMsgManager(const ZMsgManager& other) : ZMsg::Manager(other), app(other.app) {}

ZMsgManager::~ZMsgManager() = default;

void ZMsgManager::post(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient* resultRecipient)
{
    ZMsg::SenderImp::post(message, resultRecipient);
    app->setZMessage();
}

} // namespace App
} // namespace Mfc
} // namespace Zfw
