// Projects of the core server in connection settings files: opening a file as a new project,
// writing a project's two documents to a file, and the file dialogs that choose the path.
#pragma once

#include "CKavrel7Pointers.h"

#include <windows.h>

#include <string>

namespace CKavrel {

// The core's repository at the version the helper library speaks.
IKV_ProjectRepositoryPtr helperRepository();

// A new project from the file; "[nonpersist]LoadedProjectFilePath" holds the path as passed.
IKV_ProjectPtr loadConnectionSettingsFile(const std::wstring& path);

// A connected project is disconnected for the save (after asking unless silent) and
// connected again before the file is written.
void saveConnectionSettingsFile(HWND parent, IKV_Project* project, const std::wstring& path, bool silent);

// The chosen path; a cancelled dialog raises ECKavrelHelper::canceled.
std::wstring chooseFileToLoad(HWND parent, const wchar_t* folder, const wchar_t* fileName);
std::wstring chooseFileToSave(HWND parent, const wchar_t* folder, const wchar_t* fileName);

} // namespace CKavrel
