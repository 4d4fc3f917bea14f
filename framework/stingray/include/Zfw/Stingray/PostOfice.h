#pragma once

#include <vector>

#include "ZMsg/Manager.h"
#include "ZMsg/Message.h"
#include "Zfw/Stingray/ZfwStingrayExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"

namespace Zfw {
namespace Stingray {

// The one sender of the library: toolbar controls ask it for their contents and report user
// actions, bars report their changes. Every send is synchronous on the calling thread, so what
// recipients store into a record is there when send returns.
class ZFWSTINGRAY_API PostOfice : public ZMsg::Manager {
public:
    enum bar_actions { button_added = 0, button_removed = 1, bar_hidden = 2, bar_shown = 3, bar_pos_changed = 4 };

    // The command id of the control the record is about.
    class ZFWSTINGRAY_API ControlData : public ztk::ref_obj {
    public:
        explicit ControlData(unsigned long id = 0) : id(id) {}
        unsigned long id;
    };

    class ZFWSTINGRAY_API ComboData : public ControlData {
    public:
        explicit ComboData(unsigned long id = 0) : ControlData(id) {}
        std::vector<ztk::string> items;
        ztk::string label;
        bool labelLeft = false;
        long selection = 0;
    };

    class ZFWSTINGRAY_API SliderData : public ControlData {
    public:
        explicit SliderData(unsigned long id = 0) : ControlData(id) {}
        long position = 0;
        long rangeMin = 0;
        long rangeMax = 0;
        long ticFrequency = 0;
        std::vector<long> tics;
    };

    typedef ZMsg::TMessage<bar_actions> BarMessage;
    typedef ZMsg::TMessage<ztk::auto_ptr<ControlData>> ControlMessage;

    PostOfice(const PostOfice& other);
    PostOfice& operator=(const PostOfice& other);
    ~PostOfice() override;

    // Made on first use, destroyed at process exit.
    static PostOfice& getPostOfice();
    static ZMsg::Sender& getSender() { return getPostOfice(); }
    static ZMsg::UID& getBarsUID() { return getPostOfice().barsUID; }
    static ZMsg::UID& getCombosInitUID() { return getPostOfice().combosInitUID; }
    static ZMsg::UID& getCombosSelectUID() { return getPostOfice().combosSelectUID; }
    static ZMsg::UID& getCombosSynchroUID() { return getPostOfice().combosSynchroUID; }
    static ZMsg::UID& getSliderSynchroUID() { return getPostOfice().sliderSynchroUID; }
    static ZMsg::UID& getSliderInitUID() { return getPostOfice().sliderInitUID; }

    // Delivers a bar action, or a control record whose fields the recipients may fill.
    static void sendBarAction(bar_actions action);
    static void sendControlData(const ZMsg::UID& uid, const ztk::auto_ptr<ControlData>& data);

private:
    PostOfice();

    ZMsg::UID barsUID;
    ZMsg::UID combosInitUID;
    ZMsg::UID combosSelectUID;
    ZMsg::UID combosSynchroUID;
    ZMsg::UID sliderSynchroUID;
    ZMsg::UID sliderInitUID;
};

} // namespace Stingray
} // namespace Zfw
