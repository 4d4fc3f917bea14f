#pragma once

#include <afxwin.h>

#include <utility>
#include <vector>

#include "ZMsg/Message.h"
#include "Zfw/Mfc/ToolBar.h"
#include "Zfw/Stingray/PostOfice.h"
#include "ztk/string.h"

namespace Mdx {

// The shell side of a toolbar combo box or slider: one per command id for the process. It keeps
// the control's model and drives every window that shows the command, on every toolbar of every
// frame (the toolbar-manager registry's broadcast).
class ToolBarControl {
public:
    explicit ToolBarControl(unsigned long commandId) : commandId(commandId) {}
    ToolBarControl(const ToolBarControl&) = delete;
    ToolBarControl& operator=(const ToolBarControl&) = delete;

    unsigned long getCommandId() const { return commandId; }

    // The reference count is the one of the control's proxy part.
    virtual unsigned long addRef() = 0;
    virtual unsigned long refCount() const = 0;
    virtual unsigned long release() = 0;
    // A post-office message of one of the control manager's UIDs about this command.
    virtual void handleMessage(const ZMsg::UID& uid, Zfw::Stingray::PostOfice::ControlData& data) = 0;

protected:
    virtual ~ToolBarControl() = default;

    struct Sent {
        LRESULT result = 0;
        bool reached = false;  // some window of the command took the message
    };
    // The message to every window of this command; the last window's result.
    Sent send(UINT message, WPARAM wParam, LPARAM lParam) const;

private:
    unsigned long commandId;
};

// A combo box model: items (text, data 0), the current selection (-1: none) and the text and
// flag the framework item attached with.
class ToolBarCombo : public ToolBarControl, public Zfw::Mfc::ToolBar::Combo::Proxy {
public:
    explicit ToolBarCombo(unsigned long commandId);

    unsigned long addRef() override { return inc_ref(); }
    unsigned long refCount() const override { return ref_count(); }
    unsigned long release() override { return dec_ref(); }
    void handleMessage(const ZMsg::UID& uid, Zfw::Stingray::PostOfice::ControlData& data) override;

    void initialize(const ztk::string& text, bool flag) override;
    unsigned long addString(const ztk::string& text) override;
    unsigned long insertString(unsigned long index, const ztk::string& text) override;
    unsigned long removeString(unsigned long index) override;
    unsigned long getCount() override;
    unsigned long selectString(unsigned long start, const ztk::string& text) override;
    unsigned long getCurSel() override;
    unsigned long setCurSel(unsigned long index) override;
    ztk::string getLBText(unsigned long index) override;
    void showDropDown(bool show) override;
    bool getDroppedState() override;
    ztk::string getEditText() override;
    void setEditText(const ztk::string& text) override;
    void setEditSel(long start, long end) override;
    void getEditSel(long& start, long& end) override;

    const ztk::string& getAttachedText() const { return text; }
    bool getAttachedFlag() const { return flag; }

private:
    struct Entry {
        ztk::string text;
        unsigned long data;
    };
    // The combo box's search: the first item after start (wrapping round; all ones: from the
    // first) that begins with text, case ignored.
    unsigned long findPrefix(unsigned long start, const ztk::string& prefix) const;

    std::vector<Entry> items;
    unsigned long selection;
    ztk::string text;
    bool flag;
};

// A slider model: range, tic count and tic frequency, and the position last set (answered, as
// the range is, while no window shows the slider).
class ToolBarSlider : public ToolBarControl, public Zfw::Mfc::ToolBar::Slider::Proxy {
public:
    explicit ToolBarSlider(unsigned long commandId);

    unsigned long addRef() override { return inc_ref(); }
    unsigned long refCount() const override { return ref_count(); }
    unsigned long release() override { return dec_ref(); }
    void handleMessage(const ZMsg::UID& uid, Zfw::Stingray::PostOfice::ControlData& data) override;

    std::pair<long, long> getRange() override;
    void setRange(long minimum, long maximum) override;
    long getPos() override;
    void setPos(long position) override;
    unsigned long getTicsCount() override;
    void setTicsCount(unsigned long count) override;
    long getTic(unsigned long index) override;
    bool setTic(long position) override;
    void setTicFreq(long frequency) override;

    long getTicFrequency() const { return ticFrequency; }

private:
    // A tic count other than 0 makes the frequency |maximum - minimum| / count.
    void adjustTicFrequency();

    long ticFrequency;
    long rangeMin;
    long rangeMax;
    unsigned long ticCount;
    long position;
};

} // namespace Mdx
