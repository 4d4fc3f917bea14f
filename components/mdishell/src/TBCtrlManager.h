#pragma once

#include <vector>

#include "ToolBarControl.h"
#include "ZMsg/Recipient.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"

namespace Mdx {

// The toolbar controls of the process, at most one per command id, and the post office's
// recipient that hands each control the messages about its command (initialise, select and
// synchronise of the combos, initialise and synchronise of the sliders).
class TBCtrlManager : public ztk::ref_obj, public ZMsg::Recipient {
public:
    TBCtrlManager();
    ~TBCtrlManager() override;

    // The combo of the command, made on first request; null when the id is a slider's.
    ztk::auto_ptr<ToolBarCombo> getCombo(unsigned long commandId);
    // The slider of the command, made on first request; null when the id is a combo's.
    ztk::auto_ptr<ToolBarSlider> getSlider(unsigned long commandId);
    // The control of the command, or null.
    ToolBarControl* findControl(unsigned long commandId) const;

    bool receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient* resultRecipient) override;

private:
    // A counted reference to a control.
    class ControlRef {
    public:
        explicit ControlRef(ToolBarControl* control) : control(control) { control->addRef(); }
        ControlRef(const ControlRef& other) : control(other.control) { control->addRef(); }
        ControlRef& operator=(const ControlRef& other);
        ~ControlRef() { control->release(); }
        ToolBarControl* get() const { return control; }

    private:
        ToolBarControl* control;
    };

    template <class Control>
    ztk::auto_ptr<Control> getControl(unsigned long commandId);

    std::vector<ControlRef> controls;
};

} // namespace Mdx
