// The engine's interpreter, options, messenger and buffer objects in this process, before any
// connection: what they answer without a project, the error information they give, the sinks
// and settings the options keep, the message filter around the options' calls.
#include "ErrorReportSupport.h"
#include "FakeTerminal.h"

#include "com/BufferObject.h"
#include "com/InMemorySettings.h"
#include "com/Interpreter.h"
#include "com/Messenger.h"
#include "com/Options.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <atlbase.h>
#include <comdef.h>

#include <string>
#include <vector>

namespace {

using adaptertest::takeError;

// Makes one COM object of the given class and ties it to the engine. All objects made with the
// same engine see the same state.
template <class Class, class Interface>
ATL::CComPtr<Interface> sharing(const Kavrel::EngineRef& engine)
{
    ATL::CComObject<Class>* object = nullptr;
    EXPECT_EQ(ATL::CComObject<Class>::CreateInstance(&object), S_OK);
    ATL::CComPtr<Interface> held;
    // CreateInstance hands out the object with a reference count of 0. This call takes the first
    // reference, which the returned pointer then owns; without it nothing would keep the object
    // alive.
    object->QueryInterface(__uuidof(Interface), reinterpret_cast<void**>(&held));
    // The engine is set through the class pointer, as it is not reached through the requested
    // interface.
    object->setEngine(engine);
    return held;
}

class EngineObjects : public ::testing::Test {
protected:
    // The order of the members matters: COM comes first and the engine before the objects that
    // share it. Destruction runs the other way, so the interfaces are released while COM is still
    // initialized.
    kcl::ScopedCoInitialize m_com{COINIT_APARTMENTTHREADED};
    Kavrel::EngineRef engine{new Kavrel::EngineImplementation};
    ATL::CComPtr<IInterpreter4> interpreter = sharing<Kavrel::CInterpreter, IInterpreter4>(engine);
    ATL::CComPtr<IOptions3> options = sharing<Kavrel::COptions, IOptions3>(engine);
    ATL::CComPtr<IMessenger> messenger = sharing<Kavrel::CMessenger, IMessenger>(engine);
};

// The operation failed with E_FAIL and IInterpreter's error information holding the text.
::testing::AssertionResult failsWith(HRESULT hr, const wchar_t* text, const GUID& iid = IID_IInterpreter)
{
    // Taken before the result is looked at, so that error information left by an unexpected
    // outcome cannot be mistaken for that of the next call.
    const adaptertest::ErrorReport report = takeError();
    if (hr != E_FAIL)
        return ::testing::AssertionFailure() << "result " << std::hex << hr;
    if (report.description != text || report.guid != iid)
        return ::testing::AssertionFailure() << "description '" << static_cast<const char*>(_bstr_t(report.description.c_str()))
                                             << "'";
    return ::testing::AssertionSuccess();
}

TEST_F(EngineObjects, EveryOperationNeedsAProjectAndTheGettersDoNot)
{
    constexpr const wchar_t* kNoProject = L"No project exists";
    long value = 7;
    ATL::CComPtr<IBuffer> buffer;
    EXPECT_TRUE(failsWith(interpreter->RegisterRead(0x10, &value), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->RegisterWrite(0x10, 1), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->DebugOn(), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->RAMRead(0, 4, &buffer), kNoProject));
    // A failed read hands out no buffer.
    EXPECT_FALSE(buffer);
    EXPECT_TRUE(failsWith(interpreter->FLASHID(&value), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->ForceSA2(10, 1, 2), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->SetBuffer(0x2000, 0x100), kNoProject));
    // The setters change nothing before the first connection; the getters always answer.
    EXPECT_TRUE(failsWith(interpreter->put_LongDelay(99), kNoProject));
    EXPECT_TRUE(failsWith(interpreter->put_ShortTimeout(500), kNoProject));
    EXPECT_EQ(interpreter->get_LongDelay(&value), S_OK);
    // Still the default: the 99 above was refused and not stored for later.
    EXPECT_EQ(value, 15000);
    EXPECT_EQ(interpreter->get_ShortTimeout(&value), S_OK);
    // The refused 500 has left the short timeout at 1000 too.
    EXPECT_EQ(value, 1000);
    EXPECT_EQ(interpreter->get_LongTimeout(&value), S_OK);
    EXPECT_EQ(value, 15000);
    // The refused SetBuffer has left the address at 4096, which is 0x1000, and not at the 0x2000
    // it was given.
    EXPECT_EQ(engine->chipBufferAddress(), 4096u);

    // A null buffer is E_POINTER.
    EXPECT_EQ(interpreter->RAMWrite(nullptr), E_POINTER);
    // The pointer is checked before the project; otherwise the answer would be E_FAIL, as for the
    // other operations.
    EXPECT_EQ(interpreter->FLASHWrite(nullptr), E_POINTER);
}

TEST_F(EngineObjects, InterpreterMembersThatDoNothing)
{
    // Starts at 42 to show that the 0 is written by the call.
    long progress = 42;
    EXPECT_EQ(interpreter->get_Progress(&progress), S_OK);
    EXPECT_EQ(progress, 0);
    // Succeeds for a path that names no file, so the path plays no part in the result.
    EXPECT_EQ(interpreter->LoadDriver(_bstr_t(L"C:\\no\\such\\driver.bin")), S_OK);
    EXPECT_EQ(interpreter->Cancel(), S_OK);

    // The raw interface is not served, and says nothing.
    ATL::CComPtr<IRaw> raw;
    ASSERT_EQ(interpreter->QueryInterface(IID_IRaw, reinterpret_cast<void**>(&raw)), S_OK);
    // A made-up address that must not be followed or freed. Neither it nor the count is looked at
    // afterwards; the result and the absence of error information are what counts.
    SAFEARRAY* data = reinterpret_cast<SAFEARRAY*>(1);
    long read = 5;
    EXPECT_EQ(raw->Read(&data, 4, &read), E_FAIL);
    // In contrast to the operations above, this E_FAIL carries no description, so a client has
    // only the result code.
    EXPECT_FALSE(takeError().present);
    EXPECT_EQ(raw->Write(nullptr, 0), E_FAIL);
    EXPECT_FALSE(takeError().present);

    ATL::CComPtr<ISupportErrorInfo> support;
    ASSERT_EQ(interpreter->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), S_OK);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IInterpreter3), S_OK);
    // The object serves IInterpreter4, yet does not announce error information for it. A client
    // that asks before reading the error gets a yes for IInterpreter3 only.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IInterpreter4), S_FALSE);
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IRaw), S_FALSE);
}

TEST_F(EngineObjects, SmtRequestsMustComeByReference)
{
    SAFEARRAY* request = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT byValue;
    // Only the type and the pointer are filled in. The variant does not own the array: it is freed
    // once, at the end, through request, and clearing the variant would free it a second time.
    V_VT(&byValue) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&byValue) = request;
    // Left uninitialized on purpose of the check below: the call has to set it to empty even when
    // it fails, or the caller would hold a variant of random type.
    VARIANT response;
    EXPECT_EQ(interpreter->SMTSend(8, byValue, &response), E_FAIL);
    // No error information means the request was turned down before the engine, which would have
    // reported the missing project.
    EXPECT_FALSE(takeError().present);
    EXPECT_EQ(V_VT(&response), VT_EMPTY);

    // By reference the request reaches the engine, which has no project.
    VARIANT byReference;
    V_VT(&byReference) = VT_ARRAY | VT_BYREF | VT_VARIANT;
    // Holds the address of the local pointer, not the array itself, so request must stay in scope
    // for the calls.
    V_ARRAYREF(&byReference) = &request;
    EXPECT_TRUE(failsWith(interpreter->SMTSend(8, byReference, &response), L"No project exists"));
    VARIANT nested;
    // A reference to another variant, the form in which script languages pass their variables. It
    // is followed to the inner variant.
    V_VT(&nested) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&nested) = &byReference;
    EXPECT_TRUE(failsWith(interpreter->SMTSend(8, nested, &response), L"No project exists"));
    // The inner variant decides: an array held by value is refused even when the variant around it
    // is a reference.
    V_VARIANTREF(&nested) = &byValue;
    EXPECT_EQ(interpreter->SMTSend(8, nested, &response), E_FAIL);
    EXPECT_FALSE(takeError().present);
    SafeArrayDestroy(request);
}

TEST_F(EngineObjects, EchoPrintsOnTheTerminalWhenThereIsOne)
{
    // Without a terminal the text is dropped and the call still succeeds.
    EXPECT_EQ(interpreter->Echo(_bstr_t(L"abc")), S_OK);
    adaptertest::FakeTerminal terminal;
    engine->terminal().setTerminal(&terminal);
    EXPECT_EQ(interpreter->Echo(_bstr_t(L"abc")), S_OK);
    // A single print, so the text echoed before the terminal was set has not been kept for it. The
    // line end is added by Echo.
    EXPECT_EQ(terminal.prints, (std::vector<std::wstring>{L"abc\r\n"}));
    // The terminal is local to this test while the engine belongs to the fixture and lives longer,
    // so the engine must let go of it here.
    engine->terminal().setTerminal(nullptr);
}

// A bus dump and firmware dump sink that receives nothing.
class DumpSink : public adaptertest::NoDispatch<IDump, IFwDump> {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        // Both bases derive from IDispatch, so the conversion has to name one of them. IUnknown
        // must also give the same pointer every time, because COM compares objects by it.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IDump)
            *out = static_cast<IDump*>(this);
        else if (iid == IID_IFwDump)
            *out = static_cast<IFwDump*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    // Nothing is deleted at 0, as the sink lives on the test's stack; the count serves only to be
    // checked.
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP Received(SAFEARRAY*) override { return S_OK; }
    STDMETHODIMP Sent(SAFEARRAY*) override { return S_OK; }
    STDMETHODIMP DumpData(SAFEARRAY*) override { return S_OK; }
    STDMETHODIMP DumpFileName(BSTR) override { return S_OK; }

    // Starts at 1 for the test's own hold, so a balanced use by the options brings it back to 1.
    ULONG references = 1;
};

TEST_F(EngineObjects, OptionsKeepTheirSinksAndSettings)
{
    long connected = 5;
    EXPECT_EQ(options->get_IsConnected(&connected), S_OK);
    EXPECT_EQ(connected, 0);

    ATL::CComPtr<ISettings> current;
    EXPECT_EQ(options->get_CurrentSettings(&current), S_OK);
    // No settings are current before a connection has been tried, and the call succeeds with null.
    EXPECT_FALSE(current);
    ATL::CComPtr<IDump> dump;
    EXPECT_EQ(options->get_DumpInterface(&dump), S_OK);
    EXPECT_FALSE(dump);

    // The sinks are handed back as they were set; null clears them.
    DumpSink sink;
    EXPECT_EQ(options->put_DumpInterface(&sink), S_OK);
    EXPECT_EQ(options->get_DumpInterface(&dump), S_OK);
    // The sink is first converted to IDump, because its two interfaces lie at different addresses
    // within the object.
    EXPECT_EQ(static_cast<void*>(dump.p), static_cast<void*>(static_cast<IDump*>(&sink)));
    // CComPtr expects to be empty when its address is passed as an output; a pointer still held
    // would be overwritten without being released.
    dump.Release();
    EXPECT_EQ(options->put_DumpInterface(nullptr), S_OK);
    EXPECT_EQ(options->get_DumpInterface(&dump), S_OK);
    EXPECT_FALSE(dump);
    ATL::CComPtr<IFwDump> fwDump;
    EXPECT_EQ(options->put_FwDumpInterface(&sink), S_OK);
    EXPECT_EQ(options->get_FwDumpInterface(&fwDump), S_OK);
    EXPECT_EQ(static_cast<void*>(fwDump.p), static_cast<void*>(static_cast<IFwDump*>(&sink)));
    fwDump.Release();
    EXPECT_EQ(options->put_FwDumpInterface(nullptr), S_OK);
    EXPECT_EQ(options->get_FwDumpInterface(&fwDump), S_OK);
    EXPECT_FALSE(fwDump);
    // Every reference the options and the getters took on the sink has been given back, which
    // matters since the sink ends with this function.
    EXPECT_EQ(sink.references, 1u);

    EXPECT_EQ(options->PinConfigurationDialog(), E_FAIL);
    // Null settings are refused without a description, unlike settings that are there but connect
    // nothing.
    EXPECT_EQ(options->Connect2(nullptr), E_FAIL);
    EXPECT_FALSE(takeError().present);

    // Connect2's settings become the current ones, also when they connect nothing.
    ATL::CComObject<Kavrel::CInMemorySettings>* memory = nullptr;
    // The new object has a reference count of 0; the pointer below takes the first reference and
    // with it the ownership.
    ATL::CComObject<Kavrel::CInMemorySettings>::CreateInstance(&memory);
    ATL::CComPtr<ISettings> settings(memory);
    ATL::CComPtr<ISettings> connection;
    settings->get_SubSettings(_bstr_t(L"Connection Dialog\\Connection"), &connection);
    // "Nothing" is not a device the set-up knows, so the attempt fails after the settings have
    // been handed over.
    connection->put_Item(_bstr_t(L"conn_Device"), _bstr_t(L"Nothing"));
    EXPECT_TRUE(failsWith(options->Connect2(settings), L"The connection settings name no device to connect",
                          IID_IOptions));
    EXPECT_EQ(options->get_CurrentSettings(&current), S_OK);
    // The very same object, not a copy, and it is kept although the connection failed.
    EXPECT_EQ(current.p, settings.p);
}

TEST_F(EngineObjects, RefusedParameterTextsFailWithoutErrorInformation)
{
    // The parser refuses these texts, so the set-up with its "name no device" description is not
    // reached.
    EXPECT_EQ(options->Connect(_bstr_t(L"PORT=COM1;PORT=COM2;PROTOCOL=SERIAL1")), E_FAIL);
    EXPECT_FALSE(takeError().present);
    EXPECT_EQ(options->Connect(_bstr_t(L"PROTOCOL=SERIAL1;PORT=LPT1")), E_FAIL);
    EXPECT_FALSE(takeError().present);
}

// The machine's registry of this process replaced, for a test's life, by a volatile key: keys
// below it that are meant to last cannot be created, as a user without the right to HKLM finds.
class RefusingMachineRegistry {
public:
    RefusingMachineRegistry()
    {
        // Only the key itself is volatile: keys it creates on its way would be so too.
        HKEY parent = nullptr;
        // Results are not checked one by one: if a step fails, the handles stay null and
        // overridden stays false, which the test asserts.
        RegCreateKeyExA(HKEY_CURRENT_USER, kParent, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &parent,
                        nullptr);
        if (parent) {
            // Windows does not create a lasting key below a volatile one, and that is what makes
            // writes below this key fail.
            RegCreateKeyExA(parent, kName, 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS, nullptr, &m_key, nullptr);
            RegCloseKey(parent);
        }
        // The override holds for this process only; other programs keep seeing the real HKLM.
        overridden = m_key && RegOverridePredefKey(HKEY_LOCAL_MACHINE, m_key) == ERROR_SUCCESS;
    }
    ~RefusingMachineRegistry()
    {
        // Null restores the real key. This comes first, so that HKLM no longer leads to the test
        // key when that is closed and deleted.
        RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
        if (m_key)
            RegCloseKey(m_key);
        // Removes just the volatile key and what is below it; the parent key stays for later runs.
        RegDeleteTreeA(HKEY_CURRENT_USER, kPath);
    }
    // A copy would undo the override and close the same handle a second time.
    RefusingMachineRegistry(const RefusingMachineRegistry&) = delete;
    RefusingMachineRegistry& operator=(const RefusingMachineRegistry&) = delete;

    static constexpr const char* kParent = "Software\\Orvane\\CKavrelTests";
    static constexpr const char* kName = "RefusingMachine";
    // This has to stay kParent and kName joined, or the destructor would delete another key than
    // the one created.
    static constexpr const char* kPath = "Software\\Orvane\\CKavrelTests\\RefusingMachine";
    bool overridden = false;

private:
    HKEY m_key = nullptr;
};

TEST_F(EngineObjects, ConnectKeepsTheParametersInMemoryWhereTheRegistryRefusesThem)
{
    {
        // The replacement lasts for this block only. The settings are read after it, with the real
        // registry back in place.
        const RefusingMachineRegistry refusing;
        ASSERT_TRUE(refusing.overridden);
        // The parameters are taken; the stored settings name nothing the set-up connects.
        EXPECT_TRUE(failsWith(options->Connect(_bstr_t(L"PROTOCOL=DDC2Bi2;PORT=LPT2;SPEED=50000")),
                              L"The connection settings name no device to connect", IID_IOptions));
        HKEY key = nullptr;
        // No "Software" key was created below the replacement, so the parameters did not go to the
        // registry.
        EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Orvane\\CKavrelTests\\RefusingMachine\\Software", 0,
                                KEY_READ, &key),
                  ERROR_SUCCESS);
    }
    ATL::CComPtr<ISettings> current;
    // The current settings are there even though Connect failed, as with Connect2.
    ASSERT_EQ(options->get_CurrentSettings(&current), S_OK);
    ASSERT_TRUE(current);
    ATL::CComPtr<ISettings> parallel;
    ASSERT_EQ(current->get_SubSettings(_bstr_t(L"Connection Dialog\\Parallel"), &parallel), S_OK);
    BSTR value = nullptr;
    // LPT2 in the parameter text was turned into its address, 0x278, before it was stored; reading
    // it back shows that the writes went to memory.
    ASSERT_EQ(parallel->get_Item(_bstr_t(L"par_Port"), &value), S_OK);
    EXPECT_STREQ(value, L"0x278");
    // The text returned by get_Item belongs to the caller.
    SysFreeString(value);
}

// A message filter that counts nothing and answers as COM's default does.
class PassingFilter : public IMessageFilter {
public:
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override
    {
        if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
            *out = static_cast<IMessageFilter*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    STDMETHODIMP_(ULONG) AddRef() override { return ++references; }
    STDMETHODIMP_(ULONG) Release() override { return --references; }
    STDMETHODIMP_(DWORD) HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override { return SERVERCALL_ISHANDLED; }
    // With -1 a rejected call is given up at once instead of being tried again.
    STDMETHODIMP_(DWORD) RetryRejectedCall(HTASK, DWORD, DWORD) override { return static_cast<DWORD>(-1); }
    STDMETHODIMP_(DWORD) MessagePending(HTASK, DWORD, DWORD) override { return PENDINGMSG_WAITDEFPROCESS; }

    // Counts from 1 for the test's hold; the filter is on the stack, so Release never deletes it.
    ULONG references = 1;
};

TEST_F(EngineObjects, DisconnectRunsWithoutTheMessageFilterAndRestoresIt)
{
    PassingFilter filter;
    IMessageFilter* before = nullptr;
    // COM keeps one filter per thread and accepts one only in a single-threaded apartment, which
    // the fixture sets up. The filter that was there before is kept to be put back.
    ASSERT_EQ(CoRegisterMessageFilter(&filter, &before), S_OK);
    // Without a project Disconnect reports nothing.
    EXPECT_EQ(options->Disconnect(), S_OK);
    IMessageFilter* after = nullptr;
    // Puts the earlier filter back and receives the one registered until now. That is the test's
    // filter only if Disconnect left it registered when it returned.
    ASSERT_EQ(CoRegisterMessageFilter(before, &after), S_OK);
    EXPECT_EQ(after, &filter);
    if (after)
        after->Release();
    // COM hands the filter over with a reference, released just above. A count of 1 then shows
    // that nobody still points at the filter when it goes out of scope.
    EXPECT_EQ(filter.references, 1u);
}

TEST_F(EngineObjects, MessengerFailsWithoutErrorInformation)
{
    // Starts as a made-up address, so the null below shows that the output is cleared on failure
    // and a caller is not left with an array to free.
    SAFEARRAY* message = reinterpret_cast<SAFEARRAY*>(1);
    EXPECT_EQ(messenger->ReceiveMessage(&message), E_FAIL);
    EXPECT_FALSE(message);
    EXPECT_FALSE(takeError().present);
    // A null array is refused as a bad argument, while a real one gets the general failure below.
    EXPECT_EQ(messenger->SendMessage(nullptr), E_INVALIDARG);
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    EXPECT_EQ(messenger->SendMessage(bytes), E_FAIL);
    EXPECT_FALSE(takeError().present);
    SafeArrayDestroy(bytes);
}

// Copies the buffer's bytes and gives the array's lower bound through lower. If the buffer gives
// no array the result is empty and lower is left unchanged.
std::vector<int> bytesOf(IBuffer* buffer, LONG* lower)
{
    SAFEARRAY* array = nullptr;
    std::vector<int> bytes;
    if (FAILED(buffer->get_Buffer(&array)))
        return bytes;
    LONG upper = -1;
    SafeArrayGetLBound(array, 1, lower);
    SafeArrayGetUBound(array, 1, &upper);
    // The upper bound is inclusive: bounds 0x200 and 0x202 give three bytes.
    for (LONG index = *lower; index <= upper; ++index) {
        unsigned char byte = 0;
        SafeArrayGetElement(array, &index, &byte);
        bytes.push_back(byte);
    }
    // get_Buffer hands the array over to the caller, who has to free it.
    SafeArrayDestroy(array);
    return bytes;
}

TEST(BufferObject, MemoryImageArraysInAndOut)
{
    kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    // Element count first, then lower bound: three elements with the indexes 0x200 to 0x202. The
    // lower bound carries the memory address.
    SAFEARRAYBOUND bound{3, 0x200};
    SAFEARRAY* image = SafeArrayCreate(VT_VARIANT, 1, &bound);
    // 0x201 is left out, so that element stays an empty variant. The others become 1 and 3: for
    // 0x202 the low byte is 2, plus 1.
    for (LONG index : {0x200L, 0x202L}) {
        _variant_t element(static_cast<long>(index & 0xFF) + 1);
        SafeArrayPutElement(image, &index, &element);
    }
    const ATL::CComPtr<IBuffer> buffer = Kavrel::newBufferObject(image);
    // The image is destroyed before the buffer is read, so the buffer must hold its own copy.
    SafeArrayDestroy(image);
    long address = 0;
    long size = 0;
    buffer->get_Address(&address);
    buffer->get_Size(&size);
    EXPECT_EQ(address, 0x200);
    EXPECT_EQ(size, 3);
    // The empty element became 0xFF data.
    LONG lower = 0;
    EXPECT_EQ(bytesOf(buffer, &lower), (std::vector<int>{1, 0xFF, 3}));
    EXPECT_EQ(lower, 0x200);

    // Moved, and as the image a write sends.
    EXPECT_EQ(buffer->put_Address(0x10), S_OK);
    // The address set above replaces the old one as the lower bound of the image, while the three
    // bytes stay the same.
    const Kavrel::BufferContents contents = Kavrel::contentsOf(buffer.p);
    EXPECT_EQ(contents.address, 0x10u);
    EXPECT_EQ(contents.size, 3u);
    ASSERT_EQ(V_VT(&contents.image), VT_ARRAY | VT_VARIANT);
    SafeArrayGetLBound(V_ARRAY(&contents.image), 1, &lower);
    EXPECT_EQ(lower, 0x10);
    // 0x11 is the second byte at the new address, the one that began as an empty element. In the
    // image it is a real byte of 0xFF and no longer empty.
    LONG second = 0x11;
    _variant_t element;
    SafeArrayGetElement(V_ARRAY(&contents.image), &second, &element);
    EXPECT_EQ(V_VT(&element), VT_UI1);
    EXPECT_EQ(V_UI1(&element), 0xFF);

    // A text that is no byte leaves the image as it was.
    SAFEARRAY* text = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG first = 0;
    _variant_t word(L"abc");
    SafeArrayPutElement(text, &first, &word);
    EXPECT_HRESULT_FAILED(buffer->put_VariantBuffer(text));
    SafeArrayDestroy(text);
    buffer->get_Address(&address);
    // Still 0x10. Had the refused array been taken even in part, the address would be its lower
    // bound, 0.
    EXPECT_EQ(address, 0x10);

    ATL::CComObject<Kavrel::CBuffer>* empty = nullptr;
    ATL::CComObject<Kavrel::CBuffer>::CreateInstance(&empty);
    ATL::CComPtr<IBuffer> none(empty);
    SAFEARRAY* out = nullptr;
    // A buffer that was never filled has no array to give and fails, but its address can be read
    // and is 0.
    EXPECT_EQ(none->get_VariantBuffer(&out), E_FAIL);
    EXPECT_EQ(none->get_Address(&address), S_OK);
    EXPECT_EQ(address, 0);
}

} // namespace
