// The engine's one text output to the client's terminal objects, and its traffic sink.
#pragma once

#include "CKavrel5Adapter.h"
#include "CKavrel7.h"
#include "ncl/Base.h"

#include <atlbase.h>

#include <cstddef>
#include <cstdint>

namespace Kavrel {

class TerminalWrapper : public ncl::RefCounted {
public:
    ~TerminalWrapper() override = default;

    void setTerminal(ITerminal* terminal) { m_terminal = terminal; }
    void setOutput(ITerminal* output) { m_output = output; }
    void setDump(IDump* dump) { m_dump = dump; }
    ITerminal* terminal() const { return m_terminal; }
    ITerminal* output() const { return m_output; }
    IDump* dump() const { return m_dump; }

    // Lines of "%04X: " and up to 16 "%02X " bytes of the buffer's Data, addresses counted from
    // address. Takes over the caller's reference.
    virtual void dumpBuffer(std::uint32_t address, IKV_Buffer* buffer);
    // "0x%.2x " per byte, in one Print. Takes over the caller's reference.
    virtual void printBytes(IKV_Buffer* buffer);
    // printf-formatted text (cut at 1023 characters) to the terminal.
    virtual void print(const char* format, ...);
    // The same to the output, or to the terminal when no output is set.
    virtual void printOutput(const char* format, ...);
    virtual void dumpReceived(const std::uint8_t* bytes, std::size_t count);
    virtual void dumpSent(const std::uint8_t* bytes, std::size_t count);

private:
    void sendDump(const std::uint8_t* bytes, std::size_t count, bool received);

    ATL::CComPtr<ITerminal> m_terminal;
    ATL::CComPtr<ITerminal> m_output;
    ATL::CComPtr<IDump> m_dump;
};

// Start address, size and the address bits they need, printed on the terminal. A failing read
// of the buffer throws _com_error.
void printBufferInfo(IKV_Buffer* buffer, TerminalWrapper& terminal);

// A new "CKavrelHelper7.BufferAccessor".
HRESULT createBufferAccessor(ATL::CComPtr<IKV_Buffer>& holder);

} // namespace Kavrel
