// One INI file through the system's private-profile functions; every operation keeps its
// result (a count of characters, or nonzero for success) for getResult.
#pragma once

#include <vector>

#include "ztk/string.h"

class IniFile {
public:
    void setPath(const ztk::string& path) { filePath = path; }
    const ztk::string& getPath() const { return filePath; }
    long getResult() const { return result; }

    // The value, at most 254 characters; empty when the key or the file is missing.
    ztk::string readString(const ztk::string& section, const ztk::string& key);
    // Nonzero on success.
    long writeString(const ztk::string& section, const ztk::string& key, const ztk::string& value);
    // Whether the section has at least one key.
    bool hasSection(const ztk::string& section);
    // The file's section names; the list is emptied and refilled.
    const std::vector<ztk::string>& getSectionNames();
    // The section's lines "key=value"; the list is emptied and refilled.
    const std::vector<ztk::string>& getSectionLines(const ztk::string& section);

private:
    std::vector<ztk::string> sectionLines;
    std::vector<ztk::string> sectionNames;
    long result = 0;
    ztk::string filePath;
};
