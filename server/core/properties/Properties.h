// A small name/value list in plain text: "name=value" entries separated by white space, one
// per line when written. The plug-in host keeps the connection properties that worked for a
// device in this form (the auto-connect cache).
//
// White space and "%" inside a name or value are written as "%20", "%09", "%0A", "%0B",
// "%0C", "%0D" and "%25", so that such a value reads back whole; the reader turns exactly these sequences back
// and takes any other text as it stands, so lists written without them read as before.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace CKavrel {

class Properties {
public:
    Properties() = default;
    // Words without "=" are skipped; a later entry of a name replaces an earlier one.
    explicit Properties(const std::wstring& text);
    virtual ~Properties();

    void setValue(const std::wstring& name, const std::wstring& value);
    // kcl::Exception "Invalid parameter." for a name that is not in the list (exact comparison).
    const std::wstring& get(const std::wstring& name) const;
    bool has(const std::wstring& name) const;
    // Appends the names in order (ordinal, case-sensitive).
    void names(std::vector<std::wstring>& out) const;
    std::wstring toText() const;

private:
    std::map<std::wstring, std::wstring> m_values;
};

} // namespace CKavrel
