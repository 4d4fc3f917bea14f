#pragma once

#include "Zcm/Interface.h"
#include "Zfw/Mfc/App/ZfwMfcWndAppExport.h"

namespace Zfw {
namespace Mfc {
namespace App {

class WinApp;

// The application's own component, first in the component manager: interfaces 3, 6, 69, 101
// and 581, each a new object forwarding to the application.
class ZFWMFCWNDAPP_API AppClassFactory : public Zcm::ClassFactory {
public:
    explicit AppClassFactory(WinApp& app) : app(app) {}
    ~AppClassFactory() override;

    // Null for an id it does not serve.
    ztk::auto_ptr<Zcm::Interface> createInterface(unsigned long id) override;

private:
    WinApp& app;
};

} // namespace App
} // namespace Mfc
} // namespace Zfw
