// BATCH: every line of a text file interpreted in turn by the same task, with the file's folder
// as the process's current folder while it runs (relative file names inside it are the
// file's), so that the helper's parameter convertor, which takes file names against the current
// folder, sees them so too. The folder is restored on every way out.
#include "ExecuteCommandTask.h"

#include "kcl/Conversions.h"
#include "kcl/PreciseTime.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace Console {

namespace {

// A read takes at most this many characters less one; a longer line comes in pieces.
constexpr int kLinePiece = 2048;

struct FileCloser {
    void operator()(FILE* file) const { std::fclose(file); }
};

std::string folderOf(const std::string& fullPath)
{
    std::string folder = fullPath.substr(0, fullPath.find_last_of('\\'));
    // "C:" alone names the drive's current folder, not its root.
    if (folder.size() == 2 && folder[1] == ':')
        folder += '\\';
    return folder;
}

std::string currentFolder()
{
    const DWORD size = GetCurrentDirectoryA(0, nullptr);
    std::string folder(size, '\0');
    folder.resize(GetCurrentDirectoryA(size, folder.data()));
    return folder;
}

} // namespace

// The batch file's folder as the process's current folder and the task's base for relative
// names, until restored or gone.
class ExecuteCommandTask::CurrentFolder {
public:
    CurrentFolder(std::vector<std::string>& folders, const std::string& folder)
        : m_folders(folders), m_saved(currentFolder())
    {
        SetCurrentDirectoryA(folder.c_str());
        m_folders.push_back(folder);
    }
    ~CurrentFolder() { restore(); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

    void restore()
    {
        if (m_restored)
            return;
        m_restored = true;
        SetCurrentDirectoryA(m_saved.c_str());
        m_folders.pop_back();
    }

private:
    std::vector<std::string>& m_folders;
    std::string m_saved;
    bool m_restored = false;
};

void ExecuteCommandTask::runBatch(const CommandParser& line, const IKV_ElectronicComponentPtr& component)
{
    const std::vector<CommandParser::Token>& tokens = line.tokens();
    if (tokens.size() != 2) {
        output("Invalid number of parameters\r\n");
        return;
    }
    const std::string path = fullPath(tokens[1].text);
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rt"));
    if (!file) {
        output("Failed to open file.\r\n");
        return;
    }
    CurrentFolder folder(m_batchFolders, folderOf(path));
    const double start = kcl::getPreciseTime();
    char piece[kLinePiece];
    // A cancel leaves the remaining lines alone.
    for (int number = 1; hasView() && std::fgets(piece, sizeof piece, file.get()); ++number) {
        std::string text(piece);
        std::replace(text.begin(), text.end(), '\n', ' ');
        std::replace(text.begin(), text.end(), '\r', ' ');
        if (m_echo) {
            output(text);
            output("\r\n");
        }
        m_commandText = text;
        try {
            executeCommand(component);
        } catch (...) {
            file.reset();
            folder.restore();
            output("Error executing batch file at line ");
            output(kcl::format("%d\r\n", number));
            // The whole batch fails with the line, also from inside a nested batch.
            std::exception_ptr cause = std::current_exception();
            try {
                throw;
            } catch (const BatchFailure& nested) {
                cause = nested.cause;
            } catch (...) {
            }
            throw BatchFailure{cause};
        }
    }
    const double elapsed = kcl::getPreciseTime() - start;
    if (elapsed > 1.0)
        output(kcl::format("Execution time: %.2fs\r\n", elapsed));
    file.reset();
    folder.restore();
    output("Batch: Command Successful.\r\n");
}

} // namespace Console
