// Registers over in-memory database objects: bounds, property access and the value texts.
#include "ModelTestSupport.h"

#include "model/ERegister.h"

#include <kcl/Exception.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

using KavrelCtrls::Register;
using ctltest::registerWith;

namespace {

struct BoundsCase {
    const char* what;
    ctltest::Properties properties;
    unsigned long min;
    unsigned long max;
    bool bitfield;
};

TEST(Register, BoundsFromTheDatabaseProperties)
{
    const BoundsCase cases[] = {
        {"MinValue 5, BitSize 3", {{L"ObjectType", L"Register"}, {L"MinValue", L"5"}, {L"BitSize", L"3"}}, 5, 7, false},
        {"BitSize 8 is 0xFF", {{L"ObjectType", L"Register"}, {L"BitSize", L"8"}}, 0, 0xFF, false},
        {"BitSize 32", {{L"ObjectType", L"Register"}, {L"BitSize", L"32"}}, 0, 0xFFFFFFFF, false},
        {"BitSize 40 is capped", {{L"ObjectType", L"Register"}, {L"BitSize", L"40"}}, 0, 0xFFFFFFFF, false},
        {"BitSize 0 is raised to the minimum", {{L"ObjectType", L"Register"}, {L"MinValue", L"3"}, {L"BitSize", L"0"}}, 3, 3, false},
        {"MaxValue below MinValue", {{L"ObjectType", L"Register"}, {L"MinValue", L"0x10"}, {L"MaxValue", L"4"}}, 16, 16, false},
        {"MaxValue wins over BitSize", {{L"ObjectType", L"Register"}, {L"MaxValue", L"100"}, {L"BitSize", L"4"}}, 0, 100, false},
        {"MinValue no number", {{L"ObjectType", L"Register"}, {L"MinValue", L"five"}, {L"BitSize", L"2"}}, 0, 3, false},
        {"bit field 4..7", {{L"ObjectType", L"Bitfield"}, {L"StartBit", L"4"}, {L"EndBit", L"7"}}, 0, 0xF, true},
        {"bit field 7..4 is one bit", {{L"ObjectType", L"Bitfield"}, {L"StartBit", L"7"}, {L"EndBit", L"4"}}, 0, 1, true},
        {"bit field 0..31", {{L"ObjectType", L"Bitfield"}, {L"StartBit", L"0"}, {L"EndBit", L"31"}}, 0, 0xFFFFFFFF, true},
        {"bit field ignores MinValue",
         {{L"ObjectType", L"Bitfield"}, {L"StartBit", L"0"}, {L"EndBit", L"1"}, {L"MinValue", L"9"}}, 0, 3, true},
        {"no ObjectType", {{L"MinValue", L"5"}, {L"BitSize", L"3"}}, 0, 0, false},
        {"another kind", {{L"ObjectType", L"RegisterBlock"}, {L"BitSize", L"3"}}, 0, 0, false},
    };
    for (const BoundsCase& c : cases) {
        const ztk::auto_ptr<Register> reg = registerWith(c.properties);
        EXPECT_EQ(reg->getMinValue(), c.min) << c.what;
        EXPECT_EQ(reg->getMaxValue(), c.max) << c.what;
        EXPECT_EQ(reg->isBitfield(), c.bitfield) << c.what;
        EXPECT_EQ(reg->isRegister(), !c.bitfield) << c.what;
        EXPECT_EQ(reg->getEntryType(), KavrelCtrls::registerKind) << c.what;
    }

    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}, {L"MinValue", L"5"}, {L"BitSize", L"3"}});
    EXPECT_FALSE(reg->valueWithinBoundaries(4));
    EXPECT_TRUE(reg->valueWithinBoundaries(5));
    EXPECT_TRUE(reg->valueWithinBoundaries(7));
    EXPECT_FALSE(reg->valueWithinBoundaries(8));

    // A copy recomputes them from the copied properties and shares the database object.
    const Register copy(*reg);
    EXPECT_EQ(copy.getMinValue(), 5u);
    EXPECT_EQ(copy.getMaxValue(), 7u);
    EXPECT_FALSE(copy.getDBObject().empty());
}

TEST(Register, WithoutReadableDatabasePropertiesItHasNone)
{
    const Register reg{IKV_DatabaseObjectPtr(), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    EXPECT_TRUE(reg.getAllDatabaseProperties().empty());
    EXPECT_TRUE(reg.getDBObject().empty());
    EXPECT_TRUE(reg.getAccessor().empty());
    EXPECT_EQ(reg.getMaxValue(), 0u);
}

TEST(Register, HexadecimalValueTexts)
{
    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}});
    reg->setValueInt("Value", 31);
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "0x1F");
    EXPECT_EQ(reg->getValueString("Value", false), "31");
    EXPECT_EQ(reg->getValueString("value", true), "0x1F");
    EXPECT_EQ(reg->getValueInt("VALUE"), 31u);
    const _variant_t variant = reg->getValueVariant("Value");
    EXPECT_EQ(V_VT(&variant), VT_UI4);
    EXPECT_EQ(V_UI4(&variant), 31u);

    // Texts are checked and kept as they are.
    reg->setValueString("Value", "12");
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "12");
    EXPECT_THROW(reg->setValueString("Value", "12a"), kcl::EConversion);
    EXPECT_THROW(reg->setValueString("Value", ""), kcl::EConversion);
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "12");
    EXPECT_NO_THROW(reg->setValueString("", "12a"));
    EXPECT_FALSE(reg->hasDynamicProperty(""));

    // The unsigned property form writes hexadecimal, the text form refuses an empty name.
    EXPECT_TRUE(reg->setDynamicProperty("SavedValue", 255ul));
    EXPECT_EQ(reg->getDynamicProperty("SavedValue", ztk::string()), "0xFF");
    EXPECT_EQ(reg->getDynamicProperty("SavedValue", 0ul), 255u);
    EXPECT_FALSE(reg->setDynamicProperty("", ztk::string("x")));

    // VARIANTs: numbers of any type, and texts that are numbers.
    reg->setValueVariant("Value", _variant_t(16L));
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "0x10");
    reg->setValueVariant("Value", _variant_t(L"32"));
    EXPECT_EQ(reg->getValueInt("Value"), 32u);
    try {
        reg->setValueVariant("Value", _variant_t(L"twelve"));
        ADD_FAILURE() << "no ERegister";
    } catch (const KavrelCtrls::ERegister& error) {
        EXPECT_STREQ(error.what(), "Invalid value.Cannot convert variant value.");
        EXPECT_EQ(error.code(), 2);
    }
    EXPECT_EQ(reg->getValueInt("Value"), 32u);
}

TEST(Register, ValueReadsAndComparisons)
{
    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}});
    EXPECT_FALSE(reg->hasValidValue("Value"));
    EXPECT_THROW(reg->getValueInt("Value"), kcl::EConversion);
    EXPECT_THROW(reg->getValueString("Value", true), kcl::EConversion);
    EXPECT_THROW(reg->compareValue("Value", 1ul), kcl::EConversion);

    reg->setValueString("Value", "32");
    EXPECT_TRUE(reg->hasValidValue("Value"));
    EXPECT_EQ(reg->compareValue("Value", ztk::string("0x20")), 0);
    EXPECT_EQ(reg->compareValue("Value", ztk::string("33")), -1);
    EXPECT_EQ(reg->compareValue("Value", 31ul), 1);
    EXPECT_EQ(reg->compareValue("Value", _variant_t(32L)), 0);
    EXPECT_THROW(reg->compareValue("Value", ztk::string("x")), kcl::EConversion);
    try {
        reg->compareValue("Value", _variant_t(L"x"));
        ADD_FAILURE() << "no exception";
    } catch (const kcl::Exception& error) {
        EXPECT_EQ(error.code(), E_INVALIDARG);
        EXPECT_STREQ(error.what(), "Invalid parameter.");
    }
    // Unsigned: all ones is above one.
    reg->setValueInt("Value", 0xFFFFFFFF);
    EXPECT_EQ(reg->compareValue("Value", ztk::string("1")), 1);
}

TEST(Register, DynamicValuesWinOverDatabaseValues)
{
    const ztk::auto_ptr<Register> reg = registerWith(
        {{L"ObjectType", L"Register"}, {L"Name", L"CTRL"}, {L"Address", L"0x1234"}, {L"Width", L"12.5"}});
    EXPECT_TRUE(reg->hasDatabaseProperty("name"));
    EXPECT_FALSE(reg->hasDynamicProperty("Name"));
    EXPECT_EQ(reg->getDatabaseProperty("Missing", ztk::string("none")), "none");
    EXPECT_EQ(reg->getDatabaseProperty("Name", 7ul), 7u);
    EXPECT_EQ(reg->getAllValueString("Name"), "CTRL");
    EXPECT_EQ(reg->getAllValueInt("Address"), 0x1234u);
    EXPECT_EQ(reg->getAllValueInt("Width"), 12u);
    EXPECT_THROW(reg->getAllValueInt("Missing"), kcl::EConversion);

    // Names match without regard to case.
    EXPECT_TRUE(reg->setDynamicProperty("name", ztk::string("Renamed")));
    EXPECT_EQ(reg->getAllValueString("Name"), "Renamed");
    reg->setDynamicProperty("Address", ztk::string("12.5"));
    EXPECT_THROW(reg->getAllValueInt("Address"), kcl::EConversion);

    Register::Texts values;
    reg->getPropertyValues({"Name", "Lacking", "Address"}, values);
    EXPECT_EQ(values, (Register::Texts{"Renamed", "12.5"}));

    // Dynamic pairs, then the database pairs whose exact name is not dynamic.
    Register::PropertyPairs pairs;
    reg->getAllProperties(pairs);
    const Register::PropertyPairs expected{{"name", "Renamed"},   {"Address", "12.5"},     {"Name", "CTRL"},
                                           {"Width", "12.5"},     {"ObjectType", "Register"}};
    EXPECT_EQ(pairs, expected);

    // Into a map: what it held stays, then dynamic values win.
    Register::PropertyMap map{{L"Width", L"caller"}};
    reg->getAllProperties(map);
    EXPECT_EQ(std::wstring(map.at(L"Width")), L"caller");
    EXPECT_EQ(std::wstring(map.at(L"NAME")), L"Renamed");
    EXPECT_EQ(std::wstring(map.at(L"Address")), L"12.5");
    EXPECT_EQ(map.size(), 4u);

    reg->getAllDynamicProperties(pairs);
    EXPECT_EQ(pairs, (Register::PropertyPairs{{"name", "Renamed"}, {"Address", "12.5"}}));
}

// Bounds from database texts that a chip database may hold, mutated from valid ones with a fixed
// seed: a register never ends with its maximum below its minimum, and nothing throws.
TEST(Register, BoundsFromMutatedDatabaseTextsStayConsistent)
{
    const wchar_t* const seeds[] = {L"5", L"0x10", L"32", L"12.5", L"4294967295", L"0"};
    const wchar_t alphabet[] = L"0123456789xXaFf.- +";
    unsigned state = 7;
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    const auto mutated = [&] {
        std::wstring text = seeds[next(std::size(seeds))];
        for (unsigned edits = next(4); edits > 0; --edits) {
            const size_t at = next(static_cast<unsigned>(text.size() + 1));
            const wchar_t character = alphabet[next(static_cast<unsigned>(std::size(alphabet) - 1))];
            if (next(2) == 0 || text.empty() || at == text.size())
                text.insert(text.begin() + at, character);
            else
                text[at] = character;
        }
        return text;
    };
    for (int i = 0; i < 300; ++i) {
        const std::wstring min = mutated(), max = mutated(), size = mutated(), start = mutated(), end = mutated();
        const bool withMax = next(2) == 0;
        const auto object = ctltest::mutableObject({{L"ObjectType", L"Register"}, {L"MinValue", min.c_str()},
                                                    {L"BitSize", size.c_str()}});
        if (withMax)
            object->SetProperty(_bstr_t(L"MaxValue"), _bstr_t(max.c_str()));
        const Register reg{IKV_DatabaseObjectPtr(object), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
        EXPECT_LE(reg.getMinValue(), reg.getMaxValue());

        const Register field(ctltest::objectWith({{L"ObjectType", L"Bitfield"}, {L"StartBit", start.c_str()},
                                                  {L"EndBit", end.c_str()}}),
                             IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr());
        EXPECT_EQ(field.getMinValue(), 0u);
        EXPECT_NE(field.getMaxValue(), 0u);
    }
}

} // namespace
