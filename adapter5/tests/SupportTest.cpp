// The adapter's shared helpers: file-name expansion, number texts, array conversions, the
// error translation and the terminal output.
#include "ErrorReportSupport.h"
#include "FakeTerminal.h"
#include "support/Conversions.h"
#include "support/ErrorReporting.h"
#include "support/ExpandFilename.h"
#include "support/TerminalWrapper.h"

#include "CKavrel7Pointers.h"
#include "kcl/ScopedCoInitialize.h"

#include <gtest/gtest.h>

#include <comdef.h>

#include <string>
#include <vector>

namespace {

using adaptertest::ErrorReport;
using adaptertest::takeError;

// Expansion goes on until no token is left: %KV_EXPAND_NESTED% first gives a text that holds
// %KV_EXPAND_DIR%, and that becomes C:\images in turn. A text without percent signs comes back
// unchanged.
TEST(ExpandFilename, TokensAndFailures)
{
    SetEnvironmentVariableA("KV_EXPAND_DIR", "C:\\images");
    SetEnvironmentVariableA("KV_EXPAND_NESTED", "%KV_EXPAND_DIR%\\nested");
    // The value contains its own token, so expanding it never comes to an end; this has to be
    // reported as a failure instead of looping.
    SetEnvironmentVariableA("KV_EXPAND_SELF", "x%KV_EXPAND_SELF%");
    SetEnvironmentVariableA("KV_EXPAND_LONG", std::string(2048, 'a').c_str());
    EXPECT_EQ(Kavrel::expandFilename("%KV_EXPAND_DIR%\\x.hex"), "C:\\images\\x.hex");
    EXPECT_EQ(Kavrel::expandFilename("%KV_EXPAND_NESTED%\\y.bin"), "C:\\images\\nested\\y.bin");
    EXPECT_EQ(Kavrel::expandFilename("plain.hex"), "plain.hex");
    // A lone percent sign, an empty name, an unknown variable, endless nesting and a
    // 2048-character value all give the same message and code, so callers cannot tell the causes
    // apart.
    for (const char* text : {"a%b", "a%%b", "%NO_SUCH_VARIABLE_KV%", "%KV_EXPAND_SELF%", "%KV_EXPAND_LONG%"}) {
        try {
            Kavrel::expandFilename(text);
            ADD_FAILURE() << "expanded " << text;
        } catch (const Kavrel::EExpandFilename& failure) {
            EXPECT_STREQ(failure.what(),
                         "Expansion token can either not be found or is not specified properly.(Error Code:00030009)");
            EXPECT_EQ(failure.code(), E_FAIL);
        }
    }
}

TEST(Conversions, UnsignedTexts)
{
    // Unlike ncl::toInteger, bad text gives 0 instead of an exception, and "12abc" is 0, not 12. A
    // number too large for 32 bits gives the largest value, 0xFFFFFFFF.
    const struct {
        const char* text;
        std::uint32_t value;
    } cases[] = {{"0x1F", 31}, {"0X1f", 31}, {"31", 31}, {"12abc", 0}, {"", 0}, {" 7", 7}, {"99999999999", 0xFFFFFFFF}};
    for (const auto& c : cases)
        EXPECT_EQ(Kavrel::parseUnsignedText(c.text), c.value) << c.text;
    EXPECT_EQ(Kavrel::parseUnsignedText(nullptr), 0u);
}

// Builds a zero-based VARIANT array. SafeArrayPutElement copies each element, so the vector keeps
// its own values and the caller destroys the returned array. The cast is needed because the API
// takes a non-const pointer.
SAFEARRAY* variants(const std::vector<_variant_t>& values)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    for (LONG index = 0; index < static_cast<LONG>(values.size()); ++index)
        SafeArrayPutElement(array, &index, const_cast<_variant_t*>(&values[index]));
    return array;
}

TEST(Conversions, BytesFromVariants)
{
    // A number and a numeric text side by side, as a script may pass them; both must become bytes.
    SAFEARRAY* source = variants({_variant_t(1L), _variant_t(L"2")});
    SAFEARRAY* bytes = nullptr;
    ASSERT_EQ(Kavrel::bytesFromVariantArray(source, &bytes), S_OK);
    unsigned char* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(bytes, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 2);
    SafeArrayUnaccessData(bytes);
    SafeArrayDestroy(source);

    // 300 does not fit in a byte. The two good elements before it do not help: the whole
    // conversion fails instead of shortening the value.
    source = variants({_variant_t(1L), _variant_t(2L), _variant_t(300L)});
    EXPECT_EQ(Kavrel::bytesFromVariantArray(source, &bytes), E_FAIL);
    SafeArrayDestroy(source);
    if (bytes)
        SafeArrayDestroy(bytes);
}

TEST(Conversions, VariantsFromBytes)
{
    // The lower bound of 5 is deliberate: the result has to start at 0 whatever the source's
    // bounds are.
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 5, 2);
    unsigned char* data = nullptr;
    SafeArrayAccessData(bytes, reinterpret_cast<void**>(&data));
    data[0] = 0xAB;
    data[1] = 0xCD;
    SafeArrayUnaccessData(bytes);
    SAFEARRAY* result = nullptr;
    ASSERT_EQ(Kavrel::variantArrayFromBytes(bytes, &result), S_OK);
    LONG lower = -1;
    SafeArrayGetLBound(result, 1, &lower);
    EXPECT_EQ(lower, 0);
    VARIANT* elements = nullptr;
    SafeArrayAccessData(result, reinterpret_cast<void**>(&elements));
    EXPECT_EQ(elements[0].vt, VT_UI1);
    EXPECT_EQ(elements[1].bVal, 0xCD);
    SafeArrayUnaccessData(result);
    SAFEARRAY* same = nullptr;
    // An array that already holds variants comes back as the same pointer and not as a copy, so it
    // is destroyed only once below.
    EXPECT_EQ(Kavrel::variantArrayFromBytes(result, &same), S_OK);
    EXPECT_EQ(same, result);
    SafeArrayDestroy(result);
    SafeArrayDestroy(bytes);
}

TEST(ErrorTranslation, EveryForm)
{
    const GUID iid = IID_IKavrelEngine;
    // The caller gets plain E_FAIL, and the original code survives only as signed decimal text in
    // the source: 0x80045623 is 2147767843, less 4294967296 gives -2147199453.
    EXPECT_EQ(Kavrel::guarded(iid, []() -> HRESULT { _com_issue_error(static_cast<HRESULT>(0x80045623)); }), E_FAIL);
    // Taking the report also clears it, so the next check cannot pass on information left over
    // from this one.
    ErrorReport report = takeError();
    EXPECT_EQ(report.source, L"-2147199453");
    EXPECT_TRUE(IsEqualGUID(report.guid, iid));

    EXPECT_EQ(Kavrel::guarded(iid, []() -> HRESULT { throw ncl::ECast(); }), E_FAIL);
    report = takeError();
    EXPECT_EQ(report.source, L"ECast");
    EXPECT_EQ(report.description, L"Source could not be inetrpreted as target.");

    // This exception reaches the caller as E_INVALIDARG, where the other forms tried here end as
    // E_FAIL, and its source stays empty.
    EXPECT_EQ(Kavrel::guarded(iid, []() -> HRESULT { throw kcl::Exception::invalidParameter(); }), E_INVALIDARG);
    report = takeError();
    EXPECT_EQ(report.source, L"");
    EXPECT_EQ(report.description, L"Invalid parameter.");

    // A plain standard exception brings no name like ECast, so the source is a fixed word and
    // what() becomes the description.
    EXPECT_EQ(Kavrel::guarded(iid, []() -> HRESULT { throw std::runtime_error("broken"); }), E_FAIL);
    report = takeError();
    EXPECT_EQ(report.source, L"Unknow");
    EXPECT_EQ(report.description, L"broken");

    // A thrown value that is no exception object has no text at all, so the description is a fixed
    // word too.
    EXPECT_EQ(Kavrel::guarded(iid, []() -> HRESULT { throw 5; }), E_FAIL);
    EXPECT_EQ(takeError().description, L"Unknown");
}

// A helper-library buffer holding count bytes 0, 1, 2, ... at address 0.
IKV_BufferPtr bufferOf(int count)
{
    ATL::CComPtr<IKV_Buffer> holder;
    Kavrel::createBufferAccessor(holder);
    // The smart pointer takes its own reference, so the buffer outlives holder. If no accessor
    // could be created it is null, which callers check before use.
    IKV_BufferPtr buffer(holder.p);
    if (!buffer || count == 0)
        return buffer;
    std::vector<_variant_t> values;
    // The cast keeps the low 8 bits, so in the 257-byte buffer the last byte is 0 again.
    for (int index = 0; index < count; ++index)
        values.emplace_back(static_cast<unsigned char>(index));
    SAFEARRAY* data = variants(values);
    buffer->put_Data(data);
    SafeArrayDestroy(data);
    return buffer;
}

TEST(TerminalOutput, HexDumpByteListAndBufferInfo)
{
    kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    adaptertest::FakeTerminal terminal;
    Kavrel::TerminalWrapper output;
    output.setTerminal(&terminal);

    IKV_BufferPtr buffer = bufferOf(20);
    ASSERT_TRUE(buffer) << "CKavrelHelper7.BufferAccessor is not registered";
    // Detach gives up the reference without releasing it, so it passes to dumpBuffer and buffer is
    // null afterwards.
    output.dumpBuffer(0x10000, buffer.Detach());
    ASSERT_EQ(terminal.prints.size(), 2u);
    // Each line holds up to 16 bytes and is one print. 20 bytes give a full line and one with 4
    // bytes, whose address is 0x10000 + 16 = 0x10010; the short line is not padded.
    EXPECT_EQ(terminal.prints[0], L"10000: 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F \r\n");
    EXPECT_EQ(terminal.prints[1], L"10010: 10 11 12 13 \r\n");

    terminal.prints.clear();
    output.printBytes(bufferOf(3).Detach());
    ASSERT_EQ(terminal.prints.size(), 1u);
    EXPECT_EQ(terminal.prints[0], L"0x00 0x01 0x02 ");

    // The two sizes lie on either side of the limit: 256 bytes from address 0 end at 0xFF, which 8
    // bits can address, while 257 end at 0x100 and move up to the next width, 16.
    const struct {
        int size;
        const wchar_t* bits;
    } infos[] = {{256, L" - Minimal address space required: 8 bits\r\n"},
                 {257, L" - Minimal address space required: 16 bits\r\n"}};
    for (const auto& info : infos) {
        terminal.prints.clear();
        Kavrel::printBufferInfo(bufferOf(info.size), output);
        ASSERT_EQ(terminal.prints.size(), 4u);
        EXPECT_EQ(terminal.prints[1], L" - Start address: 0x00000000\r\n");
        EXPECT_EQ(terminal.prints[3], info.bits);
    }

    terminal.prints.clear();
    output.print("%s", std::string(5000, 'x').c_str());
    ASSERT_EQ(terminal.prints.size(), 1u);
    // Longer text is cut at 1023 characters; the rest is dropped, not sent as a second print.
    EXPECT_EQ(terminal.prints[0].size(), 1023u);
    output.setTerminal(nullptr);
    output.print("nothing");
    EXPECT_EQ(terminal.prints.size(), 1u);
    // Clearing the terminal must release the wrapper's reference. The fake lives on the stack, so
    // a reference still held could be used after the object is gone.
    EXPECT_EQ(terminal.references(), 1u);
}

// Nothing in the adapter prints to the second terminal yet; what it is given goes there, or to
// the terminal while no second one is set.
TEST(TerminalOutput, TheOutputTakesWhatIsPrintedToItInPlaceOfTheTerminal)
{
    kcl::ScopedCoInitialize com(COINIT_APARTMENTTHREADED);
    adaptertest::FakeTerminal terminal;
    adaptertest::FakeTerminal second;
    Kavrel::TerminalWrapper output;
    // With neither terminal nor output set, the text is dropped without an error.
    output.printOutput("to nobody");

    output.setTerminal(&terminal);
    output.printOutput("%s %d\r\n", "first", 1);
    output.setOutput(&second);
    output.printOutput("%s", std::string(5000, 'y').c_str());
    output.print("terminal only\r\n");
    // The long text is missing here because it went to the second terminal, while print still goes
    // to the first after setOutput.
    EXPECT_EQ(terminal.prints, (std::vector<std::wstring>{L"first 1\r\n", L"terminal only\r\n"}));
    ASSERT_EQ(second.prints.size(), 1u);
    EXPECT_EQ(second.prints[0], std::wstring(1023, L'y'));

    // The two targets are independent: removing the terminal does not stop what goes to the
    // output.
    output.setTerminal(nullptr);
    output.printOutput("output alone");
    EXPECT_EQ(second.prints.back(), L"output alone");
    output.setOutput(nullptr);
    EXPECT_EQ(terminal.references(), 1u);
    EXPECT_EQ(second.references(), 1u);
}

} // namespace
