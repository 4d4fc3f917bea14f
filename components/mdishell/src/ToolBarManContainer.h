#pragma once

#include <afxwin.h>

#include <vector>

#include "Zfw/Stingray/CustomToolBar.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"

namespace Mdx {

class ToolBarManager;

// The toolbar manager of every frame with toolbars, in creation order: through it a toolbar
// control reaches all windows of its command on all frames.
class ToolBarManContainer {
public:
    static ToolBarManContainer& get();

    ToolBarManContainer() = default;
    ToolBarManContainer(const ToolBarManContainer&) = delete;
    ToolBarManContainer& operator=(const ToolBarManContainer&) = delete;
    ~ToolBarManContainer();

    // A new manager for the frame, kept until remove.
    ToolBarManager* create(CFrameWnd* frame, const ztk::auto_ptr<ztk::iprofile>& profile);
    // Drops every entry of the manager; the last reference ends it.
    void remove(ToolBarManager* manager);
    size_t getCount() const { return managers.size(); }
    // informBtns on every framework toolbar of every manager's frame; result is left alone when
    // no button takes the message.
    void broadcast(UINT commandId, UINT informCode, Zfw::Stingray::CustomToolbarBtn::InformData* data, LRESULT* result);

private:
    std::vector<ztk::auto_ptr<ToolBarManager>> managers;
};

} // namespace Mdx
