// The texts of a plug-in's status codes: the shared codes, the plug-in's own, system errors.
#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace kvp {

// The two wordings of the shared codes 1 to 14.
enum class CommonTexts {
    Table,  // plug-ins with a device and connection table: 8 "Invalid protocol", 10 and 11 named
    Port,   // the network and display plug-ins: 8 "Invalid port", 10 and 11 unnamed
};

struct OwnText {
    int status;
    const wchar_t* text;
};

class ErrorTexts {
public:
    // `systemTexts`: whether a status above 2000 reads as the system's text of status - 2000.
    ErrorTexts(CommonTexts common, std::initializer_list<OwnText> own, bool systemTexts = true);
    // For plug-ins that share a table of their own texts.
    ErrorTexts(CommonTexts common, const std::vector<OwnText>& own, bool systemTexts = true);

    std::wstring textOf(int status) const;

    // The export's rule: NullArgument for a null or too small buffer, else the text copied.
    int copy(int status, wchar_t* buffer, int capacity) const;

private:
    std::map<int, std::wstring> m_texts;
    bool m_systemTexts;
};

} // namespace kvp
