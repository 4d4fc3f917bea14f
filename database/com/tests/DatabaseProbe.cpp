// A client process of the chip database library for the tests that need several processes or
// a fresh process-wide database: it runs its steps in order and prints one line per step.
//   database_probe <application data folder> step...
//   steps: get <uid> | show <uid> | find <name> <value> | copy <from> <to> | install <path>
//          | rebuild | threads <uid>
// "threads" asks for the uid from several threads at once, each with its own Database object.
// "show" lists the object's properties, references and collections, "find" the uids found.
// A line reads "<step> <argument>: ok[ <answer>]" or "<step> <argument>: fail 0x<code> <description>".
#include <CKavrel7.h>

#include <ErrorInfoHook.h>

#include <atlbase.h>
#include <comdef.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

// GetErrorInfo also clears the thread's error object, so this gives the text once per failure and
// must run on the thread that made the failing call. Without an error object the result is empty.
std::string description()
{
    ATL::CComPtr<IErrorInfo> info;
    ATL::CComBSTR text;
    if (GetErrorInfo(0, &info) == S_OK && info)
        info->GetDescription(&text);
    return text ? std::string(static_cast<const char*>(_bstr_t(text))) : std::string();
}

// Asks for the description only after a failure, so it has to be called before another COM call
// replaces the error object.
void report(const std::string& step, const std::string& argument, HRESULT hr, const std::string& answer = "")
{
    if (SUCCEEDED(hr))
        std::printf("%s %s: ok%s%s\n", step.c_str(), argument.c_str(), answer.empty() ? "" : " ", answer.c_str());
    else
        std::printf("%s %s: fail 0x%08lX %s\n", step.c_str(), argument.c_str(), static_cast<unsigned long>(hr),
                    description().c_str());
    // Output to a pipe is buffered; flushing lets a waiting test see each step as it ends and
    // keeps the line if the process is killed later.
    std::fflush(stdout);
}

// The array is the caller's to destroy. SafeArrayPutElement stores a copy, so the local element
// can free its own text.
SAFEARRAY* oneText(const std::string& text)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, 1);
    LONG index = 0;
    ATL::CComVariant element(text.c_str());
    SafeArrayPutElement(array, &index, &element);
    return array;
}

// Goes through the registered ProgID, as a client would. The result is null when the class is not
// registered or cannot be created.
ATL::CComPtr<IKV_Database> createDatabase()
{
    CLSID classId;
    ATL::CComPtr<IKV_Database> database;
    if (SUCCEEDED(CLSIDFromProgID(L"CKavrelDatabase7.Database", &classId)))
        database.CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER);
    return database;
}

// The elements of a returned array as texts (objects by their uid), joined by ",".
std::string joined(SAFEARRAY* array)
{
    // Takes over the array and destroys it before returning, so callers must not use it again; a
    // null array gives the empty text.
    std::string text;
    if (!array)
        return text;
    // These bounds describe an empty array, so nothing is read if the calls below do not set them.
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    for (LONG i = lower; i <= upper; ++i) {
        ATL::CComVariant element;
        SafeArrayGetElement(array, &i, &element);
        ATL::CComBSTR item;
        if (element.vt == VT_DISPATCH) {
            // An element without the wanted interface leaves the item null and appears as an empty
            // text.
            ATL::CComQIPtr<IKV_DatabaseObject> object(element.pdispVal);
            if (object)
                object->get_Uid(&item);
        } else if (element.vt == VT_BSTR) {
            item = element.bstrVal;
        }
        // The separator depends on the position, not on the text, so an empty item stays visible:
        // "a", "" and "c" give "a,,c".
        if (i > lower)
            text += ",";
        text += item ? static_cast<const char*>(_bstr_t(item)) : "";
    }
    SafeArrayDestroy(array);
    return text;
}

// Properties, references, collection names and members of an object, or the first failure.
HRESULT show(IKV_Database* database, const std::string& uid, std::string& answer)
{
    ATL::CComPtr<IKV_DatabaseObject> object;
    HRESULT hr = database->GetObject(ATL::CComBSTR(uid.c_str()), &object);
    // One variable serves all the calls below; joined destroys each array before the next call
    // overwrites the pointer.
    SAFEARRAY* list = nullptr;
    if (FAILED(hr) || FAILED(hr = object->GetProperties(&list)))
        return hr;
    answer = joined(list) + " |";
    if (FAILED(hr = object->GetReferences(&list)))
        return hr;
    answer += " " + joined(list) + " |";
    if (FAILED(hr = object->GetCollectionNames(&list)))
        return hr;
    const std::string names = joined(list);
    // Splits the names at the commas. For "Features,Registers" the first name ends at 8 and the
    // next starts at 9; there find returns npos, min makes it 18, and start becomes 19, which ends
    // the loop. An empty list skips the loop.
    for (size_t start = 0; start < names.size();) {
        const size_t end = std::min(names.find(',', start), names.size());
        const std::string name = names.substr(start, end - start);
        if (FAILED(hr = object->GetCollection(ATL::CComBSTR(name.c_str()), &list)))
            return hr;
        answer += " " + name + "=" + joined(list);
        start = end + 1;
    }
    return S_OK;
}

HRESULT find(IKV_Database* database, const std::string& name, const std::string& value, std::string& answer)
{
    // The filter is a flat list with the name at index 0 and the value at index 1.
    SAFEARRAY* filter = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    LONG index = 0;
    for (const std::string* text : {&name, &value}) {
        ATL::CComVariant element(text->c_str());
        SafeArrayPutElement(filter, &index, &element);
        ++index;
    }
    SAFEARRAY* found = nullptr;
    const HRESULT hr = database->FindObjects(filter, &found);
    // The filter stays this function's own, so it is destroyed whether or not the search
    // succeeded.
    SafeArrayDestroy(filter);
    if (SUCCEEDED(hr))
        answer = joined(found);
    return hr;
}

// The first failure of the threads, or S_OK.
HRESULT getFromThreads(const std::string& uid)
{
    constexpr int kThreads = 4;
    std::atomic<HRESULT> result{S_OK};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&] {
            // COM is initialized per thread. Declared first, this is destroyed last, after both
            // pointers have been released.
            comsupp::ScopedComInit com;
            ATL::CComPtr<IKV_Database> database = createDatabase();
            ATL::CComPtr<IKV_DatabaseObject> object;
            // A thread that could not create its Database object reports this code in place of a
            // call's result.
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

// Runs the steps on one Database object that lives until the end. A failed step is only printed
// and the next one still runs; the return value is 2 when the object cannot be created or a step
// is unknown, otherwise 0.
int run(int count, char** arguments)
{
    ATL::CComPtr<IKV_Database> database = createDatabase();
    if (!database) {
        std::printf("cannot create CKavrelDatabase7.Database\n");
        return 2;
    }
    for (int i = 2; i < count; ++i) {
        const std::string step = arguments[i];
        // Each step takes its arguments by advancing i, so with "get chip1 rebuild" the loop goes
        // on at "rebuild". A step whose arguments are missing fails the count test and ends as an
        // unknown step.
        if (step == "get" && i + 1 < count) {
            const std::string uid = arguments[++i];
            ATL::CComPtr<IKV_DatabaseObject> object;
            report(step, uid, database->GetObject(ATL::CComBSTR(uid.c_str()), &object));
        } else if (step == "show" && i + 1 < count) {
            const std::string uid = arguments[++i];
            std::string answer;
            const HRESULT hr = show(database, uid, answer);
            report(step, uid, hr, answer);
        } else if (step == "find" && i + 2 < count) {
            const std::string name = arguments[++i];
            const std::string value = arguments[++i];
            std::string answer;
            const HRESULT hr = find(database, name, value, answer);
            report(step, name + "=" + value, hr, answer);
        } else if (step == "copy" && i + 2 < count) {
            const std::string from = arguments[++i];
            const std::string to = arguments[++i];
            // FALSE lets the copy overwrite an existing target.
            report(step, to, CopyFileA(from.c_str(), to.c_str(), FALSE) ? S_OK : HRESULT_FROM_WIN32(GetLastError()));
        } else if (step == "install" && i + 1 < count) {
            const std::string path = arguments[++i];
            SAFEARRAY* files = oneText(path);
            report(step, path, database->InstallDatabases(files));
            // Destroyed after the report, since the call has finished with the array by then.
            SafeArrayDestroy(files);
        } else if (step == "threads" && i + 1 < count) {
            const std::string uid = arguments[++i];
            report(step, uid, getFromThreads(uid));
        } else if (step == "rebuild") {
            // The empty argument still leaves its space, so the line reads "rebuild : ok".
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
    // Keeps Windows from showing an error box, which would leave a crashed probe waiting for a
    // user and the test waiting for the probe.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
    if (count < 2) {
        std::printf("usage: database_probe <application data folder> step...\n");
        return 2;
    }
    // Set before the first Database object is created, so that the library finds the given folder
    // from its first use.
    _putenv_s("KAVREL_APPDATA_FOLDER", arguments[1]);
    // Lives longer than run, so the Database object held there is released before this is
    // destroyed.
    comsupp::ScopedComInit com;
    if (FAILED(com.result()))
        return 2;
    return run(count, arguments);
}
