// The memory accessor over the component's memory commands and the memory window over another
// memory accessor, in process; the test commands take the accessor's request layouts and serve
// a small memory.
#include "AccessErrors.h"
#include "InitializationFeature.h"
#include "MemoryAccessor2Imp.h"
#include "MemoryAccessorImp.h"
#include "RegAccessorMemImp.h"
#include "TestCommands.h"
#include "transactions/TransactionPointers.h"

#include <gtest/gtest.h>
#include <kcl/VariantArray.h>

#include <map>

namespace {

using boardtest::Bytes;

// Cuts each wide character down to a char, which is enough for the ASCII messages printed on a
// failed check.
std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

// The elements of a request as the test sees them: numbers, and an array as its bytes.
struct Element {
    // The variant type as it arrived; for an array, value stays 0 and bytes holds the contents,
    // for a scalar bytes stays empty.
    VARTYPE type;
    long value;
    Bytes bytes;
};

// Copies the request into plain values, so that tests can inspect it after the caller has
// destroyed the SAFEARRAY.
std::vector<Element> elementsOf(SAFEARRAY* arguments)
{
    std::vector<Element> elements;
    const kcl::detail::VariantArrayReader list(arguments);
    for (long i = 0; i < list.count(); ++i) {
        const VARIANT& v = list.at(i);
        // Tests the array flag alone, so an array of whatever element type takes this branch;
        // other elements are converted to long.
        if (V_VT(&v) & VT_ARRAY)
            elements.push_back({V_VT(&v), 0, boardtest::bytesOf(V_ARRAY(&v))});
        else
            elements.push_back({V_VT(&v), _variant_t(v).operator long(), {}});
    }
    return elements;
}

// Builds an array of variants holding one VT_I4 per byte, not a VT_UI1 array. The caller owns the
// result unless it is attached to a variant.
SAFEARRAY* bytesArray(const Bytes& bytes)
{
    std::vector<_variant_t> values;
    for (unsigned char byte : bytes)
        values.emplace_back(static_cast<long>(byte));
    return boardtest::variantArray(values);
}

// A memory command whose execute the test scripts; it keeps every request.
class ATL_NO_VTABLE MemoryCommand : public boardtest::BoardCommand<MemoryCommand> {
public:
    BEGIN_COM_MAP(MemoryCommand)
        GENERIC_COMMAND_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(MemoryCommand)
        GENERIC_COMMAND_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    HRESULT FinalConstruct()
    {
        // The described lists are empty while real requests have two or three elements, so the
        // argument check is switched off. One attempt keeps the number of recorded requests equal
        // to the number of transfers.
        return CKavrel::comOperation(IID_IKV_Command, [&] {
            describe({}, {});
            setArgumentCheck(false);
            setAttemptCount(1);
        });
    }
    void execute(IKV_Transaction*, SAFEARRAY* arguments, SAFEARRAY** results) override
    {
        // Recorded before work runs, so a request is kept even when its scripted answer is one the
        // accessor refuses.
        requests.push_back(elementsOf(arguments));
        *results = work(requests.back());
    }

    // Must be set before the first execute, as calling an empty std::function throws. It returns a
    // new array that is handed on as the command's result.
    std::function<SAFEARRAY*(const std::vector<Element>&)> work;
    std::vector<std::vector<Element>> requests;
};

// Reads answer [array of the bytes] from `memory`, writes store their bytes there; the address
// space, when present, is the first element.
struct CommandMemory {
    // Puts both commands and the accessor naming them on a board. The two lambdas capture this, so
    // the object has to stay where it was constructed; a copy or move would leave them pointing at
    // the old one.
    explicit CommandMemory(std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> more = {})
    {
        // make returns the bare object for scripting and fills the holder, whose reference keeps
        // that object alive.
        read = boardtest::make<MemoryCommand>(readHolder);
        write = boardtest::make<MemoryCommand>(writeHolder);
        read->work = [this](const std::vector<Element>& request) {
            // Counts from the end to skip the optional address space: with three elements first is
            // 1, with two it is 0. Fewer than two would wrap round.
            const size_t first = request.size() - 2;
            Bytes bytes;
            for (long i = 0; i < request[first + 1].value; ++i)
                bytes.push_back(memory[request[first].value + i]);
            // The bytes are wrapped once more: the answer has a single element, which is itself
            // the array. The variant owns the array attached here and frees it.
            _variant_t inner;
            V_VT(&inner) = VT_ARRAY | VT_VARIANT;
            V_ARRAY(&inner) = bytesArray(bytes);
            return boardtest::variantArray({inner});
        };
        write->work = [this](const std::vector<Element>& request) {
            const size_t first = request.size() - 2;
            // In a write request the data precedes the address, the reverse of a read, where the
            // address precedes the count.
            for (size_t i = 0; i < request[first].bytes.size(); ++i)
                memory[request[first + 1].value + static_cast<long>(i)] = request[first].bytes[i];
            return boardtest::variantArray({});
        };
        // The names given here must match the accessor's Read and Write properties below, which is
        // how it finds its commands.
        board.add(readHolder, L"rd", {{L"FeatureType", L"Command"}, {L"Name", L"MemRead"}});
        board.add(writeHolder, L"wr", {{L"FeatureType", L"Command"}, {L"Name", L"MemWrite"}});
        boardtest::make<CKavrel::MemoryAccessorImp>(feature);
        std::vector<std::pair<const wchar_t*, const wchar_t*>> properties{{L"Read", L"MemRead"}, {L"Write", L"MemWrite"}};
        properties.insert(properties.end(), more.begin(), more.end());
        for (const auto& [name, value] : properties)
            IKV_PropertiesPtr(feature)->SetProperty(_bstr_t(name), _bstr_t(value));
        EXPECT_EQ(board.add(feature, L"mem", {}), S_OK) << narrow(boardtest::lastErrorText());
        accessor = feature;
    }
    // Joins the target to a new transaction. Transfers have to be made with the returned
    // transaction, since the accessor refuses one that has not joined.
    ATL::CComPtr<IKV_Transaction> joined(IKV_ElectronicComponentFeature* target)
    {
        auto transaction = board.transaction();
        EXPECT_EQ(IKV_ResourcePtr(target)->JoinTransaction(transaction), S_OK) << narrow(boardtest::lastErrorText());
        return transaction;
    }
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr readHolder, writeHolder, feature;
    ATL::CComObject<MemoryCommand>* read = nullptr;
    ATL::CComObject<MemoryCommand>* write = nullptr;
    IKV_MemoryAccessorPtr accessor;
    std::map<long, unsigned char> memory;
};

// The result code is ignored because value stays null on failure. The temporary _bstr_t takes over
// the string and frees it at the end of the full expression, after the copy is made; the length
// test also keeps a null pointer away from std::wstring.
std::wstring propertyOf(IKV_ElectronicComponentFeature* feature, const wchar_t* name)
{
    BSTR value = nullptr;
    IKV_PropertiesPtr(feature)->GetProperty(_bstr_t(name), &value);
    return _bstr_t(value, false).length() ? std::wstring(value) : std::wstring();
}

TEST(MemoryAccessor, RequestsCarryTheAddressSpaceByteOnlyWhenSet)
{
    for (const bool withSpace : {true, false}) {
        SCOPED_TRACE(withSpace);
        // Both branches are prvalues, so since C++17 the chosen one is constructed directly in
        // fixture. The this captured by its lambdas is therefore the final address.
        CommandMemory fixture = withSpace ? CommandMemory({{L"AddressSpace", L"0x105"}}) : CommandMemory();
        const auto transaction = fixture.joined(fixture.feature);
        // The accessor leaves the array to its caller, which destroys it after the call.
        SAFEARRAY* written = bytesArray({0x11, 0x22});
        ASSERT_EQ(fixture.accessor->Write(transaction, 0x40, written), S_OK) << narrow(boardtest::lastErrorText());
        SafeArrayDestroy(written);
        SAFEARRAY* data = nullptr;
        ASSERT_EQ(fixture.accessor->Read(transaction, 0x40, 2, &data), S_OK) << narrow(boardtest::lastErrorText());
        EXPECT_EQ(boardtest::bytesOf(data), (Bytes{0x11, 0x22}));
        SafeArrayDestroy(data);

        const auto& readRequest = fixture.read->requests.at(0);
        const auto& writeRequest = fixture.write->requests.at(0);
        ASSERT_EQ(readRequest.size(), withSpace ? 3u : 2u);
        ASSERT_EQ(writeRequest.size(), withSpace ? 3u : 2u);
        if (withSpace) {
            EXPECT_EQ(readRequest[0].type, VT_UI1);
            // Only the low byte of the address space is sent: 0x105 becomes 0x05, as a VT_UI1.
            EXPECT_EQ(readRequest[0].value, 0x05);
            EXPECT_EQ(writeRequest[0].type, VT_UI1);
            EXPECT_EQ(writeRequest[0].value, 0x05);
        }
        // The address space moves the remaining elements up by one, so the shared checks start at
        // this index.
        const size_t first = withSpace ? 1 : 0;
        EXPECT_EQ(readRequest[first].type, VT_I4);
        EXPECT_EQ(readRequest[first].value, 0x40);
        EXPECT_EQ(readRequest[first + 1].value, 2);
        // The data comes before the address.
        EXPECT_EQ(writeRequest[first].type, VT_ARRAY | VT_VARIANT);
        EXPECT_EQ(writeRequest[first].bytes, (Bytes{0x11, 0x22}));
        EXPECT_EQ(writeRequest[first + 1].value, 0x40);
    }
}

TEST(MemoryAccessor, ResultsMustHaveTheirLayout)
{
    CommandMemory fixture;
    const auto transaction = fixture.joined(fixture.feature);
    SAFEARRAY* data = nullptr;
    // The bytes as separate elements.
    fixture.read->work = [](const std::vector<Element>&) { return bytesArray({1, 2}); };
    // Two bytes were asked for and two came, but as two elements and not as one nested array.
    EXPECT_EQ(fixture.accessor->Read(transaction, 0, 2, &data), static_cast<HRESULT>(0x80045631));
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid return value");
    // Now the number of elements is right and the type is wrong: a number stands where the array
    // should be.
    fixture.read->work = [](const std::vector<Element>&) { return bytesArray({1}); };
    EXPECT_EQ(fixture.accessor->Read(transaction, 0, 1, &data), static_cast<HRESULT>(0x80045631));
    // A write has to answer with no elements, as CommandMemory does; even a single number is
    // refused.
    fixture.write->work = [](const std::vector<Element>&) { return bytesArray({0x0C}); };
    SAFEARRAY* written = bytesArray({1});
    EXPECT_EQ(fixture.accessor->Write(transaction, 0, written), static_cast<HRESULT>(0x80045631));
    SafeArrayDestroy(written);
}

// The RAM reads give their start address as the lower bound; the accessor's readers (register
// accessors over memory, the mailbox, the flash replies) count from 0.
TEST(MemoryAccessor, AnswersWithLowerBoundZeroWhateverBoundTheCommandGives)
{
    CommandMemory fixture;
    const auto transaction = fixture.joined(fixture.feature);
    for (const long lower : {0x40L, -3L, 0L}) {
        SCOPED_TRACE(lower);
        fixture.read->work = [lower](const std::vector<Element>&) {
            SAFEARRAY* bytes = bytesArray({0x5A, 0x0C, 0x77});
            // Changes the bound in the array's descriptor. The three elements stay in place and
            // only their numbering starts elsewhere, for example at 0x40 or -3.
            bytes->rgsabound[0].lLbound = lower;
            _variant_t inner;
            V_VT(&inner) = VT_ARRAY | VT_VARIANT;
            V_ARRAY(&inner) = bytes;
            return boardtest::variantArray({inner});
        };
        SAFEARRAY* data = nullptr;
        ASSERT_EQ(fixture.accessor->Read(transaction, 0x40, 3, &data), S_OK) << narrow(boardtest::lastErrorText());
        // Preset to -1, so a zero has to come from the call.
        LONG bound = -1;
        ASSERT_EQ(SafeArrayGetLBound(data, 1, &bound), S_OK);
        EXPECT_EQ(bound, 0);
        {
            // The inner scope ends the reader before the array under it is destroyed.
            const kcl::detail::VariantArrayReader reader(data);
            ASSERT_EQ(reader.count(), 3);
            EXPECT_EQ(_variant_t(reader.at(0)).operator long(), 0x5A);
            EXPECT_EQ(_variant_t(reader.at(2)).operator long(), 0x77);
        }
        SafeArrayDestroy(data);
    }
}

TEST(MemoryAccessor, WindowIsKeptButDoesNotLimitTransfers)
{
    CommandMemory fixture;
    // A new accessor covers the whole 32-bit range, unlike the window accessor below, which starts
    // empty.
    EXPECT_EQ(propertyOf(fixture.feature, L"StartMemory"), L"0x0");
    EXPECT_EQ(propertyOf(fixture.feature, L"EndMemory"), L"0xffffffff");
    // A text that is no number does not make the load fail; the start address reads 0 afterwards.
    IKV_PropertiesPtr(fixture.feature)->SetProperty(_bstr_t(L"StartMemory"), _bstr_t(L"abc"));
    IKV_PropertiesPtr(fixture.feature)->SetProperty(_bstr_t(L"EndMemory"), _bstr_t(L"0x20"));
    ASSERT_EQ(fixture.feature->LoadFromProperties(), S_OK);
    long start = -1, end = -1;
    fixture.accessor->get_StartMemory(&start);
    fixture.accessor->get_EndMemory(&end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 0x20);
    const auto transaction = fixture.joined(fixture.feature);
    SAFEARRAY* data = nullptr;
    // 0x1000 lies far beyond the end of 0x20, yet the read goes through: the bounds are stored and
    // reported but not applied.
    ASSERT_EQ(fixture.accessor->Read(transaction, 0x1000, 1, &data), S_OK);
    SafeArrayDestroy(data);
    // The setter changes the accessor's own value; the property text follows once SaveToProperties
    // has run.
    fixture.accessor->put_EndMemory(0x1234);
    ASSERT_EQ(fixture.feature->SaveToProperties(), S_OK);
    EXPECT_EQ(propertyOf(fixture.feature, L"EndMemory"), L"0x1234");

    // Not the owner, then disconnected.
    const auto stranger = fixture.board.transaction();
    // This transaction never joined, so it is refused while the accessor is still connected; after
    // Disconnect even the joined one fails, with a different code.
    EXPECT_EQ(fixture.accessor->Read(stranger, 0, 1, &data), static_cast<HRESULT>(0x80045601));
    ASSERT_EQ(fixture.feature->Disconnect(), S_OK);
    EXPECT_EQ(fixture.accessor->Read(transaction, 0, 1, &data), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"Feature is not connected");
}

// ---- The memory window ----

struct MemoryWindow : CommandMemory {
    // The base constructor has already put "mem" on the board, so the Dependency can be resolved
    // when the window is added. With a null start both bounds keep their defaults and end is not
    // looked at.
    MemoryWindow(const wchar_t* start, const wchar_t* end)
    {
        boardtest::make<CKavrel::MemoryAccessor2Imp>(window);
        IKV_PropertiesPtr(window)->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"mem"));
        if (start) {
            IKV_PropertiesPtr(window)->SetProperty(_bstr_t(L"StartMemory"), _bstr_t(start));
            IKV_PropertiesPtr(window)->SetProperty(_bstr_t(L"EndMemory"), _bstr_t(end));
        }
        EXPECT_EQ(board.add(window, L"win", {}), S_OK) << narrow(boardtest::lastErrorText());
        windowAccessor = window;
    }
    // Takes the address unsigned so that cases near the top of the range can be written plainly;
    // the cast keeps the same 32 bits. The data is dropped, as callers need only the result code.
    HRESULT readAt(IKV_Transaction* transaction, unsigned long address, long count)
    {
        SAFEARRAY* data = nullptr;
        const HRESULT hr = windowAccessor->Read(transaction, static_cast<long>(address), count, &data);
        if (data)
            SafeArrayDestroy(data);
        return hr;
    }
    IKV_ElectronicComponentFeaturePtr window;
    IKV_MemoryAccessorPtr windowAccessor;
};

TEST(MemoryAccessor2, RefusesTransfersOutsideItsWindow)
{
    MemoryWindow fixture(L"0x1000", L"0x2000");
    const auto transaction = fixture.joined(fixture.window); // passed on to the inner accessor
    struct Case {
        unsigned long address;
        long count;
        HRESULT expected;
    };
    // The end address is exclusive. 0x1FF0 + 16 is exactly 0x2000 and passes, while 0x1FF1 + 16 is
    // 0x2001 and fails. In the last case 0xFFFFFFF0 + 0x20 wraps to 0x10 in 32 bits, so a sum
    // compared without regard to overflow would seem to lie below the end.
    const Case cases[] = {
        {0x1FF0, 16, S_OK},
        {0x1000, 1, S_OK},
        {0x1FF1, 16, static_cast<HRESULT>(0x80045F73)},
        {0xFFF, 1, static_cast<HRESULT>(0x80045F73)},
        {0xFFFFFFF0, 0x20, static_cast<HRESULT>(0x80045F73)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(fixture.readAt(transaction, c.address, c.count), c.expected) << narrow(boardtest::lastErrorText());
    }
    // Only the two accepted cases reached the command; the refusals happen before anything is
    // passed on.
    EXPECT_EQ(fixture.read->requests.size(), 2u);
    SAFEARRAY* written = bytesArray({1, 2});
    // Writes obey the same limit: two bytes at 0x1FFF would end at 0x2001, two at 0x1FFE end at
    // 0x2000.
    EXPECT_EQ(fixture.windowAccessor->Write(transaction, 0x1FFF, written), static_cast<HRESULT>(0x80045F73));
    EXPECT_EQ(boardtest::lastErrorText(), L"Invalid address range");
    EXPECT_EQ(fixture.windowAccessor->Write(transaction, 0x1FFE, written), S_OK);
    SafeArrayDestroy(written);
    EXPECT_EQ(fixture.memory[0x1FFF], 2);
    // A null transaction and null data give the argument error, not the range error.
    EXPECT_EQ(fixture.windowAccessor->Write(nullptr, 0x1FFE, nullptr), E_INVALIDARG);

    ASSERT_EQ(fixture.window->Disconnect(), S_OK);
    // The window has its own code for the disconnected state, and a message ending in a full stop;
    // the plain accessor's code is 0x800455F5.
    EXPECT_EQ(fixture.readAt(transaction, 0x1000, 1), static_cast<HRESULT>(0x80045F33));
    EXPECT_EQ(boardtest::lastErrorText(), L"Feature is not connected.");
    EXPECT_EQ(IKV_ResourcePtr(fixture.window)->JoinTransaction(transaction), static_cast<HRESULT>(0x80045F33));
}

TEST(MemoryAccessor2, AFreshWindowIsEmpty)
{
    MemoryWindow fixture(nullptr, nullptr);
    EXPECT_EQ(propertyOf(fixture.window, L"StartMemory"), L"0x0");
    EXPECT_EQ(propertyOf(fixture.window, L"EndMemory"), L"0x0");
    const auto transaction = fixture.joined(fixture.window);
    // With both bounds 0 a single byte would already end past the window. A transfer of no bytes
    // ends at 0, fits, and is the one request the command receives.
    EXPECT_EQ(fixture.readAt(transaction, 0, 1), static_cast<HRESULT>(0x80045F73));
    EXPECT_EQ(fixture.readAt(transaction, 0, 0), S_OK) << narrow(boardtest::lastErrorText());
    EXPECT_EQ(fixture.read->requests.size(), 1u);
}

TEST(MemoryAccessor2, LoadFromPropertiesNeedsBothNumbers)
{
    MemoryWindow fixture(L"0x10", L"0x20");
    IKV_PropertiesPtr properties(fixture.window);
    // Trailing characters make the number invalid and the load fail, where the plain accessor's
    // load accepted "abc". A missing property is told apart by its own code.
    properties->SetProperty(_bstr_t(L"EndMemory"), _bstr_t(L"0x20zz"));
    EXPECT_EQ(fixture.window->LoadFromProperties(), E_FAIL);
    EXPECT_EQ(boardtest::lastErrorText(), L"Unknown reason.");
    properties->RemoveProperty(_bstr_t(L"EndMemory"));
    EXPECT_EQ(fixture.window->LoadFromProperties(), static_cast<HRESULT>(0x80045623));
}

// ---- The initialization feature ----

TEST(InitializationFeature, WritesItsValueLeastSignificantByteFirst)
{
    CommandMemory fixture;
    IKV_ElectronicComponentFeaturePtr feature;
    boardtest::make<CKavrel::InitializationFeature>(feature);
    IKV_PropertiesPtr properties(feature);
    properties->SetProperty(_bstr_t(L"Dependency"), _bstr_t(L"mem"));
    properties->SetProperty(_bstr_t(L"RegisterAddress"), _bstr_t(L"0x100"));
    properties->SetProperty(_bstr_t(L"RegisterValue"), _bstr_t(L"0x1F2"));
    // The final false adds the feature without connecting it, so the calls below meet it in its
    // unconnected state.
    ASSERT_EQ(fixture.board.add(feature, L"init", {}, false), S_OK) << narrow(boardtest::lastErrorText());
    const IKV_CommandPtr command(feature);
    const auto transaction = fixture.board.transaction();
    SAFEARRAY* none = boardtest::variantArray({});
    SAFEARRAY* results = nullptr;
    // Until Connect has found the target, both executing and joining fail with E_POINTER.
    EXPECT_EQ(command->Execute(transaction, none, &results), E_POINTER);
    EXPECT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), E_POINTER);

    ASSERT_EQ(feature->Connect(), S_OK) << narrow(boardtest::lastErrorText());
    ASSERT_EQ(IKV_ResourcePtr(feature)->JoinTransaction(transaction), S_OK) << narrow(boardtest::lastErrorText());
    ASSERT_EQ(command->Execute(transaction, none, &results), S_OK) << narrow(boardtest::lastErrorText());
    SafeArrayDestroy(results);
    results = nullptr;
    // 0x1F2 is written as four bytes, F2 01 00 00, padded with zeros although the value needs only
    // two.
    EXPECT_EQ(fixture.write->requests.at(0)[0].bytes, (Bytes{0xF2, 0x01, 0x00, 0x00}));
    EXPECT_EQ(fixture.write->requests.at(0)[1].value, 0x100);

    // After Disconnect the held target is still written.
    ASSERT_EQ(feature->Disconnect(), S_OK);
    // Emptied so that the value found afterwards can only come from the second Execute; a missing
    // entry would read as 0.
    fixture.memory.clear();
    ASSERT_EQ(command->Execute(transaction, none, &results), S_OK) << narrow(boardtest::lastErrorText());
    SafeArrayDestroy(results);
    EXPECT_EQ(fixture.memory[0x100], 0xF2);

    // The dependency not connected, and an unknown value text.
    ASSERT_EQ(fixture.feature->Disconnect(), S_OK);
    // Connect checks the state of its dependency and passes a failure on under its own message.
    EXPECT_EQ(feature->Connect(), static_cast<HRESULT>(0x800455F5));
    EXPECT_EQ(boardtest::lastErrorText(), L"The command is not connected");
    // The new text is set without a reload, and the bad digit shows up as a failure of Execute.
    properties->SetProperty(_bstr_t(L"RegisterValue"), _bstr_t(L"0x1G"));
    results = nullptr;
    EXPECT_EQ(command->Execute(transaction, none, &results), E_FAIL);
    SafeArrayDestroy(none);
}

// ---- Registers in memory over a batch reply one block short ----

// A "MemoryIn" feature whose batch reads answer one block fewer than asked.
class ATL_NO_VTABLE ShortBatchMemory
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<ShortBatchMemory, CKavrel::FeatureImp, IKV_BatchMemoryAccessor, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    // IKV_MemoryAccessor is listed although it is not among the template's interfaces:
    // IKV_BatchMemoryAccessor derives from it, and its methods are implemented below.
    BEGIN_COM_MAP(ShortBatchMemory)
        COM_INTERFACE_ENTRY(IKV_BatchMemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_MemoryAccessor)
        COM_INTERFACE_ENTRY(IKV_Resource)
        FEATURE_COM_MAP_ENTRIES()
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(ShortBatchMemory)
        MULTI_DISPATCH_ENTRY(IKV_BatchMemoryAccessor, IID_IKV_BatchMemoryAccessor, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
        FEATURE_DISPATCH_ENTRIES()
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }
    // Accepts every transaction, so the test can read registers without joining first.
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override { return S_OK; }

    // Single transfers are not implemented, so a register read can get data only through
    // ReadBatches.
    STDMETHODIMP Read(IKV_Transaction*, long, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP Write(IKV_Transaction*, long, SAFEARRAY*) override { return E_NOTIMPL; }
    STDMETHODIMP get_StartMemory(long* address) override { *address = 0; return S_OK; }
    STDMETHODIMP put_StartMemory(long) override { return S_OK; }
    // -1 has the bits 0xffffffff, so the range covers the whole 32-bit address space.
    STDMETHODIMP get_EndMemory(long* address) override { *address = -1; return S_OK; }
    STDMETHODIMP put_EndMemory(long) override { return S_OK; }
    STDMETHODIMP ReadBatches(IKV_Transaction*, SAFEARRAY* requests, SAFEARRAY** data) override
    {
        ++batches;
        // A request has two elements per block. Two registers in separate blocks make four
        // elements, and 4 / 2 - 1 leaves one block in the reply.
        const long blocks = kcl::detail::VariantArrayReader(requests).count() / 2 - 1;
        std::vector<_variant_t> reply;
        for (long i = 0; i < blocks; ++i) {
            _variant_t block;
            V_VT(&block) = VT_ARRAY | VT_VARIANT;
            // Each block is a well-formed 16-bit value, so the missing block is the only thing
            // wrong with the reply.
            V_ARRAY(&block) = bytesArray({0x12, 0x34});
            reply.push_back(block);
        }
        *data = boardtest::variantArray(reply);
        return S_OK;
    }
    STDMETHODIMP WriteBatches(IKV_Transaction*, SAFEARRAY*, SAFEARRAY*) override { return E_NOTIMPL; }

    // Counts the calls, which shows whether the accessor asked again after the short reply.
    int batches = 0;
};

TEST(RegAccessorMem, ABatchReplyShortOfTheRegistersIsRefused)
{
    boardtest::Board board;
    IKV_ElectronicComponentFeaturePtr memoryFeature, registerFeature;
    auto* memory = boardtest::make<ShortBatchMemory>(memoryFeature);
    ASSERT_EQ(board.add(memoryFeature, L"mem", {{L"FeatureType", L"MemoryIn"}}), S_OK);
    boardtest::make<CKavrel::RegAccessorMemImp>(registerFeature);
    ASSERT_EQ(board.add(registerFeature, L"regs", {{L"DataLittleEndian", L"true"}}), S_OK)
        << narrow(boardtest::lastErrorText());
    const auto transaction = board.transaction();
    // The registers occupy 0x100 to 0x101 and 0x104 to 0x105, with a gap of two bytes between
    // them.
    const IKV_DatabaseObjectPtr r1 = boardtest::databaseRegister(L"R1", L"0x100", L"16");
    const IKV_DatabaseObjectPtr r2 = boardtest::databaseRegister(L"R2", L"0x104", L"16");
    // Each variant takes its own reference to the register's IDispatch, so the temporary pointers
    // may go at the end of the statement.
    SAFEARRAY* list = boardtest::variantArray({_variant_t(IDispatchPtr(r1).GetInterfacePtr()),
                                               _variant_t(IDispatchPtr(r2).GetInterfacePtr())});
    SAFEARRAY* values = nullptr;
    EXPECT_EQ(IKV_RegisterAccessorPtr(registerFeature)->ReadRegisters(transaction, list, &values), E_INVALIDARG);
    // The value that did arrive is not handed out: a short reply fails the whole call and leaves
    // the output null.
    EXPECT_EQ(values, nullptr);
    EXPECT_EQ(memory->batches, 1);
    SafeArrayDestroy(list);
}

} // namespace
