/*
 * Runs a call in the process's multithreaded apartment and carries interfaces between apartments.
 * A caller outside that apartment gets a worker thread that enters it, runs the call and signals
 * an event, while the caller keeps pumping. Exceptions cross back as an exception_ptr. MtaUsage
 * and MarshalledInterface each own one COM resource and give it back in their destructors.
 */
#include "ApartmentCall.h"

#include <comdef.h>

#include "ztk/event.h"

#include <exception>
#include <thread>

namespace Console {

namespace {

using IncrementUsage = HRESULT(WINAPI*)(void**);
using DecrementUsage = HRESULT(WINAPI*)(void*);

// Bound at run time: the build targets systems that may lack them.
FARPROC comFunction(const char* name)
{
    const HMODULE ole = GetModuleHandleW(L"ole32.dll");
    return ole ? GetProcAddress(ole, name) : nullptr;
}

bool inMultithreadedApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    // The qualifier is ignored, so a thread that belongs to the apartment only implicitly, without
    // its own CoInitializeEx, counts too.
    return SUCCEEDED(CoGetApartmentType(&type, &qualifier)) && type == APTTYPE_MTA;
}

} // namespace

MtaUsage::MtaUsage()
{
    if (auto increment = reinterpret_cast<IncrementUsage>(comFunction("CoIncrementMTAUsage"))) {
        if (FAILED(increment(&m_cookie)))
            m_cookie = nullptr;
    }
}

MtaUsage::~MtaUsage()
{
    if (!m_cookie)
        return;
    if (auto decrement = reinterpret_cast<DecrementUsage>(comFunction("CoDecrementMTAUsage")))
        decrement(m_cookie);
}

MarshalledInterface::MarshalledInterface(IUnknown* object, REFIID iid) : m_iid(iid)
{
    if (!object)
        return;
    const HRESULT hr = CoMarshalInterThreadInterfaceInStream(iid, object, &m_stream);
    if (FAILED(hr)) {
        m_stream = nullptr;
        _com_issue_error(hr);
    }
}

MarshalledInterface::~MarshalledInterface()
{
    if (!m_stream)
        return;
    // CoReleaseMarshalData reads from the stream's current position, hence the rewind.
    LARGE_INTEGER start{};
    m_stream->Seek(start, STREAM_SEEK_SET, nullptr);
    CoReleaseMarshalData(m_stream);
    m_stream->Release();
}

IUnknown* MarshalledInterface::take()
{
    if (!m_stream)
        return nullptr;
    // The unmarshalling call takes the stream over, so the member is cleared first; neither the
    // destructor nor a second take() then touches it.
    IStream* stream = m_stream;
    m_stream = nullptr;
    IUnknown* object = nullptr;
    const HRESULT hr = CoGetInterfaceAndReleaseStream(stream, m_iid, reinterpret_cast<void**>(&object));
    if (FAILED(hr))
        _com_issue_error(hr);
    return object;
}

void callInMultithreadedApartment(const std::function<void()>& call)
{
    if (inMultithreadedApartment()) {
        call();
        return;
    }
    std::exception_ptr failure;
    ztk::event ended(false, true);
    std::thread worker([&] {
        const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        try {
            if (FAILED(hr))
                _com_issue_error(hr);
            call();
        } catch (...) {
            // An exception leaving a thread's function would terminate the process.
            failure = std::current_exception();
        }
        if (SUCCEEDED(hr))
            CoUninitialize();
        // Set after CoUninitialize, so the caller still serves COM calls made during the worker's
        // teardown.
        ended.set();
    });
    HANDLE handle = ended.get_handle();
    DWORD signalled = 0;
    // Handles this thread's messages and incoming COM calls until the call is done.
    if (FAILED(CoWaitForMultipleHandles(0, INFINITE, 1, &handle, &signalled)))
        WaitForSingleObject(handle, INFINITE);
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace Console
