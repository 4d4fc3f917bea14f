/*
 * Creates toolbar controls on demand and forwards post office messages to them by command id. The
 * constructor subscribes to the five message kinds, getCombo and getSlider add controls to one
 * shared list, and receive looks up the target there. The list holds a counted reference to its
 * controls, so they live at least as long as the manager keeps them.
 */
#include "TBCtrlManager.h"

#include <cstdio>

namespace Mdx {

using Zfw::Stingray::PostOfice;

namespace {

// The null at the end stops the constructor's loop, so a new message kind goes in before it.
const ZMsg::UID* const* subscribedUIDs()
{
    static const ZMsg::UID* const uids[] = {&PostOfice::getSliderSynchroUID(), &PostOfice::getSliderInitUID(),
                                            &PostOfice::getCombosSynchroUID(), &PostOfice::getCombosInitUID(),
                                            &PostOfice::getCombosSelectUID(), nullptr};
    return uids;
}

} // namespace

TBCtrlManager::ControlRef& TBCtrlManager::ControlRef::operator=(const ControlRef& other)
{
    // Counting the new control up first keeps it alive in a self-assignment, where releasing first
    // could drop the last reference.
    other.control->addRef();
    control->release();
    control = other.control;
    return *this;
}

TBCtrlManager::TBCtrlManager() : ZMsg::Recipient(PostOfice::getSender())
{
    for (const ZMsg::UID* const* uid = subscribedUIDs(); *uid; ++uid)
        addID(**uid);
}

// The recipient's own destructor removes the five registrations.
TBCtrlManager::~TBCtrlManager() = default;

// The pointer carries no reference of its own; a caller that keeps it has to add one.
ToolBarControl* TBCtrlManager::findControl(unsigned long commandId) const
{
    for (const ControlRef& control : controls)
        if (control.get()->getCommandId() == commandId)
            return control.get();
    return nullptr;
}

template <class Control>
ztk::auto_ptr<Control> TBCtrlManager::getControl(unsigned long commandId)
{
    if (ToolBarControl* found = findControl(commandId)) {
        // An id belongs to the kind that asked first: after getCombo(7), getSlider(7) finds the
        // combo, the cast gives null and null is returned.
        auto* typed = dynamic_cast<Control*>(found);
        if (!typed) {
            char line[96];
            std::snprintf(line, sizeof line, "MdiShell: toolbar command %lu is a combo box and a slider\n", commandId);
            ::OutputDebugStringA(line);
        }
        return typed;
    }
    ztk::auto_ptr<Control> made(new Control(commandId));
    // The list adds its own reference while made still holds the new control.
    controls.emplace_back(made.get());
    return made;
}

ztk::auto_ptr<ToolBarCombo> TBCtrlManager::getCombo(unsigned long commandId)
{
    return getControl<ToolBarCombo>(commandId);
}

ztk::auto_ptr<ToolBarSlider> TBCtrlManager::getSlider(unsigned long commandId)
{
    return getControl<ToolBarSlider>(commandId);
}

bool TBCtrlManager::receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*)
{
    // A message of another type, one without data or one for an id not in the list is reported as
    // not handled.
    auto* carried = dynamic_cast<PostOfice::ControlMessage*>(message.get());
    if (!carried || !carried->getValue())
        return false;
    PostOfice::ControlData& data = *carried->getValue();
    ToolBarControl* control = findControl(data.id);
    if (!control)
        return false;
    control->handleMessage(message->getUID(), data);
    return true;
}

} // namespace Mdx
