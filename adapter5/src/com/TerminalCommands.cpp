// The terminal's register, board-control, I2C, connection and utility commands.
#include "com/TerminalEngine.h"

#include "buffer/Buffer.h"
#include "com/Options.h"
#include "support/Conversions.h"
#include "support/ExpandFilename.h"
#include "support/TerminalWrapper.h"
#include "terminal/LineScanner.h"

#include "ncl/Time.h"

#include <vector>

namespace Kavrel {

using namespace terminal;

namespace {

constexpr const char* kFailed = "Failed to execute command.\r\n";
// Upper limit for the data bytes of one i2cWrite command.
constexpr std::size_t kMaxI2cBytes = 2048;

// The %lX conversions need an unsigned long, which is a different type from std::uint32_t even
// where both have 32 bits.
unsigned long ul(std::uint32_t value)
{
    return static_cast<unsigned long>(value);
}

// A one-dimensional array of VARIANT holding one VT_UI1 element per byte; the caller owns it.
SAFEARRAY* variantBytes(const std::vector<std::uint8_t>& bytes)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(bytes.size()));
    if (!array)
        _com_issue_error(E_OUTOFMEMORY);
    VARIANT* elements = nullptr;
    SafeArrayAccessData(array, reinterpret_cast<void**>(&elements));
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        V_VT(&elements[i]) = VT_UI1;
        V_UI1(&elements[i]) = bytes[i];
    }
    // The array stays locked while its data is accessed, and SafeArrayDestroy refuses a locked
    // array, so this must come before the caller gets it.
    SafeArrayUnaccessData(array);
    return array;
}

// Destroys its array at the end of the scope, also when an exception passes. It must not be
// copied, as two owners would destroy the same array twice.
struct ArrayOwner {
    SAFEARRAY* array = nullptr;
    ~ArrayOwner()
    {
        if (array)
            SafeArrayDestroy(array);
    }
};

// A temporary options object on the engine; null when it cannot be made.
ATL::CComPtr<IOptions> temporaryOptions(const EngineRef& engine)
{
    ATL::CComObject<COptions>* object = nullptr;
    if (FAILED(ATL::CComObject<COptions>::CreateInstance(&object)))
        return nullptr;
    // Takes the first reference to an object created with a count of zero, so it is freed if
    // setEngine throws.
    ATL::CComPtr<IOptions> options(object);
    object->setEngine(engine);
    return options;
}

} // namespace

bool CTerminalEngine::regRead(const char* rest)
{
    std::uint32_t reg = 0;
    std::uint32_t count = 1;
    if (!readNumber(rest, reg)) {
        print("Syntax error: RegRead reg [count]\r\n");
        return false;
    }
    // The result is ignored because the count is optional and 1 stands without it. Text that is
    // not a number stays in rest and is caught by requireLineEnd. Optional numbers in the other
    // commands work the same way.
    readNumber(rest, count);
    if (!requireLineEnd(rest))
        return false;
    // One unreadable register does not stop the loop; it only turns the final result to false.
    // Register 0x10 with count 3 tries 0x10, 0x11 and 0x12, and a count of 0 reads nothing and
    // succeeds.
    bool allRead = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint32_t address = reg + i;
        // Exceptions are caught for each register and not by reported, so the remaining registers
        // still get their turn.
        try {
            const std::uint32_t value = m_engine->registerRead(address);
            print("0x%02lX=0x%02lX\r\n", ul(address), ul(value));
        } catch (const _com_error& error) {
            print("%s\r\n", static_cast<const char*>(error.Description()));
            allRead = false;
        } catch (...) {
            print("0x%02lX read error\r\n", ul(address));
            allRead = false;
        }
    }
    return allRead;
}

bool CTerminalEngine::regWrite(const char* rest)
{
    std::uint32_t reg = 0;
    std::uint32_t value = 0;
    if (!readNumber(rest, reg) || !readNumber(rest, value)) {
        print("Syntax error: RegWrite reg value\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    // The success message stands after the engine call inside the action, so an exception from the
    // engine skips it. The other commands built on reported keep this order.
    return reported(kFailed, [&] {
        m_engine->registerWrite(reg, value);
        print("RegWrite: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::flashId(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        const std::uint32_t id = m_engine->flashId();
        // The manufacturer is in bits 8 to 15 and the device in bits 0 to 7; higher bits are
        // dropped. An id of 0x1234 prints as manufacturer 0x12 and ID 0x34.
        print("Flash Manufacturer: 0x%02lX ID: 0x%02lX\r\n", ul((id >> 8) & 0xFF), ul(id & 0xFF));
        return true;
    });
}

bool CTerminalEngine::debugOn(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->debugOn();
        print("DebugOn: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::debugOff(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->debugOff();
        print("DebugOff: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::reset(const char* rest)
{
    // Passed to the engine as it is when the command names no code.
    std::uint32_t code = 0xFFFFFFFFu;
    readNumber(rest, code);
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->reset(code);
        print("Reset: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::appsTest(const char* rest)
{
    std::uint32_t testNumber = 0;
    if (!readNumber(rest, testNumber)) {
        print("Syntax Error: AppsTest test_no [param [param...]]\r\n");
        return false;
    }
    // Parameters are numbered from 1 and go to the engine as they are read; the test starts only
    // once the line has proved well formed. With the numbers 7, 10 and 20, parameter 1 becomes 10,
    // parameter 2 becomes 20, and then test 7 runs. Trailing text prevents the start, but the
    // parameters before it have already been passed on.
    return reported(kFailed, [&] {
        std::uint32_t value = 0;
        for (std::uint32_t index = 1; readNumber(rest, value); ++index)
            m_engine->appsTestParam(index, value);
        if (!requireLineEnd(rest))
            return false;
        m_engine->appsTest(testNumber);
        print("AppsTest: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::run(const char* rest)
{
    std::uint32_t address = 0;
    if (!readNumber(rest, address)) {
        print("Syntax Error: Run address\r\n");
        return false;
    }
    return reported(kFailed, [&] {
        m_engine->runCode(address);
        print("Run: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::i2cRead(const char* rest)
{
    std::uint32_t device = 0;
    std::uint32_t reg = 0;
    std::uint32_t length = 0;
    // Uses isLineEnd, so that surplus text gets the same usage message as a missing number.
    if (!readNumber(rest, device) || !readNumber(rest, reg) || !readNumber(rest, length) || !isLineEnd(rest)) {
        print("Syntax Error: I2CRead devaddr regaddr length\r\n");
        return false;
    }
    return reported(kFailed, [&] {
        // The array returned by the engine belongs to this scope from here on, whichever check
        // below throws.
        ArrayOwner bytes{m_engine->i2cRead(device, reg, length)};
        ATL::CComPtr<IKV_Buffer> accessor;
        _com_util::CheckError(createBufferAccessor(accessor));
        ArrayOwner elements;
        _com_util::CheckError(variantArrayFromBytes(bytes.array, &elements.array));
        // The conversion may hand back the very array it was given. Clearing the second owner then
        // prevents a double destroy, and put_Data below falls back to the first one.
        if (elements.array == bytes.array)
            elements.array = nullptr;
        _com_util::CheckError(accessor->put_Data(elements.array ? elements.array : bytes.array));
        _com_util::CheckError(accessor->put_Address(static_cast<long>(reg)));
        // Detach gives up this function's reference, so it no longer releases the accessor. The
        // register number serves as the start address of the dump.
        m_engine->terminal().dumpBuffer(reg, accessor.Detach());
        return true;
    });
}

bool CTerminalEngine::i2cWrite(const char* rest)
{
    constexpr const char* kSyntax = "Syntax Error: I2CWrite devaddr regaddr byte [byte...]\r\n";
    std::uint32_t device = 0;
    std::uint32_t reg = 0;
    if (!readNumber(rest, device) || !readNumber(rest, reg)) {
        print(kSyntax);
        return false;
    }
    std::vector<std::uint8_t> bytes;
    std::uint32_t value = 0;
    // Nothing reaches the engine until the whole line has been read and checked. The loop stops at
    // the first thing that is not a number, and the test after it tells a proper line end from
    // stray text.
    while (readNumber(rest, value)) {
        // Checked before the cast below, which would otherwise cut 0x1FF down to 0xFF unnoticed.
        if (value > 0xFF) {
            print("Data must be a byte sequence. (0x00-0xFF)\r\n");
            return false;
        }
        // Tested before the append, so exactly 2048 bytes are accepted and one more is refused.
        if (bytes.size() == kMaxI2cBytes) {
            print("Data sequence is too long.\r\n");
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(value));
    }
    if (bytes.empty() || !isLineEnd(rest)) {
        print(kSyntax);
        return false;
    }
    return reported(kFailed, [&] {
        ArrayOwner array{variantBytes(bytes)};
        m_engine->i2cWrite(device, reg, array.array);
        print("I2CWrite: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::test(const char* rest)
{
    std::uint32_t count = 10;
    readNumber(rest, count);
    if (!requireLineEnd(rest))
        return false;
    // In the loop, reported stands left of && so that it runs in every round. With the operands
    // swapped, the first failure would skip all later tests. A count of 0 passes.
    bool allPassed = true;
    for (std::uint32_t i = 0; i < count; ++i)
        allPassed = reported("Test failed.\r\n", [&] {
                        m_engine->registerRead(0);
                        print("Test passed.\r\n");
                        return true;
                    }) && allPassed;
    return allPassed;
}

bool CTerminalEngine::connect(const char* rest)
{
    std::string parameters;
    // Remembers whether a parameter text was given at all, since that chooses between Connect and
    // DefaultConnect below.
    const bool given = readToken(rest, 512, parameters);
    if (!requireLineEnd(rest))
        return false;
    return reported("Failed to connect.\r\n", [&] {
        const ATL::CComPtr<IOptions> options = temporaryOptions(m_engine);
        if (!options) {
            print("Failed to connect.\r\n");
            return false;
        }
        // The result is ignored, so connecting also works when there was nothing to disconnect. An
        // earlier connection is given up before the new one is tried and is not restored if that
        // fails.
        options->Disconnect();
        const HRESULT hr = given ? options->Connect(_bstr_t(parameters.c_str())) : options->DefaultConnect();
        // The options object reports failure by HRESULT, which reported would not notice, so the
        // message is printed here.
        if (FAILED(hr)) {
            print("Failed to connect.\r\n");
            return false;
        }
        print("Connect: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::disconnect(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    // A missing options object, a failed HRESULT and an exception all end at the one failure
    // message below.
    try {
        const ATL::CComPtr<IOptions> options = temporaryOptions(m_engine);
        if (options && SUCCEEDED(options->Disconnect())) {
            print("Disconnect: Command Successful.\r\n");
            return true;
        }
    } catch (...) {
    }
    print("Failed to disconnect.\r\n");
    return false;
}

bool CTerminalEngine::forceSa2(const char* rest)
{
    std::uint32_t timeout = 5;
    std::uint32_t send = 0x3E;
    std::uint32_t receive = 0x3F;
    // The arguments are positional: each number is looked for only when the one before it was
    // present, and the defaults above fill the rest. Send and receive are later cut to their low 8
    // bits.
    if (readNumber(rest, timeout) && readNumber(rest, send))
        readNumber(rest, receive);
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->forceSa2(timeout, static_cast<std::uint8_t>(send), static_cast<std::uint8_t>(receive));
        print("ForceSA2: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::forceSa(const char* rest)
{
    std::uint32_t values[3] = {5, 0, 0};
    // Counts the numbers present, because the engine is called with just as many arguments as were
    // given. The two zeros above are only placeholders and never reach it; the 5 is used when the
    // line is empty.
    int given = 0;
    while (given < 3 && readNumber(rest, values[given]))
        ++given;
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        const auto send = static_cast<std::uint8_t>(values[1]);
        const auto receive = static_cast<std::uint8_t>(values[2]);
        if (given <= 1)
            m_engine->forceSa(values[0]);
        else if (given == 2)
            m_engine->forceSa(values[0], send);
        else
            m_engine->forceSa(values[0], send, receive);
        print("ForceSA: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::setBuffer(const char* rest)
{
    std::uint32_t address = 0;
    std::uint32_t size = 0;
    if (!readNumber(rest, address) || !readNumber(rest, size)) {
        print("Syntax error: SetBuffer addr size\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->setChipBufferAddress(address);
        m_engine->setChipBufferSize(size);
        print("SetBuffer: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::setDelay(const char* rest)
{
    std::uint32_t shortDelay = 0;
    if (!readNumber(rest, shortDelay)) {
        print("Syntax error: SetDelay delay [longdelay]\r\n");
        return false;
    }
    // Without a second number the long delay equals the short one, so a single 20 sets both to 20.
    std::uint32_t longDelay = shortDelay;
    readNumber(rest, longDelay);
    if (!requireLineEnd(rest))
        return false;
    return reported(kFailed, [&] {
        m_engine->setShortDelay(static_cast<std::int32_t>(shortDelay));
        m_engine->setLongDelay(static_cast<std::int32_t>(longDelay));
        print("SetDelay: Command Successful.\r\n");
        return true;
    });
}

bool CTerminalEngine::echo(const char* rest)
{
    const char* word = rest;
    // Works on a copy of the pointer, which is set back to rest before the next attempt. The
    // keyword must end the line: "on" alone switches, while "on air" is printed as a message.
    if (matchKeyword("on", word) && isLineEnd(word)) {
        // The same flag decides in runBatch whether each batch line is shown before it runs.
        m_echo = true;
        print("echo: on.\r\n");
        return true;
    }
    word = rest;
    if (matchKeyword("off", word) && isLineEnd(word)) {
        m_echo = false;
        print("echo: off.\r\n");
        return true;
    }
    std::string message(skipBlanks(rest));
    // Longer messages are cut without notice.
    if (message.size() > 4095)
        message.resize(4095);
    // Keeps the message on a single output line.
    for (char& c : message)
        if (c == '\r' || c == '\n')
            c = ' ';
    print("%s\r\n", message.c_str());
    return true;
}

bool CTerminalEngine::delay(const char* rest)
{
    std::uint32_t millis = 0;
    if (!readNumber(rest, millis)) {
        print("Syntax error: Delay millis\r\n");
        return false;
    }
    if (!requireLineEnd(rest))
        return false;
    ncl::sleepSeconds(static_cast<double>(millis) / 1000.0);
    print("Delay: Command Successful.\r\n");
    return true;
}

bool CTerminalEngine::fileCrc(const char* rest)
{
    constexpr const char* kSyntax = "Syntax error: FileCRC filename [address length]\r\n";
    std::string name;
    if (!readToken(rest, 512, name)) {
        print(kSyntax);
        return false;
    }
    ncl::Ref<Buffer> image;
    try {
        // The file is loaded before the numbers are read, because the default range comes from the
        // image. Every load failure gets the same message, whatever its cause.
        image = Buffer::load(absolutePath(expandFilename(name)), 0);
    } catch (...) {
        print("File not found.\r\n");
        return false;
    }
    std::uint32_t address = 0;
    std::uint32_t length = 0;
    // An address needs a length with it. Without either, the whole image is taken, and for an
    // empty image both stay 0. Stray text after the name also takes the default branch and is then
    // refused by requireLineEnd.
    if (readNumber(rest, address)) {
        if (!readNumber(rest, length)) {
            print(kSyntax);
            return false;
        }
    } else if (image->getSize() != 0) {
        address = image->getStartAddress();
        length = image->getSize();
    }
    if (!requireLineEnd(rest))
        return false;
    print("FileCRC: 0x%04X\r\n", static_cast<unsigned>(image->crc(address, length)));
    return true;
}

bool CTerminalEngine::help(const char* rest)
{
    if (!requireLineEnd(rest))
        return false;
    print("\r\n");
    print("Command list and descriptions\r\n");
    print("%s\r\n", std::string(78, '-').c_str());
    // The text comes from the command table, so an entry there shows up in the help without a
    // change here.
    for (const auto& command : commandTable())
        print("%s\r\n\t%s\r\n", command->usage.c_str(), command->description.c_str());
    return true;
}

bool CTerminalEngine::notImplemented(const char*)
{
    print("This function is not implemented.\r\n");
    return false;
}

} // namespace Kavrel
