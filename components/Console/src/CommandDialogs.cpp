/*
 * Maps a console command to the parameter dialog it needs and turns the filled-in fields back into
 * a command line. commandDialogFor picks a template id, a file filter choice and an ordered part
 * list from the CoClass and name; commandTextFor later walks that list to append the fields. The
 * line has to suit CommandParser, so file names go in quotes. Nothing is kept between calls.
 */
#include "CommandDialogs.h"

#include <algorithm>
#include <cctype>

namespace Console {

// The literal's implicit terminator supplies the second of the two closing NULs.
const char kBinaryFilesFilter[] = "Binary Files (*.bin,*.hex)\0*.bin;*.hex\0All Files (*.*)\0*.*\0";
const char kAllFilesFilter[] = "All Files (*.*)\0*.*\0";

namespace {

using Part = CommandDialog::Part;

std::string upper(std::string text)
{
    // toupper is undefined for negative values other than EOF, so each char passes through
    // unsigned char first.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return text;
}

bool contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool beginsWith(const std::string& text, const char* part)
{
    // Starting rfind at 0 tests the front only, without searching the rest of the text.
    return text.rfind(part, 0) == 0;
}

std::string quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

} // namespace

std::optional<CommandDialog> commandDialogFor(const std::string& coClass, const std::string& name)
{
    const std::string c = upper(coClass);
    const std::string u = upper(name);
    const std::vector<Part> readParts{Part::address, Part::length, Part::quotedFileIfGiven};
    // A write puts its file before the address, while a read puts it last, where it can be left
    // out.
    const std::vector<Part> writeParts{Part::quotedFile, Part::address};
    const std::vector<Part> fillParts{Part::address, Part::length, Part::value};
    // The first matching row decides.
    if (c == "DEBUGOFF")
        return CommandDialog{270, false, {}};
    if (c == "DEBUGON")
        return CommandDialog{269, false, {}};
    if (c == "FASTFLASHWRITE")
        return CommandDialog{277, true, {Part::quotedFile}};
    if (c == "FLASHCRC")
        return CommandDialog{273, false, {Part::address, Part::length}};
    if (c == "FLASHID")
        return CommandDialog{272, false, {}};
    if (c == "FLASHREAD")
        return CommandDialog{274, true, readParts};
    if (c == "FLASHWRITE")
        return CommandDialog{275, true, writeParts};
    if (c == "FLASHERASE")
        return CommandDialog{276, false, {}};
    if (contains(c, "FORCESA"))
        return CommandDialog{271, false, {Part::address}};
    if (c == "NVRAMFILL")
        return CommandDialog{301, true, fillParts};
    if (c == "NVRAMREAD")
        return CommandDialog{279, true, readParts};
    if (c == "NVRAMWRITE")
        return CommandDialog{278, true, writeParts};
    if (c == "RAMFILL")
        return CommandDialog{302, true, fillParts};
    // NVRAMREAD contains RAMREAD, so its exact row has to stay above this one; otherwise it would
    // get 280 instead of 279. The same holds for NVRAMWRITE and the row below.
    if (contains(c, "RAMREAD") || beginsWith(u, "RAMREAD"))
        return CommandDialog{280, true, readParts};
    if (contains(c, "RAMWRITE") || beginsWith(u, "RAMWRITE"))
        return CommandDialog{281, true, writeParts};
    if (c == "RUNCODE")
        return CommandDialog{285, false, {Part::address}};
    if (c == "SETBUFFER")
        return CommandDialog{283, false, {Part::address, Part::length}};
    if (c == "RESET")
        return CommandDialog{284, false, {Part::address}};
    return std::nullopt;
}

std::string commandTextFor(const CommandDialog& dialog, const std::string& name, const DialogFields& fields)
{
    std::string text = name;
    for (const Part part : dialog.parts) {
        switch (part) {
        case Part::address:
            text += " " + fields.address;
            break;
        case Part::length:
            text += " " + fields.length;
            break;
        case Part::value:
            text += " " + fields.value;
            break;
        case Part::quotedFile:
            text += " " + quoted(fields.file);
            break;
        case Part::quotedFileIfGiven:
            // With name RamRead, address 0x100, length 16 and no file the result is RamRead 0x100
            // 16, with no empty quotes at the end.
            if (!fields.file.empty())
                text += " " + quoted(fields.file);
            break;
        }
    }
    return text;
}

std::string batchCommandText(const std::string& file)
{
    return "Batch  " + quoted(file);
}

} // namespace Console
