// Records what the post office carries, in arrival order, as short lines ("bar:3",
// "synchro:42", "slider:17"), and fills the init records as the shell's recipients do.
#pragma once

#include <string>
#include <vector>

#include "ZMsg/Recipient.h"
#include "Zfw/Stingray/PostOfice.h"

namespace zfwstingraytest {

class PostOficeLog : public ZMsg::Recipient {
public:
    using PostOfice = Zfw::Stingray::PostOfice;

    PostOficeLog() : ZMsg::Recipient(PostOfice::getSender())
    {
        for (const ZMsg::UID* uid : {&PostOfice::getBarsUID(), &PostOfice::getCombosInitUID(), &PostOfice::getCombosSelectUID(),
                                     &PostOfice::getCombosSynchroUID(), &PostOfice::getSliderSynchroUID(),
                                     &PostOfice::getSliderInitUID()})
            addID(*uid);
    }

    bool receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*) override
    {
        const ZMsg::UID& uid = message->getUID();
        if (auto* bar = dynamic_cast<PostOfice::BarMessage*>(message.get())) {
            lines.push_back("bar:" + std::to_string(bar->getValue()));
            return true;
        }
        auto* carried = dynamic_cast<PostOfice::ControlMessage*>(message.get());
        if (!carried)
            return false;
        PostOfice::ControlData* data = carried->getValue().get();
        auto* combo = dynamic_cast<PostOfice::ComboData*>(data);
        auto* slider = dynamic_cast<PostOfice::SliderData*>(data);
        if (combo && uid == PostOfice::getCombosInitUID()) {
            combo->items = comboItems;
            combo->label = comboLabel;
            combo->labelLeft = comboLabelLeft;
            combo->selection = comboSelection;
        } else if (combo && uid == PostOfice::getCombosSelectUID()) {
            lines.push_back("select:" + std::to_string(combo->selection));
        } else if (combo && uid == PostOfice::getCombosSynchroUID()) {
            lines.push_back("synchro:" + (combo->items.empty() ? std::string() : std::string(combo->items.front())));
        } else if (slider && uid == PostOfice::getSliderInitUID()) {
            slider->position = sliderPosition;
            slider->rangeMin = 0;
            slider->rangeMax = 100;
            slider->ticFrequency = 10;
        } else if (slider && uid == PostOfice::getSliderSynchroUID()) {
            lines.push_back("slider:" + std::to_string(slider->position));
        }
        return true;
    }

    // The lines starting with prefix.
    std::vector<std::string> only(const std::string& prefix) const
    {
        std::vector<std::string> kept;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                kept.push_back(line);
        return kept;
    }

    std::vector<std::string> lines;
    std::vector<ztk::string> comboItems{"alpha", "beta"};
    ztk::string comboLabel = "Zoom";
    bool comboLabelLeft = true;
    long comboSelection = 1;
    long sliderPosition = 0;
};

} // namespace zfwstingraytest
