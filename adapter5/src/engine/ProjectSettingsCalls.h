// The calls into the helper library's "CKavrelHelper7.ProjectSettings": the connection dialog
// and the connection settings files. A missing class is E_POINTER; failures raise _com_error
// with the helper's error information.
#pragma once

#include <CKavrel7Pointers.h>

#include <windows.h>

#include <string>

namespace Kavrel::projectsettings {

// The project the user chose for the start project; 0x8004120A when the dialog was cancelled.
IKV_ProjectPtr editConnection(HWND owner, const IKV_ProjectPtr& start);
// The file opened as a new project in the core.
IKV_ProjectPtr load(const std::string& path);
// Saved without a question.
void save(const IKV_ProjectPtr& project, const std::string& path);

} // namespace Kavrel::projectsettings
