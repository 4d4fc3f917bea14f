// The memory viewer's command and message ids, bound by name while the module loads, so that
// every module requesting a name gets the same id.
#pragma once

namespace MemoryPane {

extern const unsigned int MID_MEMORY_UPLOAD;
extern const unsigned int MID_MEMORY_DOWNLOAD;
// Shared with the register controls: the active window's module gets the command.
extern const unsigned int MID_ACTIVE_TASK_CANCEL_CANCEL;
// Sent by the upload and download worker to its dialog (a Windows registered message).
extern const unsigned int WM_TASK_FINISHED;

} // namespace MemoryPane
