#pragma once

#include <map>

#include "ZMsg/Notification.h"
#include "Zfw/Ctrl/InlineEditors/Export.h"
#include "ztk/smart_ptr.h"

namespace Zfw {
namespace Ctrl {
namespace InlineEditors {

// Handlers by notification number, at most one per number; a handler may serve several
// numbers. Copies share the handlers.
class ZFW_INLINEEDITORS_API Sender {
public:
    typedef ztk::smart_ptr<ZMsg::Notification::ISimpleNotification> Handler;

    Sender();
    Sender(const Sender& other);
    Sender& operator=(const Sender& other);
    virtual ~Sender();

    // True when the number had no handler; false when one was replaced.
    bool setHandler(unsigned long number, Handler handler);
    ZMsg::Notification::ISimpleNotification* getHandler(unsigned long number) const;
    bool eraseHandler(unsigned long number);
    // Calls the number's handler; false when it has none.
    bool Notify(unsigned long number);
    void clear();

private:
    std::map<unsigned long, Handler> handlers;
};

} // namespace InlineEditors
} // namespace Ctrl
} // namespace Zfw
