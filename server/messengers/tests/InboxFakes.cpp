/*
 * Plays the far side of the messengers under test by answering from scripts and keeping what it is
 * given. Arrays that come in are turned into hex lines or stored bytes, and arrays that go out are
 * built in an element type chosen by the reply or the fake. The inbox and the print recorder guard
 * their records with a mutex and signal each new entry, so a test thread can wait for a count that
 * another thread brings about. The memory fake takes no lock, so its public fields should be set
 * before another thread starts using it.
 */
#include "InboxFakes.h"

#include <kcl/PreciseTime.h>
#include <kcl/VariantArray.h>

namespace inboxtest {
namespace {

std::wstring hexLine(const wchar_t* head, SAFEARRAY* data)
{
    std::wstring line = head;
    kcl::detail::VariantArrayReader reader(data);
    for (long i = 0; i < reader.count(); ++i) {
        // An empty element has no byte value, so it is caught before the conversion and shown as a
        // gap.
        if (V_VT(&reader.at(i)) == VT_EMPTY) {
            line += L" --";
            continue;
        }
        wchar_t part[8];
        swprintf(part, 8, L" %02X", kcl::detail::toByte(reader.at(i)));
        line += part;
    }
    return line;
}

// Each element is filled as a byte and then converted in place, which VariantChangeType allows.
// The caller owns the returned array.
SAFEARRAY* typedArray(const std::vector<unsigned char>& bytes, VARTYPE type)
{
    kcl::detail::NewVariantArray array(static_cast<long>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i) {
        VARIANT& element = array.elements()[i];
        V_VT(&element) = VT_UI1;
        V_UI1(&element) = bytes[i];
        if (type != VT_UI1)
            VariantChangeType(&element, &element, 0, type);
    }
    return array.release();
}

} // namespace

STDMETHODIMP ScriptedInbox::SendMessage(IKV_Transaction*, long, SAFEARRAY* message)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_sent.push_back(hexLine(L"Send", message));
    return S_OK;
}

STDMETHODIMP ScriptedInbox::ReceiveMessage(IKV_Transaction*, long timeout, SAFEARRAY** message)
{
    Reply reply;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_timeouts.push_back(timeout);
        m_times.push_back(kcl::getPreciseTime());
        if (m_replies.empty()) {
            reply = m_whenEmpty;
        } else {
            reply = m_replies.front();
            m_replies.pop_front();
        }
        // The signal comes before the delay and the outcome, so waitForReceives counts receives
        // that have started, including those that will fail.
        m_changed.notify_all();
    }
    // The lock is already released here, so a test can queue replies or read the records while a
    // slow reply is pending.
    if (reply.delayMs)
        Sleep(reply.delayMs);
    if (FAILED(reply.failure))
        return reply.failure;
    *message = typedArray(reply.bytes, reply.type);
    return S_OK;
}

STDMETHODIMP ScriptedInbox::JoinTransaction(IKV_Transaction*)
{
    std::lock_guard<std::mutex> lock(m_lock);
    ++m_joins;
    return S_OK;
}

void ScriptedInbox::queue(Reply reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_replies.push_back(std::move(reply));
}

void ScriptedInbox::setWhenEmpty(Reply reply)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_whenEmpty = std::move(reply);
}

std::vector<std::wstring> ScriptedInbox::sent()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_sent;
}

std::vector<long> ScriptedInbox::receiveTimeouts()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_timeouts;
}

std::vector<double> ScriptedInbox::receiveTimes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_times;
}

int ScriptedInbox::joins()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_joins;
}

bool ScriptedInbox::waitForReceives(size_t count, int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // The result is the condition's final value, so a count reached right at the time-out still
    // gives true.
    return m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_times.size() >= count; });
}

STDMETHODIMP ScriptedMemory::Read(IKV_Transaction*, long address, long count, SAFEARRAY** data)
{
    readTimes.push_back(kcl::getPreciseTime());
    // The current read is already counted, so a value of 1 affects the very first read. Only the
    // low byte is set; the word reads 3 as long as its other three bytes are 0.
    if (readyAfter && static_cast<int>(readTimes.size()) >= *readyAfter)
        block[28] = 3;
    const long answered = readSize.value_or(count);
    std::vector<unsigned char> bytes(static_cast<size_t>(answered), 0);
    for (long i = 0; i < answered; ++i) {
        // With base 0x1F000, address 0x1F01C gives offset 28. Positions outside the block keep the
        // 0 they were filled with.
        const long offset = address - base + i;
        if (offset >= 0 && offset < static_cast<long>(block.size()))
            bytes[static_cast<size_t>(i)] = block[static_cast<size_t>(offset)];
    }
    // The memory objects of the plug-ins answer 32-bit elements.
    *data = typedArray(bytes, VT_I4);
    return S_OK;
}

STDMETHODIMP ScriptedMemory::Write(IKV_Transaction*, long address, SAFEARRAY* data)
{
    // A failing write returns before it is recorded or stored.
    if (failingWrite && *failingWrite == m_writeCount++)
        return E_ACCESSDENIED;
    m_writes += hexLine((L"Write +" + std::to_wstring(address - base)).c_str(), data) + L"\n";
    kcl::detail::VariantArrayReader reader(data);
    for (long i = 0; i < reader.count(); ++i) {
        const long offset = address - base + i;
        // An empty element leaves the byte in the block as it was.
        if (offset >= 0 && offset < static_cast<long>(block.size()) && V_VT(&reader.at(i)) != VT_EMPTY)
            block[static_cast<size_t>(offset)] = kcl::detail::toByte(reader.at(i));
    }
    return S_OK;
}

std::wstring ScriptedMemory::takeWrites()
{
    std::wstring taken;
    taken.swap(m_writes);
    return taken;
}

ATL::CComPtr<IKV_PrintListener> PrintRecorder::create()
{
    ATL::CComObject<PrintRecorder>* object = nullptr;
    ATL::CComObject<PrintRecorder>::CreateInstance(&object);
    // CreateInstance hands out an object with a reference count of 0; this pointer takes the first
    // reference.
    return ATL::CComPtr<IKV_PrintListener>(object);
}

STDMETHODIMP PrintRecorder::OnPrint(BSTR text)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_heard.emplace_back(text ? text : L"");
    m_changed.notify_all();
    // The line is kept even when the listener is set to fail.
    return m_failing ? E_FAIL : S_OK;
}

std::vector<std::wstring> PrintRecorder::waitFor(size_t count, int ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // A time-out is not reported here: the caller gets whatever arrived and finds the shortfall by
    // comparing.
    m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_heard.size() >= count; });
    return m_heard;
}

std::vector<std::wstring> PrintRecorder::heard()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_heard;
}

std::vector<unsigned char> printMessage(const std::string& format, const std::vector<unsigned char>& values)
{
    std::vector<unsigned char> message{0x0D};
    message.insert(message.end(), format.begin(), format.end());
    message.push_back(0);
    message.insert(message.end(), values.begin(), values.end());
    return message;
}

} // namespace inboxtest
