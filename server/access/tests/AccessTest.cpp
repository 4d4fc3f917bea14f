// The number-text parsers, the register accessor over a messenger byte for byte at the
// simulator's chip firmware, the register accessor over commands doing real one-register
// exchanges, and the register cache over a fixture chip database; in process.
#include "AccessErrors.h"
#include "NumberText.h"
#include "RegAccessorMsgrImp.h"
#include "RegisterAccessorImp.h"
#include "RegisterCacheImp.h"
#include "TestCommands.h"
#include "VodTestSupport.h"
#include "transactions/TransactionPointers.h"

#include <boost/lexical_cast.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <thread>

namespace {

using boardtest::Array;
using boardtest::Bytes;
using boardtest::Fault;
using boardtest::variantArray;

// Copies character by character and cuts each wide character down to a char, so only text within
// the char range survives; it serves only the messages printed when an expectation fails.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// ---- Number texts ----

TEST(NumberText, UnsignedTexts)
{
    // All three spellings mean 26: the hex prefix is taken in either case, as are the digits, and
    // 0x1A is 1 * 16 + 10.
    for (const wchar_t* text : {L"0x1A", L"0X1a", L"26"})
        EXPECT_EQ(CKavrel::parseUnsigned(text), 26u) << narrow(text);
    // A leading blank is accepted before a decimal number, while the list below refuses the same
    // blank in front of a hex prefix.
    EXPECT_EQ(CKavrel::parseUnsigned(L" 7"), 7u);
    // Each text breaks one rule: no digits, a prefix without digits, a trailing blank, a hex digit
    // without its prefix, 2^32 (one past the largest 32-bit value), and a blank before the prefix.
    for (const wchar_t* text : {L"", L"0x", L"12 ", L"1A", L"4294967296", L" 0x10"})
        EXPECT_THROW(CKavrel::parseUnsigned(text), boost::bad_lexical_cast) << narrow(text);
    // A null text has to raise the same exception as a malformed one, so that callers need a
    // single handler.
    EXPECT_THROW(CKavrel::parseUnsigned(nullptr), boost::bad_lexical_cast);
}

TEST(NumberText, NamesShorterFirstThenWithoutCase)
{
    // Length decides first, so "ab" sorts before "ABC" whatever the letters are; the letters,
    // taken without case, count only between texts of equal length.
    const CKavrel::BstrNoCaseLess less;
    const _bstr_t ab(L"ab"), abcUpper(L"ABC"), abc(L"abc"), abd(L"abd");
    EXPECT_TRUE(less(ab, abcUpper));
    EXPECT_FALSE(less(abcUpper, ab));
    // Neither spelling is less than the other, which makes "abc" and "ABC" one and the same key to
    // an ordered container that uses this comparison.
    EXPECT_FALSE(less(abc, abcUpper));
    EXPECT_FALSE(less(abcUpper, abc));
    EXPECT_TRUE(less(abcUpper, abd));
    // Null sorts before a real text but not before itself. A strict ordering must never put a
    // value before itself, or sorted containers misbehave.
    EXPECT_TRUE(less(nullptr, ab));
    EXPECT_FALSE(less(nullptr, nullptr));
}

// ---- The register accessor over a messenger ----

struct MessengerAccessor {
    // Puts the accessor on the board with the given properties and joins the fixture's
    // transaction, so that a test can pass `transaction` to the accessor straight away. The
    // expectations here are not fatal: a failed setup is reported and the test body still runs.
    MessengerAccessor(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {})
    {
        object = boardtest::make<CKavrel::RegAccessorMsgrImp>(feature);
        EXPECT_EQ(board.add(feature, L"acc", properties), S_OK) << narrow(boardtest::lastErrorText());
        accessor = feature;
        transaction = board.transaction();
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK);
    }
    std::vector<Bytes> requests() { return board.messenger->requests(); }
    std::wstring property(const wchar_t* name)
    {
        BSTR value = nullptr;
        if (FAILED(IKV_PropertiesPtr(feature)->GetProperty(_bstr_t(name), &value)))
            return L"<none>";
        // The _bstr_t attaches to the returned string instead of copying it, and frees it at the
        // end of the statement, after the wstring has taken its copy.
        return static_cast<const wchar_t*>(_bstr_t(value, false));
    }
    // Hands the result code back unchecked, so the same helper serves the tests that expect a
    // refusal.
    HRESULT read(const std::vector<IKV_DatabaseObjectPtr>& targets, std::vector<_variant_t>& values)
    {
        std::vector<_variant_t> list;
        // A _variant_t built from an IDispatch pointer takes a reference of its own, so the list
        // keeps the objects alive independently of `targets`.
        for (const auto& target : targets)
            list.emplace_back(static_cast<IDispatch*>(target));
        const Array registers(variantArray(list));
        SAFEARRAY* out = nullptr;
        const HRESULT hr = accessor->ReadRegisters(transaction, registers.get(), &out);
        // The values are taken out before `held` takes charge of the array, so they stay usable
        // once the array is gone.
        values = boardtest::valuesOf(out);
        Array held(out);
        return hr;
    }
    // Targets and values are paired by position. The variants keep the type the test gave them,
    // which matters to the tests of signed, unsigned and floating-point values.
    HRESULT write(const std::vector<IKV_DatabaseObjectPtr>& targets, const std::vector<_variant_t>& values)
    {
        std::vector<_variant_t> list;
        for (const auto& target : targets)
            list.emplace_back(static_cast<IDispatch*>(target));
        const Array registers(variantArray(list));
        const Array written(variantArray(values));
        return accessor->WriteRegisters(transaction, registers.get(), written.get());
    }

    // Declared first and therefore destroyed last: the interface pointers below are released while
    // the board still exists.
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr feature;
    CKavrel::RegAccessorMsgrImp* object = nullptr;
    IKV_RegisterAccessorPtr accessor;
    ATL::CComPtr<IKV_Transaction> transaction;
};

TEST(RegAccessorMsgr, ReadRequestsGrowTheAddressWidth)
{
    MessengerAccessor fixture;
    // The last argument is the width in bits: "8" appears in the request below as a count of one
    // byte, "16" as a count of two.
    const auto r12 = boardtest::databaseRegister(L"R12", L"0x12", L"8");
    const auto r1234 = boardtest::databaseRegister(L"R1234", L"0x1234", L"16");
    ASSERT_TRUE(r12 && r1234);
    fixture.board.messenger->firmware.setRegisters(0x12, {0x5A});
    fixture.board.messenger->firmware.setRegisters(0x1234, {0xAB, 0xCD});
    std::vector<_variant_t> values;
    ASSERT_EQ(fixture.read({r12, r1234}, values), S_OK) << narrow(boardtest::lastErrorText());
    // The layout is the command 0x46, the address width in bytes, then an address and a byte count
    // for each register. One width holds for the whole request, so the two-byte 0x1234 makes 0x12
    // go out as 00 12.
    EXPECT_EQ(fixture.requests().back(), (Bytes{0x46, 0x02, 0x00, 0x12, 0x01, 0x12, 0x34, 0x02}));
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(V_VT(&values[1]), VT_I4);
    EXPECT_EQ(static_cast<long>(values[0]), 0x5A);
    // Register bytes arrive most significant first: AB CD becomes 0xABCD.
    EXPECT_EQ(static_cast<long>(values[1]), 0xABCD);
    // The width that the list needed is visible in the accessor's property afterwards.
    EXPECT_EQ(fixture.property(L"MaxAddressByteNum"), L"2");

    // A width set beforehand is a minimum: although 0x12 fits in one byte, it goes out as 00 00
    // 12.
    MessengerAccessor wide({{L"MaxAddressByteNum", L"3"}});
    _variant_t value;
    ASSERT_EQ(wide.accessor->ReadRegister(wide.transaction, r12, &value), S_OK);
    EXPECT_EQ(wide.requests().back(), (Bytes{0x46, 0x03, 0x00, 0x00, 0x12, 0x01}));
}

TEST(RegAccessorMsgr, WritesAreAcknowledged)
{
    MessengerAccessor fixture;
    const auto r20 = boardtest::databaseRegister(L"R20", L"0x20", L"16");
    ASSERT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r20, _variant_t(0x1234L)), S_OK)
        << narrow(boardtest::lastErrorText());
    // A write has the command 0x47, the address width, the address, the byte count and then the
    // data, most significant byte first: 0x1234 goes out as 12 34.
    EXPECT_EQ(fixture.requests().back(), (Bytes{0x47, 0x01, 0x20, 0x02, 0x12, 0x34}));
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x20, 2), (Bytes{0x12, 0x34}));
    // A refusal and a malformed acknowledgement must stay distinguishable: the NAK gives
    // 0x80045649, a reply of the wrong length gives 0x80045648.
    fixture.board.messenger->inject(Fault::nak);
    EXPECT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r20, _variant_t(1L)), static_cast<HRESULT>(0x80045649));
    fixture.board.messenger->inject(Fault::wrongLength);
    EXPECT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r20, _variant_t(1L)), static_cast<HRESULT>(0x80045648));
    // Read replies with another first byte fail alike.
    fixture.board.messenger->inject(Fault::wrongFirst);
    _variant_t value;
    EXPECT_EQ(fixture.accessor->ReadRegister(fixture.transaction, r20, &value), static_cast<HRESULT>(0x80045648));
    EXPECT_EQ(boardtest::lastErrorText(), L"Unexpected Kavrel command reply");
}

TEST(RegAccessorMsgr, BitFieldsReadAndMergeTheirRegister)
{
    MessengerAccessor fixture;
    const auto r30 = boardtest::databaseRegister(L"R30", L"0x30", L"8");
    // Both bit numbers are inclusive and count from the least significant bit, so 4 to 7 is the
    // upper half of the byte and 0 to 3 the lower half.
    const auto high = boardtest::databaseBitfield(L"High", r30, 4, 7);
    const auto low = boardtest::databaseBitfield(L"Low", r30, 0, 3);
    fixture.board.messenger->firmware.setRegisters(0x30, {0xA5});
    _variant_t value;
    ASSERT_EQ(fixture.accessor->ReadRegister(fixture.transaction, high, &value), S_OK) << narrow(boardtest::lastErrorText());
    // 0xA5 is 1010 0101 in binary; bits 4 to 7 hold 1010, which is moved down to 0xA.
    EXPECT_EQ(static_cast<long>(value), 0xA);
    // Writing a field must keep the rest of its register: 0xA5 loses its upper half, gains 3 there
    // and becomes 0x35, with the 5 untouched.
    ASSERT_EQ(fixture.accessor->WriteRegister(fixture.transaction, high, _variant_t(3L)), S_OK);
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x30, 1), Bytes{0x35});
    // A value wider than its field stays inside the field.
    ASSERT_EQ(fixture.accessor->WriteRegister(fixture.transaction, high, _variant_t(0x1CL)), S_OK);
    // 0x1C is cut to its low four bits, 0xC. Unmasked, its bit 4 would land in bit 8, outside this
    // one-byte register.
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x30, 1), Bytes{0xC5});
    // Two fields of one register in one call both keep their change.
    ASSERT_EQ(fixture.write({high, low}, {_variant_t(0x1L), _variant_t(0x2L)}), S_OK);
    // The second merge has to start from the result of the first. Starting both from 0xC5 would
    // give 0x15 and then 0xC2, losing the change to the upper field; merging in turn gives 0x15
    // and then 0x12.
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x30, 1), Bytes{0x12});
}

TEST(RegAccessorMsgr, ListsKeepTheirOrderAndSplitAtTheLimits)
{
    MessengerAccessor fixture;
    std::vector<IKV_DatabaseObjectPtr> registers;
    for (int i = 0; i < 4; ++i) {
        const std::wstring name = L"R" + std::to_wstring(i);
        // The address text is decimal here ("64" to "67" for 0x40 to 0x43), unlike the hex texts
        // of the other tests.
        registers.push_back(boardtest::databaseRegister(name.c_str(), std::to_wstring(0x40 + i).c_str(), L"8"));
        fixture.board.messenger->firmware.setRegisters(0x40 + i, {static_cast<unsigned char>(0x10 + i)});
    }
    // The field covers the upper half of register 0x40, which holds 0x10, so its value is 1.
    const auto field = boardtest::databaseBitfield(L"F", registers[0], 4, 7);
    std::vector<_variant_t> values;
    // The messenger keeps its requests for the whole fixture; the count taken here lets the test
    // look at just those of the next call.
    const size_t before = fixture.requests().size();
    // The field in the middle cuts the list in three: the two registers before it share a request,
    // its own register is read separately although it was just read, and the last register follows
    // in a third request. The values must still come back in the caller's order.
    ASSERT_EQ(fixture.read({registers[0], registers[1], field, registers[2]}, values), S_OK);
    const std::vector<Bytes> all = fixture.requests();
    const std::vector<Bytes> sent(all.begin() + static_cast<long>(before), all.end());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], (Bytes{0x46, 1, 0x40, 1, 0x41, 1}));
    EXPECT_EQ(sent[1], (Bytes{0x46, 1, 0x40, 1}));
    EXPECT_EQ(sent[2], (Bytes{0x46, 1, 0x42, 1}));
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(static_cast<long>(values[1]), 0x11);
    // A field comes back as unsigned VT_UI4, whereas a whole register comes back as VT_I4.
    EXPECT_EQ(V_VT(&values[2]), VT_UI4);
    EXPECT_EQ(static_cast<long>(values[2]), 0x1);
    EXPECT_EQ(static_cast<long>(values[3]), 0x12);

    // Eight bytes carry three one-byte registers; a fourth starts a second request.
    fixture.board.messenger->maxSend = 8;
    const size_t start = fixture.requests().size();
    // Two leading bytes plus an address byte and a count byte per register make 2 + 3 * 2 = 8,
    // exactly the limit; a fourth register would need 10.
    ASSERT_EQ(fixture.read({registers[0], registers[1], registers[2]}, values), S_OK);
    EXPECT_EQ(fixture.requests().size(), start + 1);
    ASSERT_EQ(fixture.read(registers, values), S_OK);
    // One request came from the three-register read and two from this one, the second carrying
    // just register 0x43.
    EXPECT_EQ(fixture.requests().size(), start + 3);
    EXPECT_EQ(fixture.requests().back(), (Bytes{0x46, 1, 0x43, 1}));

    // A register that no message can carry is refused before anything goes out.
    fixture.board.messenger->maxSend = 3;
    const size_t refused = fixture.requests().size();
    // The smallest read request takes four bytes (command, width, address, count), one more than
    // the limit of three, so splitting can't help and the call has to fail.
    EXPECT_EQ(fixture.read({registers[0]}, values), static_cast<HRESULT>(0x800456A1));
    EXPECT_EQ(fixture.requests().size(), refused);
}

TEST(RegAccessorMsgr, ValuesCarryTheir32BitPattern)
{
    MessengerAccessor fixture;
    const auto r50 = boardtest::databaseRegister(L"R50", L"0x50", L"32");
    // A signed -1 is taken as a bit pattern rather than rejected as out of range, so all four
    // bytes become FF.
    ASSERT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r50, _variant_t(-1L)), S_OK);
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x50, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // An unsigned value above the largest signed long is accepted as well; only its 32 bits
    // matter.
    ASSERT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r50, _variant_t(0x80000000ul)), S_OK);
    _variant_t value;
    ASSERT_EQ(fixture.accessor->ReadRegister(fixture.transaction, r50, &value), S_OK);
    EXPECT_EQ(V_VT(&value), VT_I4);
    // With bit 31 set the VT_I4 result is negative, so it is converted to unsigned before it is
    // compared.
    EXPECT_EQ(static_cast<unsigned long>(V_I4(&value)), 0x80000000ul);
    // 4294967296 is 2^32 and needs a 33rd bit. It must be reported as an overflow, since cutting
    // it to 32 bits would silently write 0.
    EXPECT_EQ(fixture.accessor->WriteRegister(fixture.transaction, r50, _variant_t(4294967296.0)), DISP_E_OVERFLOW);
}

// A database object as a proxy presents it: its IDispatch, and IKV_DatabaseObject on query
// (counted). Without "GetProperties" in its names it stands for an IDispatch that serves another
// interface.
class ForwardingObject : public IDispatch {
public:
    // `inner` may be null to stand for something that is no database object. QueryInterface and
    // GetIDsOfNames check for that; the other forwarded calls need an inner object.
    ForwardingObject(IKV_DatabaseObject* inner, bool namesProperties) : m_inner(inner), m_namesProperties(namesProperties) {}
    virtual ~ForwardingObject() = default;

    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (iid == IID_IUnknown || iid == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == IID_IKV_DatabaseObject && m_inner) {
            // Only requests for the database interface are counted; asking for IUnknown or
            // IDispatch leaves the counter alone.
            ++interfaceQueries;
            // The caller receives the inner object's own interface, with the reference taken on
            // the inner object, so calls through it bypass this wrapper.
            return m_inner->QueryInterface(iid, out);
        }
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return static_cast<ULONG>(++m_references); }
    STDMETHODIMP_(ULONG) Release() override
    {
        // The new count is kept in a local because the members are gone after the delete, yet the
        // value still has to be returned.
        const long left = --m_references;
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }
    STDMETHODIMP GetTypeInfoCount(UINT* count) override { return dispatch()->GetTypeInfoCount(count); }
    STDMETHODIMP GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override
    {
        return dispatch()->GetTypeInfo(index, lcid, info);
    }
    STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override
    {
        // Without an id for the name a caller has no way to reach the properties through Invoke
        // and must fall back to the interface, which is the route the counter makes visible.
        if (!m_namesProperties || !m_inner)
            return DISP_E_UNKNOWNNAME;
        return dispatch()->GetIDsOfNames(iid, names, count, lcid, ids);
    }
    STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                        EXCEPINFO* exception, UINT* argError) override
    {
        return dispatch()->Invoke(id, iid, lcid, flags, params, result, exception, argError);
    }

    int interfaceQueries = 0;

private:
    // A plain cast up to the base interface: no query and no extra reference, so the result must
    // not be released.
    IDispatch* dispatch() { return static_cast<IDispatch*>(m_inner.GetInterfacePtr()); }

    IKV_DatabaseObjectPtr m_inner;
    bool m_namesProperties;
    // Starts at one for whoever creates the object. The smart pointers in the test therefore
    // attach with `false`; adding a reference there would leave the object undeleted.
    long m_references = 1;
};

TEST(RegAccessorMsgr, ObjectsAreAskedThroughTheirDispatchWithoutAQuery)
{
    MessengerAccessor fixture;
    const auto r30 = boardtest::databaseRegister(L"R30", L"0x30", L"8");
    const auto field = boardtest::databaseBitfield(L"High", r30, 4, 7);
    fixture.board.messenger->firmware.setRegisters(0x30, {0xA5});
    // Each row gives the object to wrap, whether it names its properties, and the result, value
    // and number of interface queries to expect.
    struct Case {
        IKV_DatabaseObject* inner;
        bool namesProperties;
        HRESULT result;
        long value;
        int queries;
    } cases[] = {
        {r30, true, S_OK, 0xA5, 0},           // the properties through Invoke alone
        {field, true, S_OK, 0xA, 1},          // the field's register is a reference: queried
        {r30, false, S_OK, 0xA5, 1},          // no "GetProperties" name: through the interface
        {nullptr, false, E_INVALIDARG, 0, 0}, // no database object at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ForwardingObject* object = new ForwardingObject(c.inner, c.namesProperties);
        // Takes over the reference from the constructor. The raw pointer stays valid next to it
        // and is needed to read the query counter.
        const IDispatchPtr held(object, false);
        const Array registers(variantArray({_variant_t(static_cast<IDispatch*>(object))}));
        SAFEARRAY* out = nullptr;
        // An expectation rather than an assertion, since the last row is meant to fail and its
        // query counter is still checked afterwards.
        EXPECT_EQ(fixture.accessor->ReadRegisters(fixture.transaction, registers.get(), &out), c.result);
        const std::vector<_variant_t> values = boardtest::valuesOf(out);
        Array heldValues(out);
        if (c.result == S_OK) {
            ASSERT_EQ(values.size(), 1u);
            EXPECT_EQ(static_cast<long>(values[0]), c.value);
        }
        EXPECT_EQ(object->interfaceQueries, c.queries);
    }
    // A write asks the same way.
    ForwardingObject* object = new ForwardingObject(r30, true);
    const IDispatchPtr held(object, false);
    const Array registers(variantArray({_variant_t(static_cast<IDispatch*>(object))}));
    const Array written(variantArray({_variant_t(0x3CL)}));
    // The new value 0x3C replaces the 0xA5 set at the start, so the register shows that the write
    // really went out.
    ASSERT_EQ(fixture.accessor->WriteRegisters(fixture.transaction, registers.get(), written.get()), S_OK);
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x30, 1), Bytes{0x3C});
    // A plain register needs no reference followed, so its properties through Invoke are enough,
    // as in the first row above.
    EXPECT_EQ(object->interfaceQueries, 0);
}

TEST(RegAccessorMsgr, ConnectAndJoinNeedTheMessenger)
{
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr feature;
    boardtest::make<CKavrel::RegAccessorMsgrImp>(feature);
    // The final `false` leaves the feature on the board without connecting it, as the two failures
    // below show.
    ASSERT_EQ(board.add(feature, L"acc", {}, false), S_OK);
    // An unconnected accessor answers a join with E_POINTER but a read with its own not-connected
    // error, so callers can't test for one common code.
    EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(board.transaction()), E_POINTER);
    _variant_t value;
    EXPECT_EQ(IKV_RegisterAccessorPtr(feature)->ReadRegister(board.transaction(), boardtest::databaseRegister(L"R", L"1", L"8"), &value),
              static_cast<HRESULT>(0x800455F5));
    // With the messenger feature disconnected the accessor has nothing to send through, so its own
    // Connect must fail.
    board.messengerHolder->Disconnect();
    EXPECT_EQ(feature->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"Register accessor is not connected.");
}

TEST(RegAccessorMsgr, MutatedReadRepliesAnswerOrFailCleanly)
{
    // Seeded and bounded: requests of up to four registers, replies cut, grown or flipped.
    std::mt19937 random(2317);
    // Well-formed starting data: the request asks for 0x0012, 0x1234 and 0x0040 with 1, 2 and 4
    // bytes at an address width of 2, and the reply holds the 0x46 followed by exactly those seven
    // bytes.
    const CKavrel::RequestBytes base{0x46, 2, 0x00, 0x12, 0x01, 0x12, 0x34, 0x02, 0x00, 0x40, 0x04};
    const CKavrel::RequestBytes reply{0x46, 0x5A, 0xAB, 0xCD, 0x01, 0x02, 0x03, 0x04};
    for (int round = 0; round < 2000; ++round) {
        // Every round starts again from the well-formed pair, so the damage never exceeds four
        // edits.
        CKavrel::RequestBytes request = base;
        CKavrel::RequestBytes answer = reply;
        const int edits = 1 + static_cast<int>(random() % 4);
        for (int edit = 0; edit < edits; ++edit) {
            CKavrel::RequestBytes& target = random() % 2 ? request : answer;
            switch (random() % 3) {
            case 0:
                // The remainder lies between 0 and size - 1, so this case always cuts at least one
                // byte and may empty the vector. The check is needed because earlier edits may
                // have emptied it already, and a remainder by zero is undefined.
                if (!target.empty())
                    target.resize(random() % target.size());
                break;
            case 1:
                target.push_back(static_cast<uint8_t>(random()));
                break;
            default:
                // Needs the same check for an empty vector. The new byte may equal the old one, so
                // a round can end up with unchanged data.
                if (!target.empty())
                    target[random() % target.size()] = static_cast<uint8_t>(random());
                break;
            }
        }
        try {
            // Three outcomes are accepted: a list of values, a kcl::Exception, or a _com_error
            // carrying E_INVALIDARG. Another exception type would escape the handlers and fail the
            // test.
            const auto values = CKavrel::VariableRegisterRequests::readValues(request, answer);
            // Guards against a damaged count producing more values than the request has bytes.
            EXPECT_LE(values.size(), request.size());
        } catch (const kcl::Exception&) {
        } catch (const _com_error& error) {
            EXPECT_EQ(error.Error(), E_INVALIDARG);
        }
    }
}

// ---- The register accessor over commands ----

struct CommandAccessor {
    // The two commands go on the board before the accessor, because its "Read" and "Write"
    // properties refer to them by their "Name" properties.
    CommandAccessor()
    {
        read = boardtest::make<boardtest::RegisterReadCommand>(readHolder);
        write = boardtest::make<boardtest::RegisterWriteCommand>(writeHolder);
        board.add(readHolder, L"rd", {{L"FeatureType", L"Command"}, {L"Name", L"RegRead"}});
        board.add(writeHolder, L"wr", {{L"FeatureType", L"Command"}, {L"Name", L"RegWrite"}});
        boardtest::make<CKavrel::RegisterAccessorImp>(feature);
        EXPECT_EQ(board.add(feature, L"acc", {{L"Read", L"RegRead"}, {L"Write", L"RegWrite"}}), S_OK)
            << narrow(boardtest::lastErrorText());
        accessor = feature;
    }
    // Returns a new transaction that already owns the accessor. Joining waits while another open
    // transaction is the owner, so a test has to close that one before calling this again on the
    // same thread.
    ATL::CComPtr<IKV_Transaction> joined()
    {
        auto transaction = board.transaction();
        EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK) << narrow(boardtest::lastErrorText());
        return transaction;
    }
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr readHolder, writeHolder, feature;
    // Plain pointers to the objects held by `readHolder` and `writeHolder`, kept so that a test
    // can change how a command behaves, such as the number of results it returns.
    ATL::CComObject<boardtest::RegisterReadCommand>* read = nullptr;
    ATL::CComObject<boardtest::RegisterWriteCommand>* write = nullptr;
    IKV_RegisterAccessorPtr accessor;
};

// The id lives on a separate interface; it is needed to build the exact text of the expiry error.
long transactionId(IKV_Transaction* transaction)
{
    long id = 0;
    IKV_TransactionIdPtr(transaction)->get_Id(&id);
    return id;
}

TEST(RegisterAccessor, TransfersRunUnderTheOwningTransaction)
{
    CommandAccessor fixture;
    const auto r10 = boardtest::databaseRegister(L"R10", L"0x10", L"8");
    fixture.board.messenger->firmware.setRegisters(0x10, {0x77});
    _variant_t value;
    // This transaction never joins, so using it must be refused with 0x80045601, a different code
    // from the one for an owner that has closed.
    const auto stranger = fixture.board.transaction();
    EXPECT_EQ(fixture.accessor->ReadRegister(stranger, r10, &value), static_cast<HRESULT>(0x80045601));

    const auto first = fixture.joined();
    EXPECT_EQ(IKV_ResourcePtr(fixture.feature)->JoinTransaction(first), S_OK); // again: at once
    ASSERT_EQ(fixture.accessor->ReadRegister(first, r10, &value), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(static_cast<long>(value), 0x77);
    ASSERT_EQ(fixture.accessor->WriteRegister(first, r10, _variant_t(0x12L)), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x10, 1), Bytes{0x12});

    // A second transaction waits until the first one ends.
    const auto second = fixture.board.transaction();
    // Atomic because the waiter thread sets it while this thread reads it.
    std::atomic<bool> joined{false};
    std::thread waiter([&] {
        // COM is initialised per thread, so the waiter has to enter an apartment itself before it
        // makes the call, and leave it again before it ends.
        CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        IKV_ResourcePtr(fixture.feature)->JoinTransaction(second);
        joined = true;
        CoUninitialize();
    });
    // Gives the waiter time to reach the blocking call. Without the pause the check below could
    // pass merely because the thread had not started yet.
    Sleep(200);
    EXPECT_FALSE(joined.load());
    // Closing the owner is what lets the waiter's join return; joining the thread before this line
    // would block forever.
    first->Close();
    waiter.join();
    EXPECT_TRUE(joined.load());
    // The result of the join inside the thread is not checked there; this read shows that
    // ownership really passed to the second transaction.
    EXPECT_EQ(fixture.accessor->ReadRegister(second, r10, &value), S_OK);

    // The owner closed: "Transaction has expired id=N".
    second->Close();
    // The owner is remembered after it closes, so the error can say that this transaction expired
    // instead of treating it as a stranger.
    EXPECT_EQ(fixture.accessor->ReadRegister(second, r10, &value), static_cast<HRESULT>(0x80045600));
    EXPECT_EQ(boardtest::lastErrorText(), L"Transaction has expired id=" + std::to_wstring(transactionId(second)));

    // Disconnect cancels the owner.
    const auto third = fixture.joined();
    ASSERT_EQ(fixture.feature->Disconnect(), S_OK);
    long status = 0;
    third->get_Status(&status);
    EXPECT_EQ(status, 3);
    // The missing connection is reported ahead of the state of the transaction, which has been
    // cancelled by now.
    EXPECT_EQ(fixture.accessor->ReadRegister(third, r10, &value), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"Feature is not connected");
}

TEST(RegisterAccessor, ListsReadEachRegisterAndWriteWithATimeOutBudget)
{
    CommandAccessor fixture;
    const auto transaction = fixture.joined();
    std::vector<_variant_t> list;
    for (int i = 0; i < 3; ++i) {
        const std::wstring name = L"R" + std::to_wstring(i);
        // Three registers of one byte each at 0x60 to 0x62, holding 1, 2 and 3, so that each value
        // tells which register it came from.
        list.emplace_back(static_cast<IDispatch*>(boardtest::databaseRegister(name.c_str(), std::to_wstring(0x60 + i).c_str(), L"8")));
        fixture.board.messenger->firmware.setRegisters(0x60 + i, {static_cast<unsigned char>(i + 1)});
    }
    const Array registers(variantArray(list));
    // The middle register's reply is a NAK: its value is empty, the others arrive.
    fixture.board.messenger->firmware.setHandler(0x46, [&](const Bytes& request) {
        // With an address width of one byte, request[2] is the address and request[3] the byte
        // count; the size is checked before the address is looked at.
        if (request.size() > 2 && request[2] == 0x61)
            return Bytes{0x0B};
        const Bytes values = fixture.board.messenger->firmware.registers(request[2], request[3]);
        Bytes reply{0x46};
        reply.insert(reply.end(), values.begin(), values.end());
        return reply;
    });
    SAFEARRAY* out = nullptr;
    // The call succeeds although one register failed, so a caller has to look at each variant to
    // learn which values are missing.
    ASSERT_EQ(fixture.accessor->ReadRegisters(transaction, registers.get(), &out), S_OK);
    const auto values = boardtest::valuesOf(out);
    Array held(out);
    ASSERT_EQ(values.size(), 3u);
    EXPECT_EQ(static_cast<long>(values[0]), 1);
    EXPECT_EQ(V_VT(&values[1]), VT_EMPTY);
    EXPECT_EQ(static_cast<long>(values[2]), 3);

    const Array written(variantArray({_variant_t(7L), _variant_t(8L), _variant_t(9L)}));
    // Two reply timeouts within one call are absorbed, and all three values still reach their
    // registers.
    fixture.board.messenger->inject(Fault::timeOutReceive, 2);
    EXPECT_EQ(fixture.accessor->WriteRegisters(transaction, registers.get(), written.get()), S_OK)
        << narrow(boardtest::lastErrorText());
    EXPECT_EQ(fixture.board.messenger->firmware.registers(0x60, 3), (Bytes{7, 8, 9}));
    // The third timeout in one call exceeds the budget and ends it with the timeout error.
    fixture.board.messenger->inject(Fault::timeOutReceive, 3);
    EXPECT_EQ(fixture.accessor->WriteRegisters(transaction, registers.get(), written.get()), static_cast<HRESULT>(0x800455F0));

    // Two values for three registers: the lists must have equal lengths.
    const Array two(variantArray({_variant_t(7L), _variant_t(8L)}));
    EXPECT_EQ(fixture.accessor->WriteRegisters(transaction, registers.get(), two.get()), E_INVALIDARG);
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid argument");
    // The same list with its lower bound moved from 0 to 1. An array that doesn't start at 0 is
    // refused.
    const Array shifted(variantArray(list, 1));
    EXPECT_EQ(fixture.accessor->ReadRegisters(transaction, shifted.get(), &out), E_INVALIDARG);

    // A read command that returns two values breaks the one-value contract.
    fixture.read->resultCount = 2;
    _variant_t value;
    EXPECT_EQ(fixture.accessor->ReadRegister(transaction, IKV_DatabaseObjectPtr(V_DISPATCH(&list[0])), &value),
              static_cast<HRESULT>(0x80045631));
}

// ---- The register cache ----

class ChipDatabase : public testing::Environment {
public:
    // Environments are set up before the first test runs, so the database file and the folder
    // variable are in place before a test asks for a chip.
    void SetUp() override
    {
        auto* appData = new cmn::testing::TempFolder; // kept: the database stays mapped
        const std::string repository = appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        // Each register covers one lookup rule: two names that differ only in case, an address
        // above the signed 32-bit range, and an address that is no number. ledChip and LedIndex
        // are for the LED/backlight tests, which name them in their component properties.
        vod::testing::writeFile(repository + "\\registercache.xml", vod::testing::database("DbRegisterCache", R"(
            <object uid="cacheChip"><property name="ObjectType">ElectronicComponent</property>
              <collection name="Registers"><object_ref uid="rA"/><object_ref uid="rB"/><object_ref uid="rC"/>
                <object_ref uid="rD"/></collection></object>
            <object uid="rA"><property name="ObjectType">Register</property><property name="Name">Gain</property>
              <property name="Address">0x10</property></object>
            <object uid="rB"><property name="ObjectType">Register</property><property name="Name">GAIN</property>
              <property name="Address">0x20</property></object>
            <object uid="rC"><property name="ObjectType">Register</property><property name="Name">Wide</property>
              <property name="Address">0xFFFFFFF0</property></object>
            <object uid="rD"><property name="ObjectType">Register</property><property name="Name">Paged</property>
              <property name="Address">page1</property></object>
            <object uid="ledChip"><property name="ObjectType">ElectronicComponent</property></object>
            <object uid="ledIndex"><property name="ObjectType">Register</property><property name="Name">LedIndex</property>
              <property name="Address">0x10</property></object>
            )"));
        // Set once the file has been written, so whoever follows the variable finds a complete
        // database.
        _putenv_s("KAVREL_APPDATA_FOLDER", appData->path().c_str());
    }
};

// Registered while static objects are initialised, ahead of the test run. GoogleTest takes
// ownership of the environment and deletes it.
testing::Environment* const chipDatabase = testing::AddGlobalTestEnvironment(new ChipDatabase);

// Looks up by name or by address text and returns the uids in the order the cache gives them, so
// the tests check the order as well. A lookup that finds nothing must still succeed, with an empty
// list.
std::vector<std::wstring> uids(IKV_RegisterCache* cache, bool byName, const wchar_t* key)
{
    SAFEARRAY* out = nullptr;
    const HRESULT hr = byName ? cache->RegisterDatabaseObjectsByName(_bstr_t(key), &out)
                              : cache->RegisterDatabaseObjectsByAddress(_bstr_t(key), &out);
    EXPECT_EQ(hr, S_OK);
    std::vector<std::wstring> found;
    for (const auto& value : boardtest::valuesOf(out)) {
        BSTR uid = nullptr;
        IKV_DatabaseObjectPtr(V_DISPATCH(&value))->get_Uid(&uid);
        // The string from get_Uid belongs to the caller; attaching it to a _bstr_t frees it after
        // the copy.
        found.push_back(static_cast<const wchar_t*>(_bstr_t(uid, false)));
    }
    Array held(out);
    return found;
}

using Uids = std::vector<std::wstring>;

TEST(RegisterCache, FindsRegistersByNameAndAddressText)
{
    boardtest::Board board;
    board.setComponentProperty(L"DBObjectUID", L"cacheChip");
    IKV_ElectronicComponentFeaturePtr feature;
    boardtest::make<CKavrel::RegisterCacheImp>(feature);
    // Adding a feature also connects it and returns that result. "True" with a capital doesn't
    // turn the cache on, so connecting fails here, while the lower-case "true" set below succeeds.
    ASSERT_EQ(board.add(feature, L"cache", {{L"CacheAllRegisters", L"True"}}), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"Register cache is not connected");
    IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"CacheAllRegisters"), _bstr_t(L"true"));
    ASSERT_EQ(feature->Connect(), S_OK) << narrow(boardtest::lastErrorText());
    const IKV_RegisterCachePtr cache(feature);

    // The spelling of the query matters although the names differ only in case: "gain" yields just
    // the first register, "GAIN" yields both.
    EXPECT_EQ(uids(cache, true, L"gain"), (Uids{L"rA"}));
    EXPECT_EQ(uids(cache, true, L"GAIN"), (Uids{L"rA", L"rB"}));
    EXPECT_EQ(uids(cache, true, L"Nothing"), Uids{});
    // Numeric addresses are compared by value, so decimal, hex and zero-padded texts all find the
    // register stored as 0x10.
    for (const wchar_t* text : {L"16", L"0x10", L"0X0010"})
        EXPECT_EQ(uids(cache, false, text), (Uids{L"rA"})) << narrow(text);
    // The address is above 0x7FFFFFFF and must be handled as unsigned throughout.
    EXPECT_EQ(uids(cache, false, L"0xfffffff0"), (Uids{L"rC"}));
    // An address that doesn't parse as a number is matched as text, without case.
    EXPECT_EQ(uids(cache, false, L"PAGE1"), (Uids{L"rD"}));
    EXPECT_EQ(uids(cache, false, L"page2"), Uids{});

    // Executing the cache as a command is not implemented.
    SAFEARRAY* results = nullptr;
    EXPECT_EQ(IKV_CommandPtr(feature)->Execute(nullptr, nullptr, &results), static_cast<HRESULT>(0x8004564A));

    // Disconnect keeps the maps; "True" empties them.
    ASSERT_EQ(feature->Disconnect(), S_OK);
    EXPECT_EQ(uids(cache, true, L"Wide"), (Uids{L"rC"}));
    IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(L"CacheAllRegisters"), _bstr_t(L"True"));
    // The connect fails as it did at the start, yet it has already emptied the maps, which the
    // next lookup shows.
    EXPECT_EQ(feature->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(uids(cache, true, L"Wide"), Uids{});
}

TEST(RegisterCache, NeedsAnotherConnectedFeature)
{
    boardtest::Board board;
    board.setComponentProperty(L"DBObjectUID", L"cacheChip");
    // The cache's own settings are right this time; what is missing is another connected feature
    // on the board.
    board.messengerHolder->Disconnect();
    IKV_ElectronicComponentFeaturePtr feature;
    boardtest::make<CKavrel::RegisterCacheImp>(feature);
    EXPECT_EQ(board.add(feature, L"cache", {{L"CacheAllRegisters", L"true"}}), static_cast<HRESULT>(0x800455F5));
    // Asking a cache that was never filled is no error; the list is simply empty.
    EXPECT_EQ(uids(IKV_RegisterCachePtr(feature), true, L"Gain"), Uids{});
    // Once the messenger is back, the same cache connects without being added again.
    board.messengerHolder->Connect();
    ASSERT_EQ(feature->Connect(), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(uids(IKV_RegisterCachePtr(feature), true, L"Paged"), (Uids{L"rD"}));
}

} // namespace
