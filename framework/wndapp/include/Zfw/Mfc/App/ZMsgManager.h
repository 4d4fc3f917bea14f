#pragma once

#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"
#include "ZMsg/Manager.h"

namespace Zfw {
namespace Mfc {
namespace App {

class WinApp;

// The application's message manager: posts from any thread are queued and wake the GUI thread,
// which delivers them (see WinApp::setZMessage).
class ZFWMFCWNDAPP_API ZMsgManager : public ZMsg::Manager {
public:
    explicit ZMsgManager(WinApp& app);
    ZMsgManager(const ZMsgManager& other);
    ~ZMsgManager() override;

    void post(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient* resultRecipient) override;

private:
    WinApp* app;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
