// The update check: once per start, on a thread of its own from the end of start-up until
// exit, the published program and chip-database versions ("version.ini" on the update server)
// against the installed ones, with the dialogs that say so.
#pragma once

#include <afxinet.h>

#include <string>

#include "Zcm/Version.h"

namespace UpdateCheck {

// The application setting naming the update server, and its value when it is not set.
inline constexpr const char* kServerSetting = "UpdateServer";
inline constexpr const char* kDefaultServer = "https://www.halvex.com";
inline constexpr const char* kVersionFilePath = "/kavrel/version.ini";

// The internet session of the check, with its time-outs and retries.
class DownloadAgent : public CInternetSession {
public:
    DownloadAgent();
};

// The whole check for the running version, in a multithreaded apartment of the calling
// thread; returns when it is done. Shows its dialogs and error boxes itself.
void run(Zcm::Version version);

// Downloads the address into the file at path; false, leaving no file, when the file cannot be
// made, the address gives nothing or no HTTP 200, or the transfer fails.
bool downloadVersionFile(CInternetSession& session, const std::string& address, const std::string& path);

// The update file's address on the server the settings name (the default one without).
std::string versionFileAddress();

} // namespace UpdateCheck
