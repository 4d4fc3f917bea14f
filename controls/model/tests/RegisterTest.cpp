// Registers over in-memory database objects: bounds, property access and the value texts.
#include "FreeThreadedObject.h"
#include "ModelTestSupport.h"

#include "model/ERegister.h"

#include <kcl/Exception.h>
#include <kcl/PropertyHelper.h>
#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

using KavrelCtrls::Register;
using ctltest::registerWith;

namespace {

using ArrayHolderForTest = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

// One row of the bounds table: the properties a register is built from and the answers it must
// give. The text in what goes into the failure message, since all rows share the same expectations
// and a line number alone would not tell them apart.
struct BoundsCase {
    const char* what;
    ctltest::Properties properties;
    unsigned long min;
    unsigned long max;
    bool bitfield;
};

TEST(Register, BoundsFromTheDatabaseProperties)
{
    // Without MaxValue the maximum comes from the width alone: BitSize 3 gives 2^3 - 1 = 7, not
    // MinValue + 7. It is then lifted to the minimum when it falls below it, so BitSize 0 with
    // MinValue 3 gives 3..3 and MaxValue 4 with MinValue 0x10 gives 16..16. A bit field counts its
    // own bits from zero, whatever its place in the register: 4..7 is four bits, so 0..0xF. An end
    // below the start counts as one bit, so 7..4 gives 0..1.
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
        // The two answers exclude each other, and isRegister is also the answer for a row without
        // ObjectType or of another kind: those stay registers, with the empty bounds 0..0.
        EXPECT_EQ(reg->isRegister(), !c.bitfield) << c.what;
        // The entry type does not tell bit fields apart; they report registerKind as well, so
        // isBitfield is what to ask.
        EXPECT_EQ(reg->getEntryType(), KavrelCtrls::registerKind) << c.what;
    }

    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}, {L"MinValue", L"5"}, {L"BitSize", L"3"}});
    // Both ends belong to the range: of 5..7 the values 5 and 7 are accepted, 4 and 8 are the
    // nearest ones refused.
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
    // Braces are needed here: with parentheses the three empty temporaries would be read as
    // parameters and the line would declare a function.
    const Register reg{IKV_DatabaseObjectPtr(), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    EXPECT_TRUE(reg.getAllDatabaseProperties().empty());
    EXPECT_TRUE(reg.getDBObject().empty());
    EXPECT_TRUE(reg.getAccessor().empty());
    // With no object to read, the maximum is zero, as for a register whose ObjectType is not
    // there.
    EXPECT_EQ(reg.getMaxValue(), 0u);
}

TEST(Register, HexadecimalValueTexts)
{
    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}});
    // Values are stored as text. A number is written in hexadecimal with upper-case digits, so 31
    // becomes "0x1F"; the flag of getValueString then picks decimal (false) or hexadecimal (true)
    // for the answer, whatever the stored form.
    reg->setValueInt("Value", 31);
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "0x1F");
    EXPECT_EQ(reg->getValueString("Value", false), "31");
    EXPECT_EQ(reg->getValueString("value", true), "0x1F");
    EXPECT_EQ(reg->getValueInt("VALUE"), 31u);
    const _variant_t variant = reg->getValueVariant("Value");
    // The variant carries an unsigned 32-bit number and not the stored text.
    EXPECT_EQ(V_VT(&variant), VT_UI4);
    EXPECT_EQ(V_UI4(&variant), 31u);

    // Texts are checked and kept as they are.
    reg->setValueString("Value", "12");
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "12");
    // The text is checked before it is stored: a trailing letter or an empty text throws, and the
    // "12" set before is still there afterwards.
    EXPECT_THROW(reg->setValueString("Value", "12a"), kcl::EConversion);
    EXPECT_THROW(reg->setValueString("Value", ""), kcl::EConversion);
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "12");
    // An empty name is dropped without a throw, even though "12a" would be refused under a real
    // name, and no property comes into being under it.
    EXPECT_NO_THROW(reg->setValueString("", "12a"));
    EXPECT_FALSE(reg->hasDynamicProperty(""));

    // The unsigned property form writes hexadecimal, the text form refuses an empty name.
    EXPECT_TRUE(reg->setDynamicProperty("SavedValue", 255ul));
    EXPECT_EQ(reg->getDynamicProperty("SavedValue", ztk::string()), "0xFF");
    // The type of the default picks the form of the answer: a string default returned the stored
    // text above, an unsigned one parses it, "0xFF" to 255.
    EXPECT_EQ(reg->getDynamicProperty("SavedValue", 0ul), 255u);
    EXPECT_FALSE(reg->setDynamicProperty("", ztk::string("x")));

    // VARIANTs: numbers of any type, and texts that are numbers.
    reg->setValueVariant("Value", _variant_t(16L));
    EXPECT_EQ(reg->getDynamicProperty("Value", ztk::string()), "0x10");
    reg->setValueVariant("Value", _variant_t(L"32"));
    EXPECT_EQ(reg->getValueInt("Value"), 32u);
    // Caught by hand because EXPECT_THROW checks just the type, while callers can also see the
    // message and the code. The message is two sentences joined without a space.
    try {
        reg->setValueVariant("Value", _variant_t(L"twelve"));
        ADD_FAILURE() << "no ERegister";
    } catch (const KavrelCtrls::ERegister& error) {
        EXPECT_STREQ(error.what(), "Invalid value.Cannot convert variant value.");
        EXPECT_EQ(error.code(), 2);
    }
    // The refused variant left the 32 of the last successful call in place.
    EXPECT_EQ(reg->getValueInt("Value"), 32u);
}

TEST(Register, ValueReadsAndComparisons)
{
    const ztk::auto_ptr<Register> reg = registerWith({{L"ObjectType", L"Register"}});
    // A register starts without a "Value". Reading or comparing it throws rather than giving 0, so
    // callers that are unsure have to ask hasValidValue first.
    EXPECT_FALSE(reg->hasValidValue("Value"));
    EXPECT_THROW(reg->getValueInt("Value"), kcl::EConversion);
    EXPECT_THROW(reg->getValueString("Value", true), kcl::EConversion);
    EXPECT_THROW(reg->compareValue("Value", 1ul), kcl::EConversion);

    reg->setValueString("Value", "32");
    EXPECT_TRUE(reg->hasValidValue("Value"));
    // Both sides are compared as numbers, so the stored "32" equals "0x20". The sign describes the
    // stored value against the argument: 32 against 33 is -1, 32 against 31 is 1.
    EXPECT_EQ(reg->compareValue("Value", ztk::string("0x20")), 0);
    EXPECT_EQ(reg->compareValue("Value", ztk::string("33")), -1);
    EXPECT_EQ(reg->compareValue("Value", 31ul), 1);
    EXPECT_EQ(reg->compareValue("Value", _variant_t(32L)), 0);
    EXPECT_THROW(reg->compareValue("Value", ztk::string("x")), kcl::EConversion);
    // An argument that is no number fails differently by overload: the text form throws
    // EConversion, the variant form a kcl::Exception with the code E_INVALIDARG. A handler for the
    // one is not enough for the other.
    try {
        reg->compareValue("Value", _variant_t(L"x"));
        ADD_FAILURE() << "no exception";
    } catch (const kcl::Exception& error) {
        EXPECT_EQ(error.code(), E_INVALIDARG);
        EXPECT_STREQ(error.what(), "Invalid parameter.");
    }
    // Unsigned: all ones is above one.
    reg->setValueInt("Value", 0xFFFFFFFF);
    // Taken as a signed 32-bit number, 0xFFFFFFFF would be -1 and the answer would turn to -1.
    EXPECT_EQ(reg->compareValue("Value", ztk::string("1")), 1);
}

TEST(Register, DynamicValuesWinOverDatabaseValues)
{
    // No dynamic property is set at first, so the reads below fall through to these four until the
    // test puts dynamic values over two of them.
    const ztk::auto_ptr<Register> reg = registerWith(
        {{L"ObjectType", L"Register"}, {L"Name", L"CTRL"}, {L"Address", L"0x1234"}, {L"Width", L"12.5"}});
    EXPECT_TRUE(reg->hasDatabaseProperty("name"));
    EXPECT_FALSE(reg->hasDynamicProperty("Name"));
    EXPECT_EQ(reg->getDatabaseProperty("Missing", ztk::string("none")), "none");
    // "CTRL" is no number, so the unsigned form hands back the default 7 instead of throwing. The
    // same default would come back for a missing name, so the caller cannot tell the two apart.
    EXPECT_EQ(reg->getDatabaseProperty("Name", 7ul), 7u);
    EXPECT_EQ(reg->getAllValueString("Name"), "CTRL");
    EXPECT_EQ(reg->getAllValueInt("Address"), 0x1234u);
    // A database text may have a fraction, which is cut off: "12.5" reads as 12.
    EXPECT_EQ(reg->getAllValueInt("Width"), 12u);
    // Unlike getDatabaseProperty, this read has no default to fall back on, so a name found in
    // neither place throws.
    EXPECT_THROW(reg->getAllValueInt("Missing"), kcl::EConversion);

    // Names match without regard to case.
    EXPECT_TRUE(reg->setDynamicProperty("name", ztk::string("Renamed")));
    EXPECT_EQ(reg->getAllValueString("Name"), "Renamed");
    reg->setDynamicProperty("Address", ztk::string("12.5"));
    // The same "12.5" that passes as a database value is refused as a dynamic one. The register
    // does not fall back to the readable database value 0x1234 either, because the dynamic value
    // hides it.
    EXPECT_THROW(reg->getAllValueInt("Address"), kcl::EConversion);

    Register::Texts values;
    // A name without a value leaves no gap: three names give two values, so positions in the
    // result do not line up with positions in the request.
    reg->getPropertyValues({"Name", "Lacking", "Address"}, values);
    EXPECT_EQ(values, (Register::Texts{"Renamed", "12.5"}));

    // Dynamic pairs, then the database pairs whose exact name is not dynamic.
    Register::PropertyPairs pairs;
    reg->getAllProperties(pairs);
    // This list compares spelling exactly, unlike the lookups. "Address" is spelt alike on both
    // sides and appears once, with the dynamic value; the dynamic "name" does not hide the
    // database "Name", so both appear. The database pairs come in the bag's order, shorter names
    // first: Name, Width, ObjectType.
    const Register::PropertyPairs expected{{"name", "Renamed"},   {"Address", "12.5"},     {"Name", "CTRL"},
                                           {"Width", "12.5"},     {"ObjectType", "Register"}};
    EXPECT_EQ(pairs, expected);

    // Into a map: what it held stays, then dynamic values win.
    Register::PropertyMap map{{L"Width", L"caller"}};
    reg->getAllProperties(map);
    EXPECT_EQ(std::wstring(map.at(L"Width")), L"caller");
    EXPECT_EQ(std::wstring(map.at(L"NAME")), L"Renamed");
    EXPECT_EQ(std::wstring(map.at(L"Address")), L"12.5");
    // Width, Address, ObjectType and a single name entry: the map compares keys without case, so
    // here "name" and "Name" fall together, where the list of pairs kept both.
    EXPECT_EQ(map.size(), 4u);

    // The vector still holds the five pairs from before; exactly two are expected, so the call
    // replaces the content rather than appending to it.
    reg->getAllDynamicProperties(pairs);
    EXPECT_EQ(pairs, (Register::PropertyPairs{{"name", "Renamed"}, {"Address", "12.5"}}));
}

// A database object whose GetProperties answers with a copy of the given elements.
class ArrayObject : public kvtest::FreeThreadedObject<IKV_DatabaseObject> {
public:
    // The false makes the smart pointer take over the new object's reference instead of adding one
    // of its own.
    static IKV_DatabaseObjectPtr make(std::vector<_variant_t> elements)
    {
        return IKV_DatabaseObjectPtr(new ArrayObject(std::move(elements)), false);
    }
    // The caller owns the returned array and has to destroy it. SafeArrayPutElement copies the
    // variant together with its string, so the array and the vector can be freed independently of
    // each other.
    static SAFEARRAY* arrayOf(const std::vector<_variant_t>& elements)
    {
        SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(elements.size()));
        for (long i = 0; i < static_cast<long>(elements.size()); ++i)
            SafeArrayPutElement(array, &i, const_cast<_variant_t*>(&elements[static_cast<size_t>(i)]));
        return array;
    }

    // The single-property calls refuse on purpose: what a register knows about such an object can
    // have come from GetProperties alone.
    STDMETHODIMP get_Uid(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetProperty(BSTR, BSTR*) override { return E_NOTIMPL; }
    // Each call builds a new array, which passes to the caller as COM out parameters do;
    // m_elements stays unchanged for the next call.
    STDMETHODIMP GetProperties(SAFEARRAY** pairs) override
    {
        *pairs = arrayOf(m_elements);
        return S_OK;
    }
    STDMETHODIMP HasProperty(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReference(BSTR, BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferencedObject(BSTR, IKV_DatabaseObject**) override { return E_NOTIMPL; }
    STDMETHODIMP GetReferences(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP HasReference(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollection(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionObjects(BSTR, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP GetCollectionNames(SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP HasCollection(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    STDMETHODIMP GetConnectorFeatures(BSTR, BSTR, SAFEARRAY**) override { return E_NOTIMPL; }

private:
    // Private, so that make is the way to get one and the object lives by its reference count, not
    // on the stack or as a member.
    explicit ArrayObject(std::vector<_variant_t> elements) : m_elements(std::move(elements)) {}
    virtual ~ArrayObject() = default;

    std::vector<_variant_t> m_elements;
};

// The length is passed along so that a null character inside the text survives; built from a plain
// pointer, L"AB\0C" would end after "AB". The false hands the fresh BSTR to the wrapper, which
// frees it once the variant has its copy.
_variant_t text(const std::wstring& value)
{
    return _variant_t(_bstr_t(SysAllocStringLen(value.data(), static_cast<UINT>(value.size())), false));
}

// A string variant whose pointer is null, which COM treats as an empty string. It differs from
// text(L""), which has an allocated string of length zero.
_variant_t nullText()
{
    _variant_t made;
    V_VT(&made) = VT_BSTR;
    V_BSTR(&made) = nullptr;
    return made;
}

// Gives the text a register is expected to return: converted to the ANSI code page and ended at
// the first null character, so L"AB\0C" becomes "AB". Null and empty strings both give an empty
// text, and the null pointer never reaches the string constructor.
ztk::string ansi(const _bstr_t& text)
{
    const char* converted = text.length() ? static_cast<const char*>(text) : nullptr;
    return converted ? ztk::string(converted) : ztk::string();
}

// A register answers about its database properties as the property bag that reads the same
// answer: names without regard to case, the first spelling with the last value of a name given
// twice, no attribute prefix, the bag's order, and texts through the ANSI code page.
TEST(Register, DatabasePropertiesAnswerAsThePropertyBag)
{
    struct Case {
        const char* what;
        std::vector<_variant_t> elements;
    };
    // Names and values alternate in elements. The checks after the loop pick rows by index (1, 2,
    // 3, 5 and 6), so a new row belongs at the end.
    const Case cases[] = {
        {"common names", {text(L"ObjectType"), text(L"Register"), text(L"Name"), text(L"CTRL"), text(L"Address"),
                          text(L"0x10"), text(L"BitSize"), text(L"4")}},
        {"a name twice, in other cases", {text(L"Name"), text(L"first"), text(L"Width"), text(L"1"), text(L"NAME"),
                                          text(L"second"), text(L"width"), text(L"2")}},
        {"common names in lower case", {text(L"objecttype"), text(L"Register"), text(L"bitsize"), text(L"3"),
                                        text(L"minvalue"), text(L"2"), text(L"ObjectType"), text(L"Bitfield")}},
        {"attribute prefixes", {text(L"[private,nonpersist]Address"), text(L"0x20"), text(L"[x]Unusual"), text(L"u"),
                                text(L"[]"), text(L"bare"), text(L"[open"), text(L"o"), text(L"[shut]"), text(L"s")}},
        {"order: shorter first, then without case", {text(L"Zeta"), text(L"1"), text(L"alpha"), text(L"2"),
                                                     text(L"Beta"), text(L"3"), text(L"UID"), text(L"u"), text(L""),
                                                     text(L"empty name")}},
        {"nulls, an inner null and letters outside ASCII",
         {nullText(), text(L"null name"), text(L"Description"), nullText(), text(L"Name"), text(std::wstring(L"AB\0C", 4)),
          text(L"Gr\u00FCn"), text(L"Stra\u00DFe \u20AC \u4E2D")}},
        {"values that are numbers, not texts", {text(L"ObjectType"), text(L"Register"), text(L"MinValue"), _variant_t(5L),
                                                text(L"BitSize"), _variant_t(3L), text(L"Width"), _variant_t(12.5)}},
    };
    // Each name is asked of every row, so most probes also test absence somewhere. Among them are
    // other spellings of the same name, a name with its prefix still on, the empty name and two
    // names that no row has.
    const char* const probes[] = {"ObjectType", "objecttype", "OBJECTTYPE", "Name", "name", "NAME", "Address",
                                  "BitSize", "MinValue", "Width", "WIDTH", "Unusual", "[x]Unusual", "Zeta", "zeta",
                                  "alpha", "Beta", "UID", "uid", "", "Description", "Gr\xFCn", "Missing", "Value"};
    for (const Case& c : cases) {
        // The bag and the register read separate arrays made from the same elements. The bag gets
        // just the pointer; the holder keeps the array alive for the iteration and destroys it at
        // the end.
        const ArrayHolderForTest array(ArrayObject::arrayOf(c.elements));
        const kcl::PropertyHelper bag(array.get());
        const Register reg{ArrayObject::make(c.elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};

        Register::PropertyPairs expected;
        // The bag's own iteration order goes into expected, so the comparison of the vectors
        // checks the order as well as the content.
        for (const auto& [name, value] : bag.values())
            expected.emplace_back(ansi(name), ansi(value));
        Register::PropertyPairs pairs;
        reg.getAllDatabaseProperties(pairs);
        EXPECT_EQ(pairs, expected) << c.what;

        const Register::PropertyMap map = reg.getAllDatabaseProperties();
        // This has to stop the test: the loop below advances both iterators but checks only one
        // for its end, and a shorter bag would be read past it.
        ASSERT_EQ(map.size(), bag.values().size()) << c.what;
        for (auto mine = map.begin(), theirs = bag.values().begin(); mine != map.end(); ++mine, ++theirs) {
            // Built with explicit lengths so that characters behind an inner null are compared
            // too; the pointer alone would stop there.
            EXPECT_EQ(std::wstring(mine->first, mine->first.length()), std::wstring(theirs->first, theirs->first.length()))
                << c.what;
            EXPECT_EQ(ansi(mine->second), ansi(theirs->second)) << c.what;
        }

        for (const char* probe : probes) {
            const _bstr_t key(probe);
            const bool present = bag.hasProperty(key);
            EXPECT_EQ(reg.hasDatabaseProperty(probe), present) << c.what << ": " << probe;
            // The bag is asked for a value only when it has the name. A property with a null value
            // is present and gives an empty text, while an absent one gives the default "none",
            // and the two must stay distinct.
            EXPECT_EQ(reg.getDatabaseProperty(probe, ztk::string("none")), present ? ansi(bag.getProperty(key)) : "none")
                << c.what << ": " << probe;
        }
    }

    // The same answers, spelt out.
    const Register twice{ArrayObject::make(cases[1].elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    Register::PropertyPairs pairs;
    twice.getAllDatabaseProperties(pairs);
    EXPECT_EQ(pairs, (Register::PropertyPairs{{"Name", "second"}, {"Width", "2"}}));
    const Register lower{ArrayObject::make(cases[2].elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    // The row gives "objecttype" as Register and later "ObjectType" as Bitfield. They are one name
    // and the last value counts, so the result is a bit field.
    EXPECT_TRUE(lower.isBitfield());
    const Register numbers{ArrayObject::make(cases[6].elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    // The numeric variants 5 and 3 work like the texts "5" and "3": minimum 5, maximum 2^3 - 1 =
    // 7.
    EXPECT_EQ(numbers.getMinValue(), 5u);
    EXPECT_EQ(numbers.getMaxValue(), 7u);
    const Register prefixed{ArrayObject::make(cases[3].elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    // "[private,nonpersist]Address" is found as "Address": the bracketed part is removed before
    // the name is stored.
    EXPECT_EQ(prefixed.getAllValueInt("Address"), 0x20u);
    const Register inner{ArrayObject::make(cases[5].elements), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
    EXPECT_EQ(inner.getDatabaseProperty("Name", ztk::string()), "AB");
    // A null name counts as the empty name, so the value filed under it can be read with "".
    // Dynamic properties, in contrast, refuse an empty name.
    EXPECT_EQ(inner.getDatabaseProperty("", ztk::string("none")), "null name");
    EXPECT_TRUE(inner.hasDatabaseProperty("Description"));
}

// Registers given one shared property hold it as their own: changing one leaves the others.
TEST(Register, ASharedPropertyIsEachRegistersOwn)
{
    const ztk::auto_ptr<Register> first = registerWith({{L"ObjectType", L"Register"}});
    const ztk::auto_ptr<Register> second = registerWith({{L"ObjectType", L"Register"}});
    // One object is handed to both registers below. The \xFC lies outside ASCII and has to come
    // back as the same byte.
    const Register::SharedProperty category("Category", "Block \xFC");
    EXPECT_TRUE(first->setDynamicProperty(category));
    EXPECT_TRUE(second->setDynamicProperty(category));
    EXPECT_TRUE(second->setDynamicProperty(Register::SharedProperty("Unusual", "u")));
    // The other spelling replaces the first register's "Category" instead of adding a second
    // entry, and the second register still reads the shared value.
    EXPECT_TRUE(first->setDynamicProperty("category", ztk::string("Renamed")));
    EXPECT_EQ(first->getAllValueString("Category"), "Renamed");
    EXPECT_EQ(second->getAllValueString("CATEGORY"), "Block \xFC");
    EXPECT_EQ(second->getDynamicProperty("unusual", ztk::string()), "u");
    // The shared form follows the same rule as the text form: an empty name is refused with false
    // and nothing is stored.
    EXPECT_FALSE(first->setDynamicProperty(Register::SharedProperty("", "x")));
    EXPECT_FALSE(first->hasDynamicProperty(""));
}

// Bounds from database texts that a chip database may hold, mutated from valid ones with a fixed
// seed: a register never ends with its maximum below its minimum, and nothing throws.
TEST(Register, BoundsFromMutatedDatabaseTextsStayConsistent)
{
    // Whole, hexadecimal and fractional numbers, the largest 32-bit value and zero; the edits
    // start from these so that many results are still close to a number.
    const wchar_t* const seeds[] = {L"5", L"0x10", L"32", L"12.5", L"4294967295", L"0"};
    const wchar_t alphabet[] = L"0123456789xXaFf.- +";
    unsigned state = 7;
    // A small linear congruential generator, so each run sees the same texts. Unsigned overflow
    // wraps by definition. The low eight bits are dropped because they repeat after short periods
    // in such a generator. The bound must not be zero, and any added call shifts all later draws.
    const auto next = [&state](unsigned bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % bound;
    };
    // Makes zero to three edits on a random seed text. Each edit puts one character of the
    // alphabet over an existing one or inserts it, so a text can grow but never gets shorter than
    // its seed.
    const auto mutated = [&] {
        std::wstring text = seeds[next(std::size(seeds))];
        for (unsigned edits = next(4); edits > 0; --edits) {
            const size_t at = next(static_cast<unsigned>(text.size() + 1));
            // The array also holds the terminating null of the literal; the -1 keeps it from being
            // drawn.
            const wchar_t character = alphabet[next(static_cast<unsigned>(std::size(alphabet) - 1))];
            // Position size() lies one past the last character, so nothing can be replaced there
            // and the character is appended. For "5" the position is 0 or 1, and 1 always appends.
            if (next(2) == 0 || text.empty() || at == text.size())
                text.insert(text.begin() + at, character);
            else
                text[at] = character;
        }
        return text;
    };
    for (int i = 0; i < 300; ++i) {
        const std::wstring min = mutated(), max = mutated(), size = mutated(), start = mutated(), end = mutated();
        // MaxValue is present in about half the rounds, because it wins over BitSize and would
        // otherwise keep the width from ever deciding the maximum.
        const bool withMax = next(2) == 0;
        const auto object = ctltest::mutableObject({{L"ObjectType", L"Register"}, {L"MinValue", min.c_str()},
                                                    {L"BitSize", size.c_str()}});
        if (withMax)
            object->SetProperty(_bstr_t(L"MaxValue"), _bstr_t(max.c_str()));
        const Register reg{IKV_DatabaseObjectPtr(object), IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr()};
        // Whatever could not be read as a number, the range must stay usable: the maximum may
        // equal the minimum but not lie below it.
        EXPECT_LE(reg.getMinValue(), reg.getMaxValue());

        const Register field(ctltest::objectWith({{L"ObjectType", L"Bitfield"}, {L"StartBit", start.c_str()},
                                                  {L"EndBit", end.c_str()}}),
                             IKV_RegisterAccessorPtr(), IKV_ElectronicComponentPtr());
        EXPECT_EQ(field.getMinValue(), 0u);
        // A bit field has at least one bit, so its maximum is at least 1 even when the mutated end
        // lies below the start or is unreadable.
        EXPECT_NE(field.getMaxValue(), 0u);
    }
}

} // namespace
