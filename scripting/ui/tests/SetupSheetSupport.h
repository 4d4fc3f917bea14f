// What the tests of the set-up sheet share: the registry root of one test, message boxes
// answered from the driver thread, a sheet or dialog run on the test's thread while a driver
// works on it.
#pragma once

#include "DispatchCalls.h"
#include "SheetDriver.h"

#include <Screenshot.h>

#include <optional>
#include <string>
#include <thread>

namespace uitest {

inline constexpr const char* kLibraryTitle = "CKavrelUI";
inline constexpr const char* kShownText = "The value stored in the registry is displayed.";

// The scheme group of every page.
inline constexpr int kSchemeCombo = 243;
inline constexpr int kSaveAs = 239;
inline constexpr int kDelete = 240;

// HKEY_LOCAL_MACHINE\Software\KavrelTests\<name>: the sheet's root for one test.
class TestRoot
{
public:
    explicit TestRoot(const std::string& name) : m_path("Software\\KavrelTests\\" + name) { remove(); }
    ~TestRoot() { remove(); }

    const std::string& path() const { return m_path; }
    std::string key(const std::string& subKey) const { return m_path + "\\Connection Dialog\\" + subKey; }

    std::optional<std::string> value(const std::string& subKey, const char* name) const
    {
        char text[1024] = "";
        DWORD size = sizeof text;
        if (RegGetValueA(HKEY_LOCAL_MACHINE, key(subKey).c_str(), name, RRF_RT_REG_SZ, nullptr, text, &size) !=
            ERROR_SUCCESS)
            return std::nullopt;
        return std::string(text);
    }
    bool exists(const std::string& subKey) const
    {
        HKEY handle = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key(subKey).c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS)
            return false;
        RegCloseKey(handle);
        return true;
    }
    void set(const std::string& subKey, const char* name, const std::string& text) const
    {
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key(subKey).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>(text.size() + 1));
        RegCloseKey(handle);
    }

private:
    void remove() { RegDeleteTreeA(HKEY_LOCAL_MACHINE, m_path.c_str()); }
    std::string m_path;
};

// Answers the next message box of that title with the button; its message, or "<none>".
inline std::string answerBox(const char* title, int button, const std::string& picture = "")
{
    HWND box = waitForDialog(title);
    if (!box)
        return "<none>";
    std::string message = messageOf(box);
    if (!picture.empty())
        EXPECT_FALSE(kvtest::takeScreenshot(box, "ui/" + picture).empty());
    post(box, button);
    waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    return message;
}

// The pages of the mask under the test's root, the caption the driver looks for.
inline void prepareSheet(IDispatch* sheet, const TestRoot& root, long mask, const char* caption)
{
    invoke(sheet, L"AddDefaultPages", DISPATCH_METHOD, {number(mask)});
    call(sheet, L"SetContext", {_variant_t(root.path().c_str())});
    call(sheet, L"SetPropSheetCaption", {_variant_t(caption)});
}

// Runs the sheet (or dialog) on this thread while drive works on it from another; the modal result.
template <class Drive>
long showDriven(IDispatch* object, Drive drive)
{
    std::thread driver(drive);
    long result = static_cast<long>(invoke(object, L"ShowDialog", DISPATCH_METHOD));
    driver.join();
    return result;
}


} // namespace uitest
