/*
 * Builds and parses the XML text that carries a project document and a user document, and replaces
 * a file's content by way of a temporary file. Building and parsing work on byte strings in
 * memory; only replaceFileContent touches the disk, so a caller has to join the two steps. The
 * reader works from the root inwards and throws at the first mismatch. Write failures end in
 * failWrite, which takes its reason from the thread's last error.
 */
#include "ConnectionSettingsFile.h"

#include <ZXml/Document.h>

#include <windows.h>

#include <stdexcept>

namespace CKavrel {
namespace {

constexpr char kRoot[] = "KavrelConnectionSettings";

// The first character-data child's bytes (adjacent CDATA sections arrive joined).
std::optional<std::string> characterData(const ZXml::NodePtr& element)
{
    // A null element and one without character data both give nullopt, so a findChild result can
    // be passed on untested. A character-data node with empty text gives an empty string instead.
    if (!element)
        return std::nullopt;
    for (auto child = element->childBegin(); child != element->childEnd(); ++child)
        if ((*child)->getType() == ZXml::Node::character_data_node)
            return std::string((*child)->getValue());
    return std::nullopt;
}

ZXml::NodePtr elementWithCData(const char* name, const std::string& bytes)
{
    ZXml::NodePtr element = ZXml::makeElement(name);
    element->addChild(ZXml::makeCData(bytes), true);
    return element;
}

std::string systemMessage(DWORD code)
{
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in the variable,
    // hence the cast and the LocalFree below. IGNORE_INSERTS is needed because no arguments are
    // passed for placeholders such as %1.
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS,
                                        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    return message;
}

[[noreturn]] void failWrite(const std::wstring& path)
{
    // Read first, since building the message makes calls that could change the last error.
    const DWORD code = GetLastError();
    throw std::runtime_error("Could not write " + std::string(path.begin(), path.end()) + ": " + systemMessage(code));
}

} // namespace

std::string connectionSettingsDocument(const std::string& project, const std::string& user)
{
    const ZXml::DocumentPtr document = ZXml::Document::makeEmpty();
    const ZXml::NodePtr root = ZXml::makeElement(kRoot);
    root->setAttribute("version", ztk::variant(ztk::string("1")));
    document->addChild(root, true);
    root->addChild(elementWithCData("Project", project), true);
    root->addChild(elementWithCData("User", user), true);
    return document->toString();
}

ConnectionSettingsContent readConnectionSettings(const std::string& bytes)
{
    const ZXml::DocumentPtr document = ZXml::Document::makeFromBuffer(bytes.data(), bytes.size());
    const ZXml::NodePtr root = document->root();
    if (!root)
        throw std::runtime_error("auto_ptr::operator->");
    if (root->getName() != kRoot)
        throw std::runtime_error("Invalid Kavrel connection settings file.");
    // Presence is tested before the value, so a file without a version gets its own text. Only the
    // exact string "1" passes; "1.0" would be refused.
    if (!root->hasAttribute("version"))
        throw std::runtime_error("Invalid Kavrel connection settings file.\nMissing version information");
    if (std::string(static_cast<ztk::string>(root->getAttribute("version"))) != "1")
        throw std::runtime_error("Unknown Kavrel connection settings version.");
    std::optional<std::string> project = characterData(root->findChild("Project", false));
    if (!project)
        throw std::runtime_error("Invalid Kavrel connection settings.\nMissing project information");
    // Unlike the project section, a missing user section is no error and stays nullopt.
    std::optional<std::string> user = characterData(root->findChild("User", false));
    // The sections are XML texts: a NUL would cut what the project reads, so it is refused.
    if (project->find('\0') != std::string::npos)
        throw std::runtime_error("Invalid Kavrel connection settings.\nThe project section holds a NUL character.");
    if (user && user->find('\0') != std::string::npos)
        throw std::runtime_error("Invalid Kavrel connection settings.\nThe user section holds a NUL character.");
    return {std::move(*project), std::move(user)};
}

void replaceFileContent(const std::wstring& path, const std::string& bytes)
{
    // Wine replaces a read-only file where Windows refuses; refuse it on both.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // For a missing file the attributes are 0xFFFFFFFF, which has the read-only bit set too;
    // without the first test a new file could never be written.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        failWrite(path);
    }
    const std::wstring temporary = path + L".saving~";
    const HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        failWrite(path);
    DWORD written = 0;
    const bool complete = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                          written == bytes.size();
    const DWORD code = GetLastError();
    // Opened with share mode 0, the file must be closed before it can be moved or deleted.
    const bool closed = CloseHandle(file);
    if (!complete || !closed) {
        DeleteFileW(temporary.c_str());
        SetLastError(complete ? GetLastError() : code);
        failWrite(path);
    }
    if (!MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Kept because DeleteFileW can change the last error, and the message should tell why the
        // move failed.
        const DWORD moveCode = GetLastError();
        DeleteFileW(temporary.c_str());
        SetLastError(moveCode);
        failWrite(path);
    }
}

} // namespace CKavrel
