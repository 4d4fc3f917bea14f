// The terminal's RAM, NVRAM and flash commands, through the helper library's buffer accessor.
#include "com/TerminalEngine.h"

#include "support/TerminalWrapper.h"
#include "terminal/LineScanner.h"

namespace Kavrel {

using namespace terminal;

namespace {

// Carries its own line break, because reported prints the fixed text without adding one.
constexpr const char* kFailed = "Failed to execute command.\r\n";
constexpr std::size_t kFileNameCapacity = 128;
// The leading space continues a progress line, as in "Erasing FLASH... Failed.". It is the text
// for unknown exceptions and for COM errors without a description; the prefix passed beside it
// goes before exception messages.
constexpr const char* kFlashFailed = " Failed.\r\n";

// Returns a usable accessor or throws _com_error, so callers can dereference it untested. The null
// test covers a creation that reports success without delivering an object.
ATL::CComPtr<IKV_Buffer> newAccessor()
{
    ATL::CComPtr<IKV_Buffer> accessor;
    _com_util::CheckError(createBufferAccessor(accessor));
    if (!accessor)
        _com_issue_error(E_POINTER);
    return accessor;
}

// The file loaded into a new accessor whose address is shifted by the offset.
ATL::CComPtr<IKV_Buffer> loadShifted(const std::string& path, std::uint32_t offset)
{
    ATL::CComPtr<IKV_Buffer> accessor = newAccessor();
    _com_util::CheckError(accessor->Load(_bstr_t(path.c_str())));
    // The address is read after Load, so the offset is added to whatever the accessor holds once
    // the file is in.
    long address = 0;
    _com_util::CheckError(accessor->get_Address(&address));
    // Adding as unsigned makes the sum wrap at 32 bits instead of overflowing a signed long:
    // 0x1000 plus 0x200 gives 0x1200, and 0xFFFFFF00 plus 0x200 gives 0x100.
    _com_util::CheckError(accessor->put_Address(static_cast<long>(static_cast<std::uint32_t>(address) + offset)));
    return accessor;
}

} // namespace

// Shared body of the three read commands, which differ in the syntax text and in the engine method
// passed as read. The whole line is parsed before the board is accessed.
bool CTerminalEngine::readMemory(const char* rest, const char* syntax,
                                 void (EngineImplementation::*read)(std::uint32_t, std::uint32_t,
                                                                    ATL::CComPtr<IKV_Buffer>&))
{
    std::uint32_t address = 0;
    std::uint32_t count = 0;
    if (!readNumber(rest, address) || !readNumber(rest, count)) {
        print("%s", syntax);
        return false;
    }
    std::string name;
    // The optional third operand picks the destination: with a name the block is saved to that
    // file, without one it is dumped on the terminal.
    const bool toFile = readToken(rest, kFileNameCapacity, name);
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        ATL::CComPtr<IKV_Buffer> buffer;
        ((*m_engine).*read)(address, count, buffer);
        // A read that returns without a buffer becomes a COM error, which reported prints, instead
        // of a null dereference below.
        if (!buffer)
            _com_issue_error(E_POINTER);
        // Detach gives up the reference without releasing it, so that duty passes to dumpBuffer. A
        // failed Save throws and fails the command; a successful one prints nothing here.
        if (toFile)
            _com_util::CheckError(buffer->Save(_bstr_t(absolutePath(name).c_str())));
        else
            m_engine->terminal().dumpBuffer(address, buffer.Detach());
        return true;
    });
}

// Shared by the RAM and NVRAM file writes. RAMWrite and RAMWrite2 even pass the same engine method
// and differ only in their texts.
bool CTerminalEngine::writeMemory(const char* rest, const char* syntax, const char* success,
                                  void (EngineImplementation::*write)(IKV_Buffer*))
{
    std::string name;
    if (!readToken(rest, kFileNameCapacity, name)) {
        print("%s", syntax);
        return false;
    }
    std::uint32_t offset = 0;
    // The result is ignored because the operand is optional; this relies on readNumber leaving the
    // 0 alone when there is no number. Though the syntax text calls it an address, loadShifted
    // adds it to the file's own address.
    readNumber(rest, offset);
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        const ATL::CComPtr<IKV_Buffer> buffer = loadShifted(absolutePath(name), offset);
        ((*m_engine).*write)(buffer);
        print("%s", success);
        return true;
    });
}

// Builds a filled buffer on the host and sends it through the same engine method as a file write.
bool CTerminalEngine::fillMemory(const char* rest, const char* syntax, const char* success,
                                 void (EngineImplementation::*write)(IKV_Buffer*))
{
    std::uint32_t address = 0;
    std::uint32_t count = 0;
    std::uint32_t value = 0;
    if (!readNumber(rest, address) || !readNumber(rest, count) || !readNumber(rest, value)) {
        print("%s", syntax);
        return false;
    }
    // 255 passes and 256 is refused. This comes before the line-end test, so a line with both
    // mistakes reports the value.
    if (value > 0xFF) {
        print("Syntax error: fill value must be a byte (0-255)\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        const ATL::CComPtr<IKV_Buffer> buffer = newAccessor();
        // Both calls get the same start address. The casts keep the 32 bits where long has that
        // width: 0x80000000 travels as -2147483648.
        _com_util::CheckError(buffer->put_Address(static_cast<long>(address)));
        _com_util::CheckError(buffer->Fill(static_cast<long>(address), static_cast<long>(count), static_cast<long>(value)));
        ((*m_engine).*write)(buffer);
        print("%s", success);
        return true;
    });
}

bool CTerminalEngine::writeFlash(const char* rest, const char* syntax, void (EngineImplementation::*write)(IKV_Buffer*))
{
    std::string name;
    if (!readToken(rest, kFileNameCapacity, name)) {
        print("%s", syntax);
        return false;
    }
    std::uint32_t offset = 0;
    readNumber(rest, offset);
    if (!requireLineEnd(rest))
        return false;
    // Printed once the syntax is accepted, so the outcome continues this line. Loading happens
    // after it, inside reported, so a file that cannot be loaded also shows up as a failed write.
    // A COM error with a description prints that description without "FAILED.".
    print("Writing FLASH... ");
    return reported(
        "FAILED.\r\n",
        [&] {
            const ATL::CComPtr<IKV_Buffer> buffer = loadShifted(absolutePath(name), offset);
            // Runs after the shift and before the write, so it sees the buffer as it will be sent,
            // and the information is out even if the write fails.
            printBufferInfo(buffer, m_engine->terminal());
            ((*m_engine).*write)(buffer);
            print("Done.\r\n");
            return true;
        },
        "FAILED.\r\n");
}

bool CTerminalEngine::ramRead(const char* rest)
{
    return readMemory(rest, "Syntax error: RAMRead addr count [BUF]\r\n", &EngineImplementation::ramReadToBuffer);
}

bool CTerminalEngine::nvramRead(const char* rest)
{
    return readMemory(rest, "Syntax error: NVRAMRead addr count [file]\r\n", &EngineImplementation::nvramReadToBuffer);
}

bool CTerminalEngine::flashRead(const char* rest)
{
    return readMemory(rest, "Syntax error: FLASHRead addr count [file]\r\n", &EngineImplementation::flashReadToBuffer);
}

bool CTerminalEngine::ramWrite2(const char* rest)
{
    return writeMemory(rest, "Syntax error: RAMWrite2 filename [address]\r\n", "RAMWrite2: Command Successful.\r\n",
                       &EngineImplementation::ramWriteFromBuffer);
}

bool CTerminalEngine::ramWrite(const char* rest)
{
    return writeMemory(rest, "Syntax error: RAMWrite filename [address]\r\n", "RAMWrite: Command Successful.\r\n",
                       &EngineImplementation::ramWriteFromBuffer);
}

bool CTerminalEngine::nvramWrite(const char* rest)
{
    return writeMemory(rest, "Syntax error: NVRAMWrite filename [address]\r\n", "NVRAMWrite: Command Successful.\r\n",
                       &EngineImplementation::nvramWriteFromBuffer);
}

bool CTerminalEngine::ramFill(const char* rest)
{
    return fillMemory(rest, "Syntax error: RAMFill address count value\r\n", "RAMFill: Command Successful.\r\n",
                      &EngineImplementation::ramWriteFromBuffer);
}

bool CTerminalEngine::nvramFill(const char* rest)
{
    return fillMemory(rest, "Syntax error: NVRAMFill address count value\r\n", "NVRAMFill: Command Successful.\r\n",
                      &EngineImplementation::nvramWriteFromBuffer);
}

bool CTerminalEngine::flashWrite(const char* rest)
{
    return writeFlash(rest, "Syntax error: FLASHWrite filename [address]\r\n",
                      &EngineImplementation::flashWriteFromBuffer);
}

bool CTerminalEngine::fastFlashWrite(const char* rest)
{
    return writeFlash(rest, "Syntax error: FastFLASHWrite filename [address]\r\n",
                      &EngineImplementation::fastFlashWriteFromBuffer);
}

bool CTerminalEngine::flashErase(const char* rest)
{
    // Stays 0xFFFF when the line names no sector, the case that the command table describes as
    // erasing the FLASH rather than a single sector.
    std::uint32_t sector = 0xFFFF;
    readNumber(rest, sector);
    if (!requireLineEnd(rest))
        return false;
    print("Erasing FLASH...");
    return reported(
        kFlashFailed,
        [&] {
            m_engine->flashErase(sector);
            print(" Done.\r\n");
            return true;
        },
        "Failed.\r\n");
}

bool CTerminalEngine::flashCrc(const char* rest)
{
    std::uint32_t address = 0;
    std::uint32_t count = 0;
    if (!readNumber(rest, address) || !readNumber(rest, count)) {
        print("Syntax error: FLASHCRC addr count [crc]\r\n");
        return false;
    }
    std::uint32_t expected = 0;
    // Remembers whether a CRC was given, since an expected value of 0 is a valid operand and
    // cannot mark its absence.
    const bool check = readNumber(rest, expected);
    if (!requireLineEnd(rest))
        return false;
    print("Calculating CRC...");
    // Declared outside the body because reported hands back only success or failure.
    std::uint32_t crc = 0;
    if (!reported(
            kFlashFailed,
            [&] {
                crc = m_engine->flashCrc(address, count);
                return true;
            },
            "Failed.\r\n"))
        return false;
    // Leaves the line open for the comparison and pads to four digits, so 0xAB prints as 0x00AB.
    print(" Done. CRC: 0x%04lX", static_cast<unsigned long>(crc));
    if (!check) {
        print("\r\n");
        return true;
    }
    // Equal values complete the line as "CRC: 0x1A2B == 0x1A2B". The comparison covers all 32
    // bits, not just the four digits padded for.
    if (crc == expected) {
        print(" == 0x%04lX\r\n", static_cast<unsigned long>(expected));
        return true;
    }
    // A CRC that differs from the expected one fails the line (and so a batch file).
    print(" != 0x%04X Failed!\r\n", static_cast<unsigned>(expected));
    return false;
}

} // namespace Kavrel
