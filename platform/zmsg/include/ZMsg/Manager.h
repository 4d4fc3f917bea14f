#pragma once

#include "ZMsg/SenderImp.h"
#include "ZMsg/ZMsgExport.h"

namespace ZMsg {

// A sender whose posted messages wait in its queue until flushQueue delivers them.
class ZMSG_API Manager : public SenderImp {
public:
    Manager();
    Manager(const Manager& other);
    Manager& operator=(const Manager& other);
    ~Manager() override;

    // Delivers every message queued so far on the calling thread, in posting order, as send
    // does (to the recipients registered when it is delivered, with the result recipient it
    // was posted with). Messages posted meanwhile wait for the next flush. When a recipient
    // throws, the messages not yet delivered stay queued, ahead of later posts.
    virtual void flushQueue();
};

} // namespace ZMsg
