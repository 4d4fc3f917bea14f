// A client process of the chip database library for the tests that need several processes or
// a fresh process-wide database: it runs its steps in order and prints one line per step.
//   database_probe <application data folder> step...
//   steps: get <uid> | copy <from> <to> | install <path> | rebuild | threads <uid>
// "threads" asks for the uid from several threads at once, each with its own Database object.
// A line reads "<step> <argument>: ok" or "<step> <argument>: fail 0x<code> <description>".
#include <CKavrel7.h>

#include <ErrorInfoHook.h>

#include <atlbase.h>
#include <comdef.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string description()
{
    ATL::CComPtr<IErrorInfo> info;
    ATL::CComBSTR text;
    if (GetErrorInfo(0, &info) == S_OK && info)
        info->GetDescription(&text);
    return text ? std::string(static_cast<const char*>(_bstr_t(text))) : std::string();
}

void report(const std::string& step, const std::string& argument, HRESULT hr)
{
    if (SUCCEEDED(hr))
        std::printf("%s %s: ok\n", step.c_str(), argument.c_str());
    else
        std::printf("%s %s: fail 0x%08lX %s\n", step.c_str(), argument.c_str(), static_cast<unsigned long>(hr),
                    description().c_str());
    std::fflush(stdout);
}

SAFEARRAY* oneText(const std::string& text)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG index = 0;
    ATL::CComVariant element(text.c_str());
    SafeArrayPutElement(array, &index, &element);
    return array;
}

ATL::CComPtr<IKV_Database> createDatabase()
{
    CLSID classId;
    ATL::CComPtr<IKV_Database> database;
    if (SUCCEEDED(CLSIDFromProgID(L"CKavrelDatabase7.Database", &classId)))
        database.CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER);
    return database;
}

// The first failure of the threads, or S_OK.
HRESULT getFromThreads(const std::string& uid)
{
    constexpr int kThreads = 4;
    std::atomic<HRESULT> result{S_OK};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            comsupp::ScopedComInit com;
            ATL::CComPtr<IKV_Database> database = createDatabase();
            ATL::CComPtr<IKV_DatabaseObject> object;
            const HRESULT hr = database ? database->GetObject(ATL::CComBSTR(uid.c_str()), &object) : E_NOINTERFACE;
            HRESULT expected = S_OK;
            if (FAILED(hr))
                result.compare_exchange_strong(expected, hr);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    return result;
}

int run(int count, char** arguments)
{
    ATL::CComPtr<IKV_Database> database = createDatabase();
    if (!database) {
        std::printf("cannot create CKavrelDatabase7.Database\n");
        return 2;
    }
    for (int i = 2; i < count; ++i) {
        const std::string step = arguments[i];
        if (step == "get" && i + 1 < count) {
            const std::string uid = arguments[++i];
            ATL::CComPtr<IKV_DatabaseObject> object;
            report(step, uid, database->GetObject(ATL::CComBSTR(uid.c_str()), &object));
        } else if (step == "copy" && i + 2 < count) {
            const std::string from = arguments[++i];
            const std::string to = arguments[++i];
            report(step, to, CopyFileA(from.c_str(), to.c_str(), FALSE) ? S_OK : HRESULT_FROM_WIN32(GetLastError()));
        } else if (step == "install" && i + 1 < count) {
            const std::string path = arguments[++i];
            SAFEARRAY* files = oneText(path);
            report(step, path, database->InstallDatabases(files));
            SafeArrayDestroy(files);
        } else if (step == "threads" && i + 1 < count) {
            const std::string uid = arguments[++i];
            report(step, uid, getFromThreads(uid));
        } else if (step == "rebuild") {
            report(step, "", database->Rebuild());
        } else {
            std::printf("unknown step %s\n", step.c_str());
            return 2;
        }
    }
    return 0;
}

} // namespace

int main(int count, char** arguments)
{
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (count < 2) {
        std::printf("usage: database_probe <application data folder> step...\n");
        return 2;
    }
    _putenv_s("KAVREL_APPDATA_FOLDER", arguments[1]);
    comsupp::ScopedComInit com;
    if (FAILED(com.result()))
        return 2;
    return run(count, arguments);
}
