// The library's exceptions and the COM error road, against the real error-info objects.
#include "kcl/ComErrorInfo.h"
#include "kcl/Exception.h"
#include "kcl/ScopedCoInitialize.h"
#include "RecordingLog.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// {6F3C1A52-0B7D-4E28-9C41-2D5E8A7B9C10}: an interface id for the tests only.
const GUID kTestInterface = {0x6f3c1a52, 0x0b7d, 0x4e28, {0x9c, 0x41, 0x2d, 0x5e, 0x8a, 0x7b, 0x9c, 0x10}};

// An empty _bstr_t converts to a null pointer, which becomes an empty string here so that the
// tests can compare it.
std::wstring textOf(const _bstr_t& text)
{
    const wchar_t* characters = text;
    return characters ? std::wstring(characters, text.length()) : std::wstring();
}

std::wstring systemText(HRESULT code)
{
    // With ALLOCATE_BUFFER the system stores the address of its own buffer in this pointer, hence
    // the cast below, and the buffer has to be freed with LocalFree. For a code without a system
    // text the pointer stays null and the result is empty.
    wchar_t* text = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring result = text ? text : L"";
    LocalFree(text);
    return result;
}

// A _com_error whose error info carries the given description.
_com_error errorWithDescription(HRESULT code, const wchar_t* description)
{
    ICreateErrorInfo* created = nullptr;
    EXPECT_EQ(S_OK, CreateErrorInfo(&created));
    created->SetDescription(const_cast<wchar_t*>(description));
    IErrorInfo* info = nullptr;
    created->QueryInterface(IID_IErrorInfo, reinterpret_cast<void**>(&info));
    created->Release();
    // The final false means that no reference is added: the _com_error takes over the one obtained
    // from QueryInterface and releases it. The creating interface was released earlier, since info
    // alone keeps the object alive.
    return _com_error(code, info, false);
}

} // namespace

TEST(Exception, FixedFormsCarryTheirTextsAndCodes)
{
    // The exception is held by value as the base class, so the derived ones are cut down to
    // kcl::Exception. Their texts and codes must therefore live in the base part.
    struct Case {
        kcl::Exception exception;
        const wchar_t* message;
        HRESULT code;
    };
    const Case cases[] = {
        {kcl::Exception(), L"Unknown reason.", E_FAIL},
        {kcl::Exception::cLibraryError(), L"C library error.", E_FAIL},
        {kcl::Exception::invalidParameter(), L"Invalid parameter.", E_INVALIDARG},
        {kcl::EKCL(), L"Requested function is not supported on this platform.", E_FAIL},
        {kcl::EKCL::cannotReadFile(L"%s", L"C:\\x.bin"), L"Cannot read from file: C:\\x.bin", E_FAIL},
        {kcl::EKCL::cannotCreateFile(), L"Cannot create a file.", E_FAIL},
        {kcl::PropertyHelperException::badPropertyArray(), L"Invalid property SAFEARRAY", E_FAIL},
        {kcl::PropertyHelperException::propertyNotFound(), L"Property not found", E_FAIL},
        {kcl::Exception(L"Own text", 0x80045F66), L"Own text", static_cast<HRESULT>(0x80045F66)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.message, textOf(c.exception.message()));
        EXPECT_EQ(c.code, c.exception.code()) << textOf(c.exception.message());
    }
}

TEST(Exception, ConversionFormIsPrefixedWithoutSeparator)
{
    // The prefix and the formatted text are joined directly, with no space after "error.". The
    // errno argument 0 is padded to eight hex digits.
    const kcl::EConversion error =
        kcl::EConversion::formatted(L"Failed to convert %s to 32-bit signed, errno: 0x%08X.", L"12x", 0);
    EXPECT_EQ(L"Conversion error.Failed to convert 12x to 32-bit signed, errno: 0x00000000.", textOf(error.message()));
    EXPECT_EQ(E_FAIL, error.code());
}

TEST(Exception, FormattedTextIsCutAt2047Characters)
{
    // The limit applies to the formatted part alone. The 23 characters of "Cannot read from file:
    // " come on top, so the whole message has 2070.
    const std::wstring longName(3000, L'n');
    const kcl::EKCL error = kcl::EKCL::cannotReadFile(L"%s", longName.c_str());
    EXPECT_EQ(std::wstring(L"Cannot read from file: ") + std::wstring(2047, L'n'), textOf(error.message()));
}

TEST(Exception, WhatConvertsOnceAndIsNullWithoutMessage)
{
    const kcl::Exception withMessage(L"Disk full", E_FAIL);
    const char* first = withMessage.what();
    EXPECT_STREQ("Disk full", first);
    // Comparing two char pointers with EXPECT_EQ compares addresses, so this shows that the second
    // call returns the text converted by the first one.
    EXPECT_EQ(first, withMessage.what());

    const kcl::Exception withoutMessage{_bstr_t(), E_FAIL};
    // Code that prints what() has to allow for null when the exception was built from an empty
    // _bstr_t.
    EXPECT_EQ(nullptr, withoutMessage.what());

    // Caught as a standard exception, copies keep the text and the code.
    try {
        throw kcl::EKCL(L"copied");
    } catch (const std::exception& caught) {
        EXPECT_STREQ("copied", caught.what());
        // The cast to a reference throws std::bad_cast if the caught object is not a
        // kcl::Exception, which would fail the test.
        EXPECT_EQ(E_FAIL, dynamic_cast<const kcl::Exception&>(caught).code());
    }
}

TEST(ComException, JoinsItsPartsWithLineFeeds)
{
    // Without a description the system text leads, with its own line end.
    const kcl::ComException denied(_com_error(E_ACCESSDENIED), L"Opening the port");
    const std::wstring system = systemText(E_ACCESSDENIED);
    // Stops here if the system has no text for the code, because the next comparison would then no
    // longer show that the system text leads.
    ASSERT_FALSE(system.empty());
    EXPECT_EQ(system + L"\n" + L"Opening the port", textOf(denied.message()));
    EXPECT_EQ(E_ACCESSDENIED, denied.code());

    // A description takes the system text's place; an empty context adds nothing.
    const kcl::ComException described(errorWithDescription(E_FAIL, L"Bus busy"), L"");
    // The line feed only joins two parts that are present, so an empty context leaves none at the
    // end.
    EXPECT_EQ(L"Bus busy", textOf(described.message()));
    const kcl::ComException both(errorWithDescription(E_FAIL, L"Bus busy"), L"Reading 0x10");
    EXPECT_EQ(L"Bus busy\nReading 0x10", textOf(both.message()));

    // Nothing at all: an empty message.
    const kcl::ComException nothing(_com_error(static_cast<HRESULT>(0xA0041234)), L"");
    EXPECT_EQ(L"", textOf(nothing.message()));
}

TEST(SetComErrorInfo, InstallsErrorInfoLogsTheMessageAndReturnsTheCode)
{
    kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
    kcl::testing::RecordingLog log;

    // The %d in the message is there on purpose: the text must reach both the error info and the
    // log as it stands. Used as a format anywhere on the way, it would be replaced or would read a
    // missing argument.
    const HRESULT result = kcl::setComErrorInfo(kcl::Exception(L"Register 0x%d not found", E_FAIL), kTestInterface);
    EXPECT_EQ(E_FAIL, result);

    IErrorInfo* info = nullptr;
    // GetErrorInfo hands over the thread's error object and clears it, so it can be fetched only
    // once. The caller then owns the reference and, further down, the description string.
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    BSTR description = nullptr;
    info->GetDescription(&description);
    GUID guid{};
    info->GetGUID(&guid);
    info->Release();
    EXPECT_STREQ(L"Register 0x%d not found", description);
    SysFreeString(description);
    EXPECT_TRUE(IsEqualGUID(kTestInterface, guid));

    const auto lines = log.lines();
    ASSERT_EQ(1u, lines.size());
    // One call writes one line, marked as an error with severity 1.
    EXPECT_TRUE(lines[0].isError);
    EXPECT_EQ(1, lines[0].severity);
    EXPECT_EQ(L"Register 0x%d not found", lines[0].text);
}

TEST(SetComErrorInfo, ReportsAComExceptionsJoinedMessageAndCutsTheLogLine)
{
    kcl::ScopedCoInitialize com(COINIT_MULTITHREADED);
    kcl::testing::RecordingLog log;

    EXPECT_EQ(E_ACCESSDENIED,
              kcl::setComErrorInfo(kcl::ComException(errorWithDescription(E_ACCESSDENIED, L"No rights"), L"Save"),
                                   kTestInterface));
    IErrorInfo* info = nullptr;
    ASSERT_EQ(S_OK, GetErrorInfo(0, &info));
    BSTR description = nullptr;
    info->GetDescription(&description);
    info->Release();
    EXPECT_STREQ(L"No rights\nSave", description);
    SysFreeString(description);

    // The message is longer than a log line may be, and 99999 characters of it are kept. It is the
    // second line because the call at the start of this test has already logged one.
    const std::wstring huge(100500, L'x');
    kcl::setComErrorInfo(kcl::Exception(huge.c_str(), E_FAIL), kTestInterface);
    const auto lines = log.lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(std::wstring(99999, L'x'), lines[1].text);
}
