/*
 * Gives a test its own surroundings: a temporary folder, copies of the plug-in DLL in it and an
 * empty plug-in list. TestPlugin and the host load the same path, so Windows gives both one
 * module, and commands sent through the exports steer the plug-in the host uses. HostTest empties
 * the list before and after a test and points the application data folder into the temporary one.
 * The remaining functions build a fake transaction and convert between C++ values, COM arrays and
 * error information.
 */
#include "PluginHostTestSupport.h"

#include "ServerTestSupport.h"

#include "properties/PropertyContainer2Imp.h"

#include <kcl/ByteArray.h>

#include <filesystem>

namespace hosttest {

TempFolder::TempFolder()
{
    static int counter = 0;
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // Wine reuses process ids: a folder left by an earlier process is not taken over.
    do {
        // Each try takes the next number, so a taken name ending in _1 leads to _2.
        m_path = std::wstring(base) + L"kvhost_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    } while (!CreateDirectoryW(m_path.c_str(), nullptr) && GetLastError() == ERROR_ALREADY_EXISTS);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps a file that cannot be deleted, such as a DLL still loaded,
    // from throwing out of the destructor.
    std::filesystem::remove_all(m_path, ignored);
}

TestPlugin::TestPlugin(const TempFolder& folder, const wchar_t* fileName, const wchar_t* variant)
    : m_path(folder.path() + L"\\" + fileName)
{
    const std::wstring source = servertest::besideTestProgram((std::wstring(L"KvpTestPlugin_") + variant + L".dll").c_str());
    EXPECT_TRUE(CopyFileW(source.c_str(), m_path.c_str(), FALSE)) << "copy " << GetLastError();
    // This reference keeps the DLL and its log alive after the host has unloaded it.
    m_module = LoadLibraryW(m_path.c_str());
    EXPECT_NE(m_module, nullptr);
}

TestPlugin::~TestPlugin()
{
    if (m_module)
        FreeLibrary(m_module);
}

void TestPlugin::control(const std::wstring& command)
{
    using Control = int (*)(const wchar_t*);
    auto function = reinterpret_cast<Control>(reinterpret_cast<void*>(GetProcAddress(m_module, "KvpTest_Control")));
    ASSERT_NE(function, nullptr);
    // A result other than 0 means refusal. The assertion leaves just this function; the calling
    // test goes on, marked as failed.
    ASSERT_EQ(function(command.c_str()), 0) << std::string(command.begin(), command.end());
}

std::wstring TestPlugin::takeLog()
{
    using Take = int (*)(wchar_t*, int);
    auto function = reinterpret_cast<Take>(reinterpret_cast<void*>(GetProcAddress(m_module, "KvpTest_TakeLog")));
    std::vector<wchar_t> buffer(65536);
    // The marker separates a missing export or a failed call from a log that is merely empty.
    if (!function || function(buffer.data(), static_cast<int>(buffer.size())) != 0)
        return L"<no log>";
    return buffer.data();
}

HostTest::HostTest()
{
    CKavrel::PluginProxy::unloadAll();
    // The auto-connect cache of the test's own.
    const std::wstring appData = m_folder.path() + L"\\appdata";
    CreateDirectoryW(appData.c_str(), nullptr);
    _putenv_s("KAVREL_APPDATA_FOLDER", std::string(appData.begin(), appData.end()).c_str());
}

HostTest::~HostTest()
{
    // Runs before m_folder is destroyed, as Windows does not delete a loaded DLL.
    CKavrel::PluginProxy::unloadAll();
}

CKavrel::PluginPtr HostTest::load(const std::vector<std::wstring>& paths)
{
    CKavrel::PluginProxy::loadFiles(paths);
    if (CKavrel::PluginProxy::getNumberOfPlugins() == 0)
        return {};
    // Index 0 is the first plug-in by name, not the first of the given paths.
    return CKavrel::PluginProxy::getPlugin(0);
}

std::vector<std::wstring> HostTest::logged(const std::wstring& part)
{
    std::vector<std::wstring> found;
    for (const kcl::testing::LoggedLine& line : m_log.lines())
        if (line.text.find(part) != std::wstring::npos)
            found.push_back(line.text);
    return found;
}

std::wstring HostTest::errorText()
{
    return lastErrorText();
}

ATL::CComPtr<IKV_Transaction> FakeTransaction::create(long id, long status, const wchar_t* name)
{
    ATL::CComObject<FakeTransaction>* object = nullptr;
    ATL::CComObject<FakeTransaction>::CreateInstance(&object);
    // A new CComObject has no references yet; the CComPtr returned below takes the first.
    object->m_id = id;
    object->m_status = status;
    object->m_name = name;
    return ATL::CComPtr<IKV_Transaction>(object);
}

void FakeTransaction::setStatus(IKV_Transaction* transaction, long status)
{
    // The cast is valid only for transactions made by create().
    static_cast<FakeTransaction*>(transaction)->m_status = status;
}

int FakeTransaction::closedWithError(IKV_Transaction* transaction)
{
    return static_cast<FakeTransaction*>(transaction)->m_closedWithError;
}

STDMETHODIMP FakeTransaction::IsSameTransaction(IUnknown* other, VARIANT_BOOL* same)
{
    ATL::CComPtr<IKV_TransactionId> identity;
    // Stays -1 for null and for objects without IKV_TransactionId, so these match no transaction
    // whose id is 0 or higher.
    long id = -1;
    if (other && SUCCEEDED(other->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&identity))))
        identity->get_Id(&id);
    *same = id == m_id ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

STDMETHODIMP FakeTransaction::get_Name(BSTR* name)
{
    *name = SysAllocString(m_name.c_str());
    return S_OK;
}

IKV_QueryPropertyPtr settings(const std::wstring& text)
{
    return CKavrel::PropertyContainer2Imp::create(CKavrel::Properties(text));
}

SAFEARRAY* byteArray(const std::vector<unsigned char>& bytes)
{
    return kcl::toSafeArray(bytes.data(), static_cast<int>(bytes.size()));
}

SAFEARRAY* variantArray(const std::vector<_variant_t>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    // SafeArrayPutElement copies each VARIANT, so the values remain the caller's.
    for (LONG i = 0; i < static_cast<LONG>(values.size()); ++i)
        SafeArrayPutElement(array, &i, const_cast<VARIANT*>(static_cast<const VARIANT*>(&values[static_cast<size_t>(i)])));
    return array;
}

std::vector<unsigned char> bytesOf(SAFEARRAY* array)
{
    if (!array)
        return {};
    const ztk::auto_ptr<ztk::buffer> bytes = kcl::toBuffer(array);
    return std::vector<unsigned char>(bytes->data(), bytes->data() + bytes->size());
}

std::wstring lastErrorText()
{
    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so a second call without a
    // new failure returns the marker.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return L"<no error info>";
    BSTR text = nullptr;
    info->GetDescription(&text);
    std::wstring result = text ? text : L"";
    SysFreeString(text);
    info->Release();
    return result;
}

} // namespace hosttest
