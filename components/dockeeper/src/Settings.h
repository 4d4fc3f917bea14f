#pragma once

// The document manager's values in the application's profile, section "DocKeeper" (the
// component's name). Without an application the defaults are read and nothing is written.
#include "ztk/string.h"

namespace DocKeeper {
namespace Settings {

constexpr const char* kCheckAssociationsAtStart = "CheckAssociationsAtStart";
constexpr const char* kDefFileLocation = "DefFileLocation";
constexpr const char* kDefProjectLocation = "DefProjectLocation";
constexpr const char* kDefImportLocation = "DefImportLocation";

ztk::string readString(const char* key, const ztk::string& defaultValue);
void writeString(const char* key, const ztk::string& value);
long readInt(const char* key, long defaultValue);
void writeInt(const char* key, long value);

} // namespace Settings
} // namespace DocKeeper
