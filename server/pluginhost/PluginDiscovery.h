// Where the server finds its transport plug-ins: the "*.ckvp" files of its own folder, in
// ordinal order of their lower-case names, so that of two files reporting one plug-in name and
// version the same one is kept on every machine.
#pragma once

#include <string>
#include <vector>

namespace CKavrel {

// The folder of the running program, with its trailing separator.
std::wstring programFolder();
// The folder's "*.ckvp" files as full paths; a folder that cannot be searched gives none. An
// empty folder text gives none; a folder without a trailing separator gets a backslash.
std::vector<std::wstring> findPluginFiles(std::wstring folder);

} // namespace CKavrel
