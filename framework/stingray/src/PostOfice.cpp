/*
 * Wraps bar actions and control data in messages and sends them through one shared object. A bar
 * action goes out under the bars UID that object holds, while control data goes out under the UID
 * its caller passes.
 */
#include "Zfw/Stingray/PostOfice.h"

namespace Zfw {
namespace Stingray {

PostOfice::PostOfice()
{
    barsUID.createUID();
    combosInitUID.createUID();
    combosSelectUID.createUID();
    combosSynchroUID.createUID();
    sliderSynchroUID.createUID();
    sliderInitUID.createUID();
}

PostOfice::PostOfice(const PostOfice& other) = default;
PostOfice& PostOfice::operator=(const PostOfice& other) = default;
PostOfice::~PostOfice() = default;

PostOfice& PostOfice::getPostOfice()
{
    // Built on the first call, so the UIDs exist before a caller can ask for them.
    static PostOfice postOffice;
    return postOffice;
}

void PostOfice::sendBarAction(bar_actions action)
{
    ztk::auto_ptr<ZMsg::Message> message(new BarMessage(getBarsUID(), action));
    getSender().send(message, nullptr, false);
}

void PostOfice::sendControlData(const ZMsg::UID& uid, const ztk::auto_ptr<ControlData>& data)
{
    ztk::auto_ptr<ZMsg::Message> message(new ControlMessage(uid, data));
    getSender().send(message, nullptr, false);
}

} // namespace Stingray
} // namespace Zfw
