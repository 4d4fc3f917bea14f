#include <gtest/gtest.h>

#include "ZMsg/Recipient.h"
#include "Zfw/Stingray/PostOfice.h"

using Zfw::Stingray::PostOfice;

namespace {

// Fills combo records as the shell's combo recipient does.
class ComboFiller : public ZMsg::Recipient {
public:
    ComboFiller() : ZMsg::Recipient(PostOfice::getSender()) { addID(PostOfice::getCombosInitUID()); }

    bool receive(const ztk::auto_ptr<ZMsg::Message>& message, ZMsg::ResultRecipient*) override
    {
        auto* carried = dynamic_cast<PostOfice::ControlMessage*>(message.get());
        auto* combo = carried ? dynamic_cast<PostOfice::ComboData*>(carried->getValue().get()) : nullptr;
        if (!combo)
            return false;
        seenId = combo->id;
        combo->items = {"one", "two"};
        combo->label = "Zoom";
        combo->labelLeft = true;
        combo->selection = 1;
        return true;
    }

    unsigned long seenId = 0;
};

} // namespace

TEST(PostOficeTest, OneSenderWithSixStableDistinctUids)
{
    EXPECT_EQ(static_cast<ZMsg::Sender*>(&PostOfice::getPostOfice()), &PostOfice::getSender());
    const ZMsg::UID* uids[] = {&PostOfice::getBarsUID(), &PostOfice::getCombosInitUID(), &PostOfice::getCombosSelectUID(),
                               &PostOfice::getCombosSynchroUID(), &PostOfice::getSliderSynchroUID(), &PostOfice::getSliderInitUID()};
    EXPECT_EQ(uids[0], &PostOfice::getBarsUID());
    EXPECT_EQ(uids[5]->getValue(), PostOfice::getSliderInitUID().getValue());
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FALSE(uids[i]->isNull());
        for (size_t j = i + 1; j < 6; ++j)
            EXPECT_NE(*uids[i], *uids[j]);
    }
    // Made in declaration order: bars first, slider init last.
    EXPECT_LT(PostOfice::getBarsUID(), PostOfice::getCombosInitUID());
    EXPECT_LT(PostOfice::getSliderSynchroUID(), PostOfice::getSliderInitUID());
}

TEST(PostOficeTest, RecipientFillsComboRecordDuringSend)
{
    ComboFiller filler;
    ztk::auto_ptr<PostOfice::ComboData> combo(new PostOfice::ComboData(0x9123));
    PostOfice::sendControlData(PostOfice::getCombosInitUID(), combo);

    EXPECT_EQ(0x9123u, filler.seenId);
    EXPECT_EQ((std::vector<ztk::string>{"one", "two"}), combo->items);
    EXPECT_EQ("Zoom", combo->label);
    EXPECT_TRUE(combo->labelLeft);
    EXPECT_EQ(1, combo->selection);
}

TEST(PostOficeTest, ChannelWithoutRecipientKeepsInitialValues)
{
    ztk::auto_ptr<PostOfice::SliderData> slider(new PostOfice::SliderData(7));
    PostOfice::sendControlData(PostOfice::getSliderInitUID(), slider);
    EXPECT_EQ(0, slider->position);
    EXPECT_EQ(0, slider->ticFrequency);
    EXPECT_TRUE(slider->tics.empty());
    ztk::auto_ptr<PostOfice::ComboData> combo(new PostOfice::ComboData(8));
    PostOfice::sendControlData(PostOfice::getCombosSelectUID(), combo);
    EXPECT_TRUE(combo->items.empty());
    EXPECT_FALSE(combo->labelLeft);
    EXPECT_EQ(0, combo->selection);
}
