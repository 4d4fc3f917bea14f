/*
 * Turns one text line into a board action: the first table keyword that matches picks a member
 * function, which gets the rest of the line, and a line that matches none is tried as a register
 * read or write. Modern and legacy lines have separate tables but follow the same path. Text goes
 * through print to the engine's terminal, so setEngine has to come first; without an engine
 * Execute fails and print is silent. Handlers answer true or false, and Execute turns that, or an
 * exception, into S_OK or E_FAIL. Help and Match search the modern table by the beginning of a
 * word.
 */
#include "com/TerminalEngine.h"

#include "com/AnsiText.h"
#include "terminal/LineScanner.h"

#include <cstdarg>
#include <cstdio>

namespace Kavrel {

using namespace terminal;

namespace {

// Limit handed to readToken for the command word that Help and Match look up.
constexpr std::size_t kWordCapacity = 256;

// The empty defaults serve legacyTable, whose entries the Help and Match methods do not search.
std::shared_ptr<const TerminalCommand> entry(const char* keyword, TerminalCommand::Handler handler,
                                             const char* usage = "", const char* description = "")
{
    return std::make_shared<const TerminalCommand>(TerminalCommand{keyword, handler, usage, description});
}

// The commands of the table that begin with the word, in table order.
std::vector<const TerminalCommand*> commandsBeginningWith(const std::string& word)
{
    // The plain pointers stay valid because the table is a static that nothing changes once it is
    // built. For "nvram" this gives nvramread, nvramwrite and nvramfill.
    std::vector<const TerminalCommand*> found;
    for (const auto& command : CTerminalEngine::commandTable())
        if (keywordBeginsWith(command->keyword, word))
            found.push_back(command.get());
    return found;
}

} // namespace

CTerminalEngine::CTerminalEngine() = default;

const CommandTable& CTerminalEngine::commandTable()
{
    using E = CTerminalEngine;
    // Order matters: executeLine runs the first entry that matches, so ramwrite2 stands before
    // ramwrite, resetandforcesa before reset and forcesa2 before forcesa; the shorter keyword,
    // tried first, could claim the longer one's line. Commands bound to notImplemented are listed
    // too, so Help and Match find them and their lines do not fall through to registerShorthand.
    static const CommandTable table{
        entry("regread", &E::regRead, "RegRead reg [count]", "Reads a register value."),
        entry("regwrite", &E::regWrite, "RegWrite reg value", "Writes a value to a register."),
        entry("ramread", &E::ramRead, "RAMRead addr count [filename]", "Reads a memory block from RAM."),
        entry("ramwrite2", &E::ramWrite2, "RAMWrite2 filename [address]", "Writes a memory block to RAM."),
        entry("ramwrite", &E::ramWrite, "RAMWrite filename [address]", "Writes a memory block to RAM."),
        entry("ramfill", &E::ramFill, "RAMFill address count value", "Fills a memory block with specified value."),
        entry("nvramread", &E::nvramRead, "NVRAMRead addr count [filename]", "Reads a memory block from NVRAM."),
        entry("nvramwrite", &E::nvramWrite, "NVRAMWrite filename [adderss]", "Writes a memory block to NVRAM."),
        entry("nvramfill", &E::nvramFill, "NVRAMFill address count value", "Fills a NVRAM block with specified value."),
        entry("flashread", &E::flashRead, "FLASHRead addr count [filename]", "Reads a memory block from FLASH."),
        entry("flashwrite", &E::flashWrite, "FLASHWrite filename [address]", "Writes a memory block to FLASH."),
        entry("fastflashwrite", &E::fastFlashWrite, "FastFLASHWrite filename [address]",
              "Writes a memory block to FLASH."),
        entry("flasherase", &E::flashErase, "FLASHErase [sector]",
              "Erases the FLASH. Optional parameter allows erasing of a single sector."),
        entry("flashcrc", &E::flashCrc, "FLASHCRC addr count [crc]", "Calculates CRC of a FLASH memory block."),
        entry("flashid", &E::flashId, "FLASHID", "Retrieves FLASH chip id."),
        entry("debugon", &E::debugOn, "DebugOn", "Sets the board into debug mode."),
        entry("debugoff", &E::debugOff, "DebugOff", "Restores normal board operating mode."),
        entry("resetandforcesa", &E::notImplemented, "ResetAndForceSA code timeout",
              "Resets the board and executes ForceSA without any delay."),
        entry("reset", &E::reset, "Reset [code]", "Resets the board to standalone."),
        entry("appstest", &E::appsTest, "AppsTest test_no [param [param...]]", "Executes AppsTest command."),
        entry("run", &E::run, "Run address", "Execute code at specified address."),
        entry("i2cread", &E::i2cRead, "I2CRead devaddr regaddr length", "Instructs the firmware to execute I2C read."),
        entry("i2cwrite", &E::i2cWrite, "I2CWrite devaddr regaddr byte [byte...]",
              "Instructs the firmware to execute I2C write."),
        entry("loaddriver", &E::notImplemented, "LoadDriver filename", "Uploads a FLASH driver."),
        entry("test", &E::test, "Test [count]", "Runs automated test to check communication."),
        entry("batch", &E::batch, "Batch filename", "Executes a batch file."),
        entry("oldbatch", &E::oldBatch, "OldBatch filename", "Executes legacy Kavrel 3.5 batch file."),
        entry("connect", &E::connect, "Connect params", "Connects to the board."),
        entry("disconnect", &E::disconnect, "Disconnect", "Disconnects from the board."),
        entry("forcesa2", &E::forceSa2, "ForceSA2 [timeout, sendByte, receiveByte]",
              "Sends the signal to put the board into SA Mode."),
        entry("forcesa", &E::forceSa, "ForceSA [timeout]", "Sends the signal to put the board into SA Mode."),
        entry("detectbaud", &E::notImplemented, "DetectBaud [timeout [pattern [baud [interval]]]]",
              "Sends the signal to allow the chip to detect baud rate. Works only on serial connections."),
        entry("setbuffer", &E::setBuffer, "SetBuffer addr size", "Sets the values for the temporary RAM buffer."),
        entry("setdelay", &E::setDelay, "SetDelay delay [longdelay]",
              "Sets the timeout for commands. If second delay is included, first value is used for short commands, "
              "second one for long commands."),
        entry("echo", &E::echo, "Echo msg", "Displayes user message."),
        entry("delay", &E::delay, "Delay millis", "Delays execution millis milliseconds."),
        entry("filecrc", &E::fileCrc, "FileCRC filename [address length]", "Calculates the CRC of the specified file."),
        entry("!", &E::notImplemented, "! string", "Sends the string to the target."),
        entry("help", &E::help, "Help", "Displays this help screen."),
    };
    return table;
}

const CommandTable& CTerminalEngine::legacyTable()
{
    using E = CTerminalEngine;
    // A handler is not told which keyword matched, so the four I2C names that share legacyI2c look
    // alike to it. An entry bound to notImplemented gets that handler's answer instead of the
    // "Unknown command." of registerShorthand.
    static const CommandTable table{
        entry("FlashGetCRC", &E::legacyFlashGetCrc),
        entry("FlashReadByte", &E::notImplemented),
        entry("FlashWriteByte", &E::notImplemented),
        entry("FlashBlockRead", &E::notImplemented),
        entry("FlashGetID", &E::notImplemented),
        entry("FlashBlockWrite", &E::notImplemented),
        entry("FlashReadAll", &E::legacyFlashReadAll),
        entry("FlashVerify", &E::legacyFlashVerify),
        entry("FlashProgram", &E::notImplemented),
        entry("FlashErase", &E::notImplemented),
        entry("NVRAMBlockWrite", &E::notImplemented),
        entry("NVRAMReadByte", &E::notImplemented),
        entry("NVRAMWriteByte", &E::notImplemented),
        entry("NVRAMBlockRead", &E::notImplemented),
        entry("NVRAMFill", &E::notImplemented),
        entry("RAMWriteAddr", &E::notImplemented),
        entry("RAMWriteCurrentAddr", &E::notImplemented),
        entry("RAMBlockRead", &E::notImplemented),
        entry("RAMBlockWrite", &E::notImplemented),
        entry("RAMReadByte", &E::notImplemented),
        entry("RAMWriteByte", &E::notImplemented),
        entry("RAMLoadDeviceDriver", &E::notImplemented),
        entry("GetVersion", &E::notImplemented),
        entry("Delay", &E::legacyDelay),
        entry("SwitcherOn", &E::legacySwitcherOn),
        entry("SwitcherOff", &E::legacySwitcherOff),
        entry("I2CBlockRead", &E::legacyI2c),
        entry("I2CBlockWrite", &E::legacyI2c),
        entry("I2CRead", &E::legacyI2c),
        entry("I2CWrite", &E::legacyI2c),
        entry("AppsTest", &E::notImplemented),
        entry("BlockRd", &E::notImplemented),
        entry("run", &E::legacyRun),
    };
    return table;
}

// Formats into a fixed buffer: vsnprintf cuts longer text to 1023 characters and a terminating
// null. Without an engine there is no terminal to print on and the call does nothing.
void CTerminalEngine::print(const char* format, ...)
{
    if (!m_engine)
        return;
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // The finished text goes through "%s" so that a percent sign in it, say from an exception
    // message, is not read as a format again.
    m_engine->terminal().print("%s", text);
}

// The memory commands and the register read call this after the last operand and before they use
// the engine, so a line with extra text has no effect on the board.
bool CTerminalEngine::requireLineEnd(const char* rest)
{
    if (isLineEnd(rest))
        return true;
    print("Unexpected parameters.\r\n");
    return false;
}

std::string CTerminalEngine::absolutePath(const std::string& name) const
{
    std::string path = name;
    // A drive letter with a colon or a leading slash of either kind keeps the name as it is.
    // Otherwise the innermost batch folder goes in front: "fw.bin" in a batch from D:\jobs becomes
    // D:\jobs\fw.bin. With no batch running, GetFullPathNameA starts from the current directory.
    const bool relative = !(name.size() >= 2 && name[1] == ':') && !(!name.empty() && (name[0] == '\\' || name[0] == '/'));
    if (relative && !m_batchFolders.empty())
        path = m_batchFolders.back() + "\\" + name;
    char full[1024];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    // GetFullPathNameA returns 0 on failure and the needed size when the buffer is too small, and
    // in neither case does full hold a usable path. The memory commands call this inside a
    // reported body, which prints the exception.
    if (length == 0 || length >= sizeof full)
        throw kcl::Exception::invalidParameter();
    return full;
}

// Expects m_engine to be set, which Execute checks, because registerShorthand and the memory
// commands use it without a test. An empty line counts as success.
bool CTerminalEngine::executeLine(const char* line)
{
    if (isLineEnd(line))
        return true;
    for (const auto& command : commandTable()) {
        // Each try starts again at the beginning of the line, so a keyword that failed to match
        // cannot leave the cursor moved.
        const char* rest = line;
        if (matchKeyword(command->keyword.c_str(), rest))
            return (this->*command->handler)(rest);
    }
    return registerShorthand(line, false);
}

// Takes the same path as executeLine over the other table; the true passed at the end silences
// successful register writes and changes the text of failed reads.
bool CTerminalEngine::executeLegacyLine(const char* line)
{
    if (isLineEnd(line))
        return true;
    for (const auto& command : legacyTable()) {
        const char* rest = line;
        if (matchKeyword(command->keyword.c_str(), rest))
            return (this->*command->handler)(rest);
    }
    return registerShorthand(line, true);
}

bool CTerminalEngine::registerShorthand(const char* rest, bool legacy)
{
    std::uint32_t address = 0;
    // This is the last attempt at a line, so text that does not start with a number is reported as
    // an unknown command rather than as a syntax error.
    if (!readNumber(rest, address)) {
        print("Unknown command.\r\n");
        return false;
    }
    // An equals sign makes it a write: address 16 and value 5 report "0x10=0x5 written
    // successfully.", while a legacy line prints only failures.
    if (matchEquals(rest)) {
        std::uint32_t value = 0;
        if (!readNumber(rest, value) || !isLineEnd(rest)) {
            print("Unexpected parameters.\r\n");
            return false;
        }
        // Everything but a COM error ends in the fixed text here, unlike in the read below.
        try {
            m_engine->registerWrite(address, value);
        } catch (const _com_error& error) {
            print("%s\r\n", static_cast<const char*>(error.Description()));
            return false;
        } catch (...) {
            print("Failed to execute command.\r\n");
            return false;
        }
        if (!legacy)
            print("0x%X=0x%X written successfully.\r\n", address, value);
        return true;
    }
    if (!requireLineEnd(rest))
        return false;
    std::uint32_t value = 0;
    // For the adapter's and the class library's exceptions a modern line names the register and
    // drops the message, while a legacy line prints the message alone. A COM error shows its
    // description in both, and an unknown exception names the register in both.
    try {
        value = m_engine->registerRead(address);
    } catch (const _com_error& error) {
        print("%s\r\n", static_cast<const char*>(error.Description()));
        return false;
    } catch (const ncl::NCLException& exception) {
        if (!legacy)
            print("Error reading register 0x%02lX.\r\n", static_cast<unsigned long>(address));
        else
            print("%s\r\n", exception.message());
        return false;
    } catch (const kcl::Exception& exception) {
        // A null what() becomes an empty text, since "%s" must not be given null.
        if (!legacy)
            print("Error reading register 0x%02lX.\r\n", static_cast<unsigned long>(address));
        else
            print("%s\r\n", exception.what() ? exception.what() : "");
        return false;
    } catch (...) {
        print("Error reading register 0x%02lX.\r\n", static_cast<unsigned long>(address));
        return false;
    }
    // Pads to two digits at least: address 5 holding 0x1A3 prints "0x05=0x1A3". Legacy reads print
    // this too, as only their writes are silent.
    print("0x%02lX=0x%02lX\r\n", static_cast<unsigned long>(address), static_cast<unsigned long>(value));
    return true;
}

STDMETHODIMP CTerminalEngine::Execute(BSTR command)
{
    if (!command || !m_engine)
        return E_FAIL;
    try {
        // The string has to outlive the call, since the handlers work on pointers into its
        // characters.
        const std::string line = ansiText(command);
        return executeLine(line.c_str()) ? S_OK : E_FAIL;
    } catch (...) {
        // A C++ exception must not cross the COM boundary, and executeLine lets through whatever a
        // handler did not catch.
        return E_FAIL;
    }
}

// Looks up the first word only; a line without one gives S_OK and VARIANT_FALSE. The result tells
// whether commands were found, not whether their usage was displayed, as print is silent without
// an engine.
STDMETHODIMP CTerminalEngine::Help(BSTR command, VARIANT_BOOL* result)
{
    if (!command || !result)
        return E_FAIL;
    *result = VARIANT_FALSE;
    try {
        const std::string line = ansiText(command);
        const char* cursor = line.c_str();
        std::string word;
        if (!readToken(cursor, kWordCapacity, word))
            return S_OK;
        for (const TerminalCommand* found : commandsBeginningWith(word)) {
            print("%s\r\n", found->usage.c_str());
            *result = VARIANT_TRUE;
        }
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// Returns the characters to append to the typed word, not the whole keyword.
STDMETHODIMP CTerminalEngine::Match(BSTR command, BSTR* match)
{
    if (!command || !match)
        return E_FAIL;
    *match = nullptr;
    try {
        const std::string line = ansiText(command);
        const char* cursor = line.c_str();
        std::string word;
        // A line with no word, or with anything after the word, cannot be completed: match stays
        // null and the result is S_OK.
        if (!readToken(cursor, kWordCapacity, word) || *cursor)
            return S_OK;
        const std::vector<const TerminalCommand*> found = commandsBeginningWith(word);
        // An allocated empty string tells "no such command" apart from the null above.
        if (found.empty()) {
            *match = SysAllocString(L"");
            return S_OK;
        }
        // "regr" begins regread alone, so the answer is "ead " with a space ready for the
        // operands.
        if (found.size() == 1) {
            *match = bstrFromAnsi(found.front()->keyword.substr(word.size()) + " ");
            return S_OK;
        }
        // Collects what all candidates share beyond the typed word. "ramw" finds ramwrite2 and
        // ramwrite: r, i, t and e agree, then ramwrite has ended, so match becomes "rite". If
        // nothing is shared the text is empty, and S_FALSE tells that the word is ambiguous.
        std::string common;
        const std::string& first = found.front()->keyword;
        for (std::size_t at = word.size(); at < first.size(); ++at) {
            bool shared = true;
            for (const TerminalCommand* other : found)
                shared = shared && at < other->keyword.size() && other->keyword[at] == first[at];
            if (!shared)
                break;
            common += first[at];
        }
        *match = bstrFromAnsi(common);
        return S_FALSE;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CTerminalEngine::get_Terminal(ITerminal** terminal)
{
    if (!terminal)
        return E_POINTER;
    *terminal = nullptr;
    // Having no engine or no terminal is not an error: the caller gets S_OK and null. Otherwise
    // QueryInterface adds the reference that the caller has to release.
    ITerminal* stored = m_engine ? m_engine->terminal().terminal() : nullptr;
    return stored ? stored->QueryInterface(IID_ITerminal, reinterpret_cast<void**>(terminal)) : S_OK;
}

STDMETHODIMP CTerminalEngine::put_Terminal(ITerminal* terminal)
{
    if (!m_engine)
        return E_UNEXPECTED;
    try {
        // The terminal is replaced first, so that attachPrintListener finds the new one in place.
        m_engine->terminal().setTerminal(terminal);
        m_engine->attachPrintListener();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

STDMETHODIMP CTerminalEngine::get_Output(ITerminal** output)
{
    if (!output)
        return E_POINTER;
    *output = nullptr;
    ITerminal* stored = m_engine ? m_engine->terminal().output() : nullptr;
    return stored ? stored->QueryInterface(IID_ITerminal, reinterpret_cast<void**>(output)) : S_OK;
}

STDMETHODIMP CTerminalEngine::put_Output(ITerminal* output)
{
    if (!m_engine)
        return E_UNEXPECTED;
    // Leaves the print listener as it is, unlike put_Terminal.
    m_engine->terminal().setOutput(output);
    return S_OK;
}

} // namespace Kavrel
