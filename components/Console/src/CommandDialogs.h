// Which parameter dialog a console command of a component gets, chosen by its "CoClass" and its
// name, and the command line built from the dialog's fields.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Console {

// The trimmed texts of a parameter dialog.
struct DialogFields {
    std::string address;
    std::string length;
    std::string value;
    std::string file;
};

struct CommandDialog {
    enum class Part { address, length, value, quotedFile, quotedFileIfGiven };

    unsigned int templateId = 0;
    // The "..." button offers binary files (else all files).
    bool binaryFiles = false;
    // What follows the command's name, each after one space.
    std::vector<Part> parts;
};

// The dialog of a command with this CoClass and name; none for a command that only goes into
// the input.
std::optional<CommandDialog> commandDialogFor(const std::string& coClass, const std::string& name);

// The name and the parts, each part after exactly one space (also an empty one).
std::string commandTextFor(const CommandDialog& dialog, const std::string& name, const DialogFields& fields);

// The line the "Batch Filename" entry runs for the chosen file.
std::string batchCommandText(const std::string& file);

// The file filters of the dialogs' "..." button, as NUL-separated pairs ended by two NULs.
extern const char kBinaryFilesFilter[];
extern const char kAllFilesFilter[];

} // namespace Console
