// Register rows: the value-state machine of changeValue, the saved-value difference, the
// bit-field rows built from the fixture database, and results stored from another thread.
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using KavrelCtrls::RegisterEntry;
using ctltest::rowWith;

namespace {

// Checks the rows that show a register: how a result changes the value flags, how the value
// compares with the saved one, and how bit-field rows are built and ordered. flagsOf takes the six
// value flags at once and valueOf the text stored in the register, so a step is compared as a
// whole state. Results enter through changeValue, which updates the register and the flags
// together; writing the register directly leaves the flags alone. The last test stores results on
// one thread while another reads and edits the same row.
struct Flags {
    bool initialized, changed, error, pending, cancelled, onDisconnected;
    // Compares all six flags, so a check also fails when a flag changes that the test did not have
    // in mind.
    bool operator==(const Flags&) const = default;
};

Flags flagsOf(const RegisterEntry& row)
{
    // The values are assigned by position, so their order has to follow the fields of Flags; all
    // are bool, and a swap would still compile.
    return {row.valueInitialized(), row.valueChanged(), row.valueError(),
            row.valuePending(),     row.valueCancelled(), row.valueOnDisconnected()};
}

// Lets gtest print the flags by name when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Flags& f)
{
    return out << "initialized " << f.initialized << " changed " << f.changed << " error " << f.error << " pending "
               << f.pending << " cancelled " << f.cancelled << " onDisconnected " << f.onDisconnected;
}

std::string valueOf(const RegisterEntry& row)
{
    // The default marks a register that has no "Value" yet, which no stored number text can be
    // confused with.
    return row.getRegister()->getDynamicProperty("Value", ztk::string("<none>"));
}

TEST(RegisterEntry, ChangeValueTransitions)
{
    // A default _variant_t is VT_EMPTY and stands for a result without a value.
    const _variant_t empty;
    struct Step {
        const char* what;
        _variant_t value;
        std::string valueAfter;
        bool changed;
        bool error;
    };
    // One row through a sequence of results; every step starts pending, cancelled and shown
    // disconnected, which each result clears.
    const Step steps[] = {
        {"first value", _variant_t(5L), "0x5", true, false},
        {"the same again", _variant_t(5L), "0x5", false, false},
        {"another", _variant_t(6L), "0x6", true, false},
        {"no value after a valid one", empty, "0x6", true, true},
        {"no value while in error", empty, "0x6", false, true},
        {"the old number while in error", _variant_t(6L), "0x6", true, false},
        {"a text that is no number", _variant_t(L"garbage"), "0x6", true, false},
        {"a number in a text", _variant_t(L"7"), "0x7", true, false},
    };
    const ztk::auto_ptr<RegisterEntry> row = rowWith({{L"ObjectType", L"Register"}});
    EXPECT_EQ(flagsOf(*row), (Flags{false, false, false, false, false, false}));
    // The steps share one row, so their order matters: each expectation builds on the state the
    // step before it left.
    for (const Step& step : steps) {
        // Set anew in every step, since the result has just cleared them; otherwise later steps
        // would not show the clearing.
        row->valuePending(true);
        row->valueCancelled(true);
        row->valueOnDisconnected(true);
        row->changeValue(step.value);
        // Changed follows the state as well as the number: an empty result after 6 sets it along
        // with the error, a second empty one does not, and 6 again sets it once more because the
        // row leaves the error.
        EXPECT_EQ(flagsOf(*row), (Flags{true, step.changed, step.error, false, false, false})) << step.what;
        // Numbers are stored in hexadecimal whatever form they came in, so the text "7" becomes
        // "0x7". Results without a number leave the earlier "0x6" in place.
        EXPECT_EQ(valueOf(*row), step.valueAfter) << step.what;
    }

    // A new row given nothing: in error, not changed.
    const ztk::auto_ptr<RegisterEntry> fresh = rowWith({{L"ObjectType", L"Register"}});
    fresh->changeValue(empty);
    // Differs from the empty result in the table, which followed a valid value and so counted as a
    // change.
    EXPECT_EQ(flagsOf(*fresh), (Flags{true, false, true, false, false, false}));
    EXPECT_EQ(valueOf(*fresh), "<none>");

    // A text result that is no number on a row whose "Value" is no number either.
    const ztk::auto_ptr<RegisterEntry> broken = rowWith({{L"ObjectType", L"Register"}});
    broken->getRegister()->setDynamicProperty("Value", ztk::string("junk"));
    broken->changeValue(_variant_t(L"garbage"));
    // The same text left the row in the table without error, because the "0x6" there could still
    // be read as a number.
    EXPECT_EQ(flagsOf(*broken), (Flags{true, true, true, false, false, false}));
}

TEST(RegisterEntry, FlagSettersTouchOnlyTheirFlag)
{
    const ztk::auto_ptr<RegisterEntry> row = rowWith({});
    row->valueError(true);
    EXPECT_EQ(flagsOf(*row), (Flags{false, false, true, false, false, false}));
    row->valueChanged(true);
    // Clearing the error leaves changed set, so the setters do not apply the transitions of
    // changeValue.
    row->valueError(false);
    EXPECT_EQ(flagsOf(*row), (Flags{false, true, false, false, false, false}));
    EXPECT_EQ(row->getEntryType(), KavrelCtrls::registerEntry);
    EXPECT_FALSE(row->hidden());
    EXPECT_FALSE(row->expanded());
}

TEST(RegisterEntry, ValueAgainstTheSavedValue)
{
    struct Case {
        const char* what;
        unsigned long value;
        const char* saved;  // null: no "SavedValue"
        bool different;
    };
    // Both sides are compared as numbers, so a stored "0x5" equals a saved "5". An unreadable
    // saved text is taken as 0xFFFFFFFF: different from 5, but equal to the value of the last
    // case.
    const Case cases[] = {
        {"equal in other bases", 5, "5", false},
        {"different", 5, "6", true},
        {"nothing saved", 5, nullptr, false},
        {"saved text no number", 5, "abc", true},
        {"saved text no number counts as all ones", 0xFFFFFFFF, "abc", false},
    };
    for (const Case& c : cases) {
        const ztk::auto_ptr<RegisterEntry> row = rowWith({});
        row->changeValue(_variant_t(c.value));
        // A row in error reports no difference whatever is saved, which would let some cases pass
        // for the wrong reason.
        ASSERT_FALSE(row->valueError()) << c.what;
        if (c.saved)
            row->getRegister()->setDynamicProperty("SavedValue", ztk::string(c.saved));
        EXPECT_EQ(row->valueDifferentFromSaved(), c.different) << c.what;
    }

    // Not before a value is initialised, nor in error.
    const ztk::auto_ptr<RegisterEntry> row = rowWith({});
    // Writes past the row straight into the register, so the row does not count as initialised and
    // reports no difference although 5 and 6 differ.
    row->getRegister()->setValueString("Value", "5");
    row->getRegister()->setDynamicProperty("SavedValue", ztk::string("6"));
    EXPECT_FALSE(row->valueDifferentFromSaved());
    EXPECT_FALSE(row->valueSame(_variant_t(5L)));
    row->changeValue(_variant_t(5L));
    EXPECT_TRUE(row->valueDifferentFromSaved());
    EXPECT_TRUE(row->valueSame(_variant_t(5L)));
    // A text that is no number is not the same as the current value, and asking does not throw.
    EXPECT_FALSE(row->valueSame(_variant_t(L"x")));
    row->valueError(true);
    EXPECT_FALSE(row->valueDifferentFromSaved());
    EXPECT_FALSE(row->valueSame(_variant_t(5L)));
}

TEST(RegisterEntry, BitFieldRowsInOrdinalOrder)
{
    const ztk::auto_ptr<RegisterEntry> row(new RegisterEntry(new KavrelCtrls::Register(
        ctltest::databaseObject(L"ctrl"), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr())));
    EXPECT_TRUE(row->hasSubRegisters());
    // The database gives them as 10, 2, 1.
    const RegisterEntry::Rows& fields = row->getSubRegisters();
    EXPECT_EQ(ctltest::namesOf(fields), (std::vector<std::string>{"F1", "F2", "F10"}));
    EXPECT_TRUE(fields.at(0)->getRegister()->isBitfield());
    // The maximum comes from the field itself; 0xFF corresponds to a width of eight bits.
    EXPECT_EQ(fields.at(2)->getRegister()->getMaxValue(), 0xFFu);
    // The list is built once and returned by reference, so a second call gives the same list with
    // the same row objects.
    EXPECT_EQ(&row->getSubRegisters(), &fields);
    EXPECT_EQ(row->getSubRegisters().at(0), fields.at(0));

    // Names of the register alone, then with its fields; an earlier content goes.
    RegisterEntry::PropertyNames names{"Stale"};
    row->getAllPropertyNames(names, false);
    EXPECT_EQ(names, (RegisterEntry::PropertyNames{"Address", "BitSize", "Name", "ObjectType"}));
    row->getAllPropertyNames(names, true);
    // Names from the register and its fields are merged without repeats: "Name" occurs once, while
    // "EndBit", "Ordinal" and "StartBit" come from the fields.
    EXPECT_EQ(names, (RegisterEntry::PropertyNames{"Address", "BitSize", "EndBit", "Name", "ObjectType", "Ordinal",
                                                   "StartBit"}));
}

TEST(RegisterEntry, OrdinalsThatAreNoNumbersComeLastInTextOrder)
{
    const IKV_MutableDatabaseObjectPtr reg = ctltest::mutableObject({{L"ObjectType", L"Register"}});
    // Added in mixed order, so the expected order can only come from sorting.
    for (const auto& [name, ordinal] : {std::pair{L"B", L"b"}, {L"TEN", L"10"}, {L"A", L"a"}, {L"NONE", L""},
                                        {L"TWO", L"2"}, {L"TWO-AGAIN", L"0x2"}}) {
        reg->AddToCollection(_bstr_t(L"Bitfields"), ctltest::objectWith({{L"Name", name}, {L"Ordinal", ordinal}}));
    }
    const ztk::auto_ptr<RegisterEntry> row(
        new RegisterEntry(new KavrelCtrls::Register(IKV_DatabaseObjectPtr(reg), IKV_RegisterAccessorPtr(),
                                                    IKV_ElectronicComponentPtr())));
    // Numbers come first: 2, 0x2 and 10. The first two are equal and keep the order in which they
    // were added; as text, "10" would precede "2". Among the rest, a comes before b.
    EXPECT_EQ(ctltest::namesOf(row->getSubRegisters()),
              (std::vector<std::string>{"TWO", "TWO-AGAIN", "TEN", "NONE", "A", "B"}));
}

TEST(RegisterEntry, ARegisterWithoutBitFields)
{
    // Kept in a variable so that a bit field can be added to the object after the row has looked
    // for them.
    const IKV_MutableDatabaseObjectPtr plain = ctltest::mutableObject({{L"ObjectType", L"Register"}});
    const ztk::auto_ptr<RegisterEntry> row(new RegisterEntry(new KavrelCtrls::Register(
        IKV_DatabaseObjectPtr(plain), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr())));
    EXPECT_FALSE(row->hasSubRegisters());
    EXPECT_TRUE(row->getSubRegisters().empty());
    // Built once: bit fields that turn up later are not looked for again.
    plain->AddToCollection(_bstr_t(L"Bitfields"), ctltest::objectWith({{L"Name", L"LATE"}}));
    EXPECT_TRUE(row->getSubRegisters().empty());
    // The first look decides for the life of the row, even when it found nothing.
    EXPECT_FALSE(row->hasSubRegisters());

    // A row without a register fails softly where the model says so.
    const ztk::auto_ptr<RegisterEntry> empty(new RegisterEntry(ztk::auto_ptr<KavrelCtrls::Register>()));
    EXPECT_FALSE(empty->hasSubRegisters());
    EXPECT_TRUE(empty->getSubRegisters().empty());
    EXPECT_FALSE(empty->valueDifferentFromSaved());
    // Storing a result needs the register, so here the empty pointer shows as an exception rather
    // than a quiet answer.
    EXPECT_THROW(empty->changeValue(_variant_t(1L)), ztk::memory_exception);
}

TEST(RegisterEntry, InformationRowsCarryTheirText)
{
    // An information row has its text instead of a register.
    const ztk::auto_ptr<KavrelCtrls::RegisterEntryInfo> info(new KavrelCtrls::RegisterEntryInfo("The list is empty"));
    EXPECT_EQ(info->getText(), "The list is empty");
    EXPECT_EQ(info->getEntryType(), KavrelCtrls::registerInfoEntry);
}

} // namespace

// The grid's worker stores results while the GUI thread paints the row, starts new reads on it
// and edits its other values. Each side must see whole values and keep its own flags.
TEST(RegisterEntry, ResultsStoredWhileAnotherThreadReadsAndEdits)
{
    constexpr int kRounds = 20000;
    const ztk::auto_ptr<RegisterEntry> row = rowWith({{L"ObjectType", L"Register"}, {L"BitSize", L"32"}});
    std::atomic<bool> torn{false};
    std::thread worker([&] {
        for (int i = 0; i < kRounds; ++i) {
            // The values run from 0x10000 to 0x14E1F, so each has five hexadecimal digits and its
            // text is exactly seven characters long.
            row->changeValue(_variant_t(static_cast<unsigned long>(0x10000 + i)));
            row->valueChanged(i % 2 == 0);
        }
    });
    const KavrelCtrls::Register& reg = *row->getRegister();
    for (int i = 0; i < kRounds; ++i) {
        // Toggles a flag while the worker sets others on the same row; an update that was not
        // atomic could wipe out the worker's flags.
        row->valueCancelled(true);
        const std::string shown = valueOf(*row);
        if (shown != "<none>" && (shown.size() != 7 || shown.compare(0, 3, "0x1") != 0))
            torn = true;
        KavrelCtrls::Register::PropertyPairs pairs;
        // Walks all properties while "Value" is being replaced, so the listing too has to cope
        // with a concurrent store.
        reg.getAllProperties(pairs);
        // Edits another property of the same register; neither side's write may lose the other's,
        // as the final checks on both show.
        row->getRegister()->setDynamicProperty("SavedValue", static_cast<unsigned long>(i));
        row->valueCancelled(false);
    }
    // The checks below expect the worker's last round, so they have to wait for its end.
    worker.join();
    EXPECT_FALSE(torn);
    // The last round is i = 19999, which is 0x4E1F, and 0x10000 added to it gives 0x14E1F.
    EXPECT_EQ(valueOf(*row), "0x14E1F");
    EXPECT_EQ(row->getRegister()->getDynamicProperty("SavedValue", 0ul), static_cast<unsigned long>(kRounds - 1));
    EXPECT_TRUE(row->valueInitialized());
    EXPECT_FALSE(row->valueCancelled());
    // The worker's last round is odd, so its final call cleared the flag.
    EXPECT_FALSE(row->valueChanged());
}
