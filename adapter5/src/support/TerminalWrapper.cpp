/*
 * Formats text and buffer contents for the client's terminal objects and hands raw traffic to a
 * dump sink. Calls with no receiver set do nothing, so callers need not check first. The buffer
 * printing methods collect all bytes through bufferBytes before they format them, while sendDump
 * builds a temporary array for each transfer. The Print, Received and Sent results are not
 * examined, so output failures stay unnoticed by the caller.
 */
#include "support/TerminalWrapper.h"

#include <comdef.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace Kavrel {
namespace {

constexpr std::size_t kPrintBuffer = 1024;

void printTo(ITerminal* target, const char* format, va_list arguments)
{
    char text[kPrintBuffer];
    std::vsnprintf(text, sizeof text, format, arguments);
    target->Print(_bstr_t(text));
}

// The low byte of each element of the buffer's Data; false when it cannot be read.
bool bufferBytes(IKV_Buffer* buffer, std::string& bytes)
{
    SAFEARRAY* data = nullptr;
    if (!buffer || FAILED(buffer->get_Data(&data)) || !data)
        return false;
    LONG lower = 0;
    LONG upper = -1;
    VARIANT* elements = nullptr;
    // The order matters: the data is locked last, so the unlock inside the block below is due
    // exactly when ok is true.
    bool ok = SUCCEEDED(SafeArrayGetLBound(data, 1, &lower)) && SUCCEEDED(SafeArrayGetUBound(data, 1, &upper)) &&
              SUCCEEDED(SafeArrayAccessData(data, reinterpret_cast<void**>(&elements)));
    if (ok) {
        for (LONG index = 0; index <= upper - lower; ++index)
            bytes += static_cast<char>(elements[index].bVal);
        SafeArrayUnaccessData(data);
    }
    // The array returned by get_Data belongs to this function. It has to be unlocked by now, since
    // a locked array cannot be destroyed.
    SafeArrayDestroy(data);
    return ok;
}

} // namespace

void TerminalWrapper::dumpBuffer(std::uint32_t address, IKV_Buffer* buffer)
{
    ATL::CComPtr<IKV_Buffer> owned;
    // Attach adopts the reference without adding one, and does so before the terminal check, so
    // the buffer is released on every return path.
    owned.Attach(buffer);
    if (!m_terminal)
        return;
    std::string bytes;
    if (!bufferBytes(buffer, bytes))
        return;
    // With 18 bytes from 0x100 this prints a line "0100: " with 16 bytes and a line "0110: " with
    // 2. An empty buffer prints nothing.
    for (std::size_t offset = 0; offset < bytes.size(); offset += 16, address += 16) {
        std::string line;
        char item[16];
        std::snprintf(item, sizeof item, "%04X: ", static_cast<unsigned>(address));
        line += item;
        for (std::size_t index = offset; index < bytes.size() && index < offset + 16; ++index) {
            // The cast stops sign extension: a negative char 0xFF would otherwise be printed as
            // FFFFFFFF.
            std::snprintf(item, sizeof item, "%02X ", static_cast<unsigned char>(bytes[index]));
            line += item;
        }
        line += "\r\n";
        m_terminal->Print(_bstr_t(line.c_str()));
    }
}

void TerminalWrapper::printBytes(IKV_Buffer* buffer)
{
    ATL::CComPtr<IKV_Buffer> owned;
    owned.Attach(buffer);
    if (!m_terminal)
        return;
    std::string bytes;
    if (!bufferBytes(buffer, bytes))
        return;
    std::string text;
    for (char byte : bytes) {
        char item[8];
        std::snprintf(item, sizeof item, "0x%.2x ", static_cast<unsigned char>(byte));
        text += item;
    }
    // Unlike dumpBuffer, this still calls Print for an empty buffer, with an empty text.
    m_terminal->Print(_bstr_t(text.c_str()));
}

void TerminalWrapper::print(const char* format, ...)
{
    if (!m_terminal)
        return;
    va_list arguments;
    va_start(arguments, format);
    printTo(m_terminal, format, arguments);
    va_end(arguments);
}

void TerminalWrapper::printOutput(const char* format, ...)
{
    ITerminal* target = m_output ? m_output.p : m_terminal.p;
    if (!target)
        return;
    va_list arguments;
    va_start(arguments, format);
    printTo(target, format, arguments);
    va_end(arguments);
}

void TerminalWrapper::dumpReceived(const std::uint8_t* bytes, std::size_t count)
{
    sendDump(bytes, count, true);
}

void TerminalWrapper::dumpSent(const std::uint8_t* bytes, std::size_t count)
{
    sendDump(bytes, count, false);
}

void TerminalWrapper::sendDump(const std::uint8_t* bytes, std::size_t count, bool received)
{
    if (!m_dump)
        return;
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(count));
    if (!array)
        return;
    void* data = nullptr;
    if (SUCCEEDED(SafeArrayAccessData(array, &data))) {
        if (count)
            memcpy(data, bytes, count);
        // The array is unlocked before the sink sees it and destroyed after the call, so a sink
        // that wants the bytes later needs its own copy.
        SafeArrayUnaccessData(array);
        if (received)
            m_dump->Received(array);
        else
            m_dump->Sent(array);
    }
    SafeArrayDestroy(array);
}

void printBufferInfo(IKV_Buffer* buffer, TerminalWrapper& terminal)
{
    long start = 0;
    long size = 0;
    HRESULT hr = buffer->get_Address(&start);
    if (SUCCEEDED(hr))
        hr = buffer->get_Size(&size);
    if (FAILED(hr))
        _com_issue_errorex(hr, buffer, IID_IKV_Buffer);
    // The width follows from the last address used, not from the size: 0x10 bytes from 0xFFF0 end
    // at 0xFFFF and need 16 bits, 0x20 bytes end at 0x1000F and need 20.
    const std::uint32_t last = static_cast<std::uint32_t>(start) + static_cast<std::uint32_t>(size) - 1;
    const int bits = last < 0x100 ? 8 : last < 0x10000 ? 16 : last < 0x100000 ? 20 : last < 0x1000000 ? 24 : 32;
    terminal.print("\r\n");
    terminal.print(" - Start address: 0x%08X\r\n", static_cast<unsigned>(start));
    terminal.print(" - Buffer size: %d ( 0x%08X ) Bytes\r\n", static_cast<int>(size), static_cast<unsigned>(size));
    terminal.print(" - Minimal address space required: %d bits\r\n", bits);
}

HRESULT createBufferAccessor(ATL::CComPtr<IKV_Buffer>& holder)
{
    CLSID clsid{};
    HRESULT hr = CLSIDFromProgID(L"CKavrelHelper7.BufferAccessor", &clsid);
    if (FAILED(hr))
        return hr;
    // The old object is released first because the call below writes straight into the raw
    // pointer. An unknown ProgID returns earlier and leaves the holder as it was.
    holder.Release();
    return CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IKV_Buffer, reinterpret_cast<void**>(&holder.p));
}

} // namespace Kavrel
