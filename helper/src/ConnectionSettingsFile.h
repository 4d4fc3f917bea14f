// The connection settings file ("*.kv7-cfg"): root "KavrelConnectionSettings" with version "1",
// then "Project" and "User", each one CDATA section carrying a document of the project's Save
// byte for byte. Failures are std::runtime_error with the reader's texts; the XML library's
// own parse errors keep its text.
#pragma once

#include <optional>
#include <string>

namespace CKavrel {

struct ConnectionSettingsContent {
    std::string project;
    std::optional<std::string> user; // none without a "User" element or character data in it
};

// The file's bytes for the two documents.
std::string connectionSettingsDocument(const std::string& project, const std::string& user);

// The documents of a file's bytes.
ConnectionSettingsContent readConnectionSettings(const std::string& bytes);

// Writes the bytes to a temporary file beside the path, which then replaces the path; the old
// file stays when any step fails (std::runtime_error with the system's text).
void replaceFileContent(const std::wstring& path, const std::string& bytes);

} // namespace CKavrel
