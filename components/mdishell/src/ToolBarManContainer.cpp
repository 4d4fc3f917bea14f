/*
 * Keeps the toolbar managers of the frames in one process-wide list and passes a toolbar control's
 * message on to each of them. Create adds a manager and remove drops it.
 */
#include "ToolBarManContainer.h"

#include <algorithm>

#include "ToolBarManager.h"

namespace Mdx {

ToolBarManContainer& ToolBarManContainer::get()
{
    static ToolBarManContainer registry;
    return registry;
}

// Defined here, where ToolBarManager is a complete type; the header only declares it.
ToolBarManContainer::~ToolBarManContainer() = default;

ToolBarManager* ToolBarManContainer::create(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile)
{
    // The list holds the lasting reference; the caller gets a plain pointer that is good until
    // remove.
    ztk::auto_ptr<ToolBarManager> manager(new ToolBarManager(frame, profile));
    managers.push_back(manager);
    return manager.get();
}

void ToolBarManContainer::remove(ToolBarManager* manager)
{
    std::vector<ztk::auto_ptr<ToolBarManager>> leaving;  // ended after the list is consistent
    for (auto kept = managers.begin(); kept != managers.end();) {
        if (kept->get() == manager) {
            leaving.push_back(*kept);
            kept = managers.erase(kept);
        } else {
            ++kept;
        }
    }
}

void ToolBarManContainer::broadcast(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data,
                                    LRESULT* result)
{
    const std::vector<ztk::auto_ptr<ToolBarManager>> reached(managers);  // a frame may go meanwhile
    for (const ztk::auto_ptr<ToolBarManager>& manager : reached)
        manager->broadcastToButtons(commandId, informCode, data, result);
}

} // namespace Mdx
