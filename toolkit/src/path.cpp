/*
 * Keeps a Windows path in a fixed buffer of max_path bytes and runs the shell path functions and
 * file calls on it. Text from callers goes through normalized_text, which turns forward slashes
 * into backslashes and cuts the text to the buffer. Joining, canonicalising and the relative and
 * common-prefix calls build their result in a local buffer, so a failure leaves the path as it
 * was. The file operations build on each other: rename and copy first create the parent folders of
 * the target, and remove and empty_folder call each other to delete a whole tree.
 */
#include "ztk/path.h"

#include <windows.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>

#include "ztk/file.h"

namespace ztk {

const long path::attr_readonly = FILE_ATTRIBUTE_READONLY;
const long path::attr_hidden = FILE_ATTRIBUTE_HIDDEN;
const long path::attr_system = FILE_ATTRIBUTE_SYSTEM;
const long path::attr_directory = FILE_ATTRIBUTE_DIRECTORY;
const long path::attr_archive = FILE_ATTRIBUTE_ARCHIVE;
const long path::attr_normal = FILE_ATTRIBUTE_NORMAL;
const long path::attr_temporary = FILE_ATTRIBUTE_TEMPORARY;

namespace {

static_assert(path::max_path == MAX_PATH, "path buffers are handed to the shell as MAX_PATH buffers");

// The position in this table is the special_folder value that selects the entry, so moving an
// entry changes which folder a value yields.
const int special_folder_ids[] = {
    CSIDL_ADMINTOOLS,      CSIDL_COMMON_ADMINTOOLS, CSIDL_APPDATA,         CSIDL_COMMON_APPDATA,
    CSIDL_COMMON_DOCUMENTS, CSIDL_COOKIES,           CSIDL_HISTORY,         CSIDL_INTERNET_CACHE,
    CSIDL_LOCAL_APPDATA,   CSIDL_MYPICTURES,        CSIDL_PERSONAL,        CSIDL_PROGRAM_FILES,
    CSIDL_PROGRAM_FILES_COMMON, CSIDL_SYSTEM,       CSIDL_WINDOWS,
};

// A normalised copy of a text, cut to what a path buffer holds.
class normalized_text {
public:
    // A single leading separator gets a dot in front, so "/data" becomes ".\data", while a double
    // one, as in "\\server\share", is kept. Null gives an empty text. Normalising a second time
    // changes nothing.
    explicit normalized_text(const char* text)
    {
        std::size_t out = 0;
        if (text && is_separator(text[0]) && !is_separator(text[1]))
            m_text[out++] = '.';
        // The bound leaves one byte for the terminator, and an added dot uses up one of the
        // remaining places.
        for (std::size_t in = 0; text && text[in] && out < path::max_path - 1; ++in, ++out)
            m_text[out] = text[in] == '/' ? '\\' : text[in];
        m_text[out] = '\0';
    }

    const char* c_str() const { return m_text; }

private:
    static bool is_separator(char ch) { return ch == '/' || ch == '\\'; }

    char m_text[path::max_path];
};

// lstrcpynA writes the terminator within the given size, so a longer source is cut rather than
// overrunning the buffer.
void copy_cut(char* destination, const char* source)
{
    lstrcpynA(destination, source, path::max_path);
}

// Values 0 to 14 index the table, so 2 gives CSIDL_APPDATA. Anything outside that range is passed
// on unchanged as a CSIDL number.
int shell_folder_id(path::special_folder folder)
{
    const int value = static_cast<int>(folder);
    const int count = static_cast<int>(sizeof(special_folder_ids) / sizeof(special_folder_ids[0]));
    return value >= 0 && value < count ? special_folder_ids[value] : value;
}

// Closes a directory search however the listing ends.
class find_handle {
public:
    // Opening the search already fills found with the first entry, so that entry must be used
    // before next() overwrites it.
    find_handle(const char* pattern, WIN32_FIND_DATAA& found) : m_handle(FindFirstFileA(pattern, &found)) {}
    ~find_handle()
    {
        if (valid())
            FindClose(m_handle);
    }
    find_handle(const find_handle&) = delete;
    find_handle& operator=(const find_handle&) = delete;

    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool next(WIN32_FIND_DATAA& found) const { return FindNextFileA(m_handle, &found) != FALSE; }

private:
    HANDLE m_handle;
};

// Skipping these two keeps the recursive delete from turning back on the folder itself or climbing
// to its parent.
bool is_dot_entry(const char* name)
{
    return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0;
}

} // namespace

path::path()
{
    m_text[0] = '\0';
}

path::path(const char* text)
{
    assign_normalized(text);
}

path::path(const string& text)
{
    assign_normalized(text.c_str());
}

// The base is default-constructed, so the copy does not take over the reference count of the other
// path.
path::path(const path& other) : ref_obj()
{
    assign_normalized(other.m_text);
}

path::path(standard folder)
{
    m_text[0] = '\0';
    DWORD length = 0;
    if (folder == temp_folder)
        length = GetTempPathA(max_path, m_text);
    else if (folder == current_folder)
        length = GetCurrentDirectoryA(max_path, m_text);
    // For a buffer that is too small these calls return the size they need, so a length of
    // max_path or more means no usable text. A folder value that matches neither branch leaves 0
    // and also gives an empty path.
    if (length == 0 || length >= max_path)
        m_text[0] = '\0';
}

path::path(special_folder folder)
{
    m_text[0] = '\0';
    // CSIDL_FLAG_CREATE makes the folder if it does not exist yet. On failure the path is empty.
    if (FAILED(SHGetFolderPathA(nullptr, shell_folder_id(folder) | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT,
                                m_text)))
        m_text[0] = '\0';
}

// Because of the normalising, a file name such as "\x" arrives as ".\x" and lands below the folder
// instead of at the root of its drive. A result that does not fit leaves the path empty.
path::path(const char* folder, const char* file_name)
{
    const normalized_text left(folder);
    const normalized_text right(file_name);
    if (!PathCombineA(m_text, left.c_str(), right.c_str()))
        m_text[0] = '\0';
}

path::~path() = default;

path& path::operator=(const path& other)
{
    if (this != &other)
        assign_normalized(other.m_text);
    return *this;
}

path& path::operator=(const char* text)
{
    assign_normalized(text);
    return *this;
}

path& path::operator=(const string& text)
{
    assign_normalized(text.c_str());
    return *this;
}

// The normalised copy is complete before the buffer is written, so text may point into m_text
// itself.
void path::assign_normalized(const char* text)
{
    copy_cut(m_text, normalized_text(text).c_str());
}

// Compares text only, ignoring case: "C:\a" and "c:\A" are equal, but "C:\a" and "C:\a\" are not.
bool path::operator==(const path& other) const
{
    return _strnicmp(m_text, other.m_text, max_path) == 0;
}

bool path::operator==(const char* text) const
{
    return _strnicmp(m_text, normalized_text(text).c_str(), max_path) == 0;
}

unsigned int path::size() const
{
    return static_cast<unsigned int>(std::strlen(m_text));
}

void path::to_lower()
{
    CharLowerA(m_text);
}

void path::to_upper()
{
    CharUpperA(m_text);
}

const char* path::add_back_slash()
{
    PathAddBackslashA(m_text);
    return m_text;
}

const char* path::remove_back_slash()
{
    PathRemoveBackslashA(m_text);
    return m_text;
}

// Unlike remove_back_slash, this also cuts the slash of a root, so "C:\" becomes "C:".
void path::strip_final_slash()
{
    const unsigned int length = size();
    if (length && m_text[length - 1] == '\\')
        m_text[length - 1] = '\0';
}

// Appends ext as it stands, so it must bring its own dot, and an extension already present stays:
// "a.txt" with ".bak" gives "a.txt.bak". A null ext counts as success.
bool path::add_extension(const char* ext)
{
    if (!ext)
        return true;
    if (size() + std::strlen(ext) >= max_path)
        return false;
    std::strcat(m_text, ext);
    return true;
}

bool path::rename_extension(const char* ext)
{
    return PathRenameExtensionA(m_text, ext) != FALSE;
}

// Returns a pointer into the buffer, valid until the path changes. Without an extension it points
// at the terminator.
const char* path::find_extension() const
{
    return PathFindExtensionA(m_text);
}

void path::remove_extension()
{
    PathRemoveExtensionA(m_text);
}

bool path::quote_spaces()
{
    // The quotes take two characters that a full buffer does not have.
    if (size() + 2 >= max_path)
        return false;
    PathQuoteSpacesA(m_text);
    return true;
}

void path::unquote_spaces()
{
    PathUnquoteSpacesA(m_text);
}

const char* path::get_arguments() const
{
    return PathGetArgsA(m_text);
}

void path::remove_arguments()
{
    PathRemoveArgsA(m_text);
}

bool path::remove_file_spec()
{
    return PathRemoveFileSpecA(m_text) != FALSE;
}

const char* path::find_filename() const
{
    return PathFindFileNameA(m_text);
}

const char* path::skip_root() const
{
    return PathSkipRootA(m_text);
}

// Replaces the whole path. Drive numbers count from 0, so 2 gives "C:\".
const char* path::build_root(int drive_number)
{
    return PathBuildRootA(m_text, drive_number);
}

int path::get_drive_number() const
{
    return PathGetDriveNumberA(m_text);
}

bool path::strip_to_root()
{
    return PathStripToRootA(m_text) != FALSE;
}

void path::strip_path()
{
    PathStripPathA(m_text);
}

bool path::make_system_folder() const
{
    return PathMakeSystemFolderA(m_text) != FALSE;
}

bool path::unmake_system_folder() const
{
    return PathUnmakeSystemFolderA(m_text) != FALSE;
}

bool path::canonicalize()
{
    char result[max_path];
    if (!PathCanonicalizeA(result, m_text))
        return false;
    copy_cut(m_text, result);
    return true;
}

bool path::make_pretty()
{
    return PathMakePrettyA(m_text) != FALSE;
}

void path::remove_blanks()
{
    PathRemoveBlanksA(m_text);
}

bool path::file_exists() const
{
    return PathFileExistsA(m_text) != FALSE;
}

bool path::is_directory() const
{
    return PathIsDirectoryA(m_text) != FALSE;
}

bool path::is_file_spec() const
{
    return PathIsFileSpecA(m_text) != FALSE;
}

bool path::is_relative() const
{
    return PathIsRelativeA(m_text) != FALSE;
}

bool path::is_root() const
{
    return PathIsRootA(m_text) != FALSE;
}

bool path::is_url() const
{
    return PathIsURLA(m_text) != FALSE;
}

// Only the file name part is matched. The plain comparison lets a name that contains a semicolon
// match itself, since PathMatchSpecA reads a semicolon as a separator between patterns.
bool path::match_spec(const char* spec) const
{
    if (!spec)
        return false;
    const char* name = find_filename();
    return _stricmp(name, spec) == 0 || PathMatchSpecA(name, spec) != FALSE;
}

bool path::set_current() const
{
    return SetCurrentDirectoryA(m_text) != FALSE;
}

// A failure gives -1, which has every bit set, so check for it before testing single attribute
// bits.
long path::getAttributes() const
{
    const DWORD attributes = GetFileAttributesA(m_text);
    return attributes == INVALID_FILE_ATTRIBUTES ? -1 : static_cast<long>(attributes);
}

void path::setAttributes(long attributes) const
{
    SetFileAttributesA(m_text, static_cast<DWORD>(attributes));
}

bool path::append(const char* more, bool canonicalize)
{
    char joined[max_path];
    copy_cut(joined, m_text);
    if (!PathAppendA(joined, normalized_text(more).c_str()))
        return false;
    if (canonicalize) {
        char canonical[max_path];
        if (!PathCanonicalizeA(canonical, joined))
            return false;
        copy_cut(joined, canonical);
    }
    // Reached only when every step has succeeded; until here the path is untouched.
    copy_cut(m_text, joined);
    return true;
}

// The attributes tell whether each end is a directory. From the directory "C:\a\b" to "C:\a\c" the
// result is "..\c". It fails when the two share no prefix, such as paths on different drives.
bool path::relative_path_to(const char* from, long from_attributes, const char* to, long to_attributes)
{
    char result[max_path];
    if (!PathRelativePathToA(result, normalized_text(from).c_str(), static_cast<DWORD>(from_attributes),
                             normalized_text(to).c_str(), static_cast<DWORD>(to_attributes)))
        return false;
    copy_cut(m_text, result);
    return true;
}

// "C:\a\b" and "C:\a\c" give "C:\a". With nothing in common it returns false and keeps the old
// path.
bool path::common_prefix(const char* a, const char* b)
{
    char result[max_path];
    if (PathCommonPrefixA(normalized_text(a).c_str(), normalized_text(b).c_str(), result) <= 0)
        return false;
    copy_cut(m_text, result);
    return true;
}

path path::find_first_component() const
{
    const char* next = PathFindNextComponentA(m_text);
    if (!next || *next == '\0')
        return *this;
    path first;
    // The extra 1 is room for the terminator. For "C:\a\b" next stands at offset 3, so three
    // characters are copied and the result is "C:\", with its backslash.
    lstrcpynA(first.m_text, m_text, static_cast<int>(next - m_text) + 1);
    return first;
}

// Drops the first component: "C:\a\b" gives "a\b". After the last component the result is an empty
// path, which can end a loop.
path path::find_next_component() const
{
    const char* next = PathFindNextComponentA(m_text);
    return next ? path(next) : path();
}

// 0xFFFFFFFF stands for a missing file, a directory, or a size that does not fit in 32 bits.
unsigned int path::file_size() const
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(m_text, GetFileExInfoStandard, &data))
        return 0xFFFFFFFFu;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || data.nFileSizeHigh != 0)
        return 0xFFFFFFFFu;
    return data.nFileSizeLow;
}

// Creates each missing level in turn, starting behind the root: for "C:\a\b" first "C:\a", then
// "C:\a\b". Folders that exist are passed over, and an empty path succeeds. If a level fails, the
// ones made before it remain.
bool path::create() const
{
    char partial[max_path];
    copy_cut(partial, m_text);
    const char* after_root = PathSkipRootA(m_text);
    std::size_t position = after_root ? static_cast<std::size_t>(after_root - m_text) : 0;
    const std::size_t length = size();
    while (position < length) {
        while (position < length && m_text[position] != '\\')
            ++position;
        // Cuts the copy at this separator to name the current level; the character is put back
        // below before moving on.
        partial[position] = '\0';
        if (partial[0] && !PathIsDirectoryA(partial) && !CreateDirectoryA(partial, nullptr))
            return false;
        partial[position] = m_text[position];
        ++position;
    }
    return true;
}

// For a bare file name nothing is left after removing the file part, and create accepts the empty
// path.
bool path::create_target_folder(const path& target) const
{
    path folder(target);
    folder.remove_file_spec();
    return folder.create();
}

// On success this path takes the new name. MoveFileA fails if the target exists, whereas copy
// overwrites it.
bool path::rename(const path& target, bool)
{
    if (!create_target_folder(target) || !MoveFileA(m_text, target.m_text))
        return false;
    copy_cut(m_text, target.m_text);
    return true;
}

bool path::copy(const path& target) const
{
    return create_target_folder(target) && CopyFileA(m_text, target.m_text, FALSE);
}

// RemoveDirectoryA accepts only an empty folder, so the contents go first.
bool path::remove() const
{
    if (!is_directory())
        return DeleteFileA(m_text) != FALSE;
    return empty_folder() && RemoveDirectoryA(m_text);
}

bool path::empty_folder() const
{
    if (!is_directory())
        return false;
    path_list entries;
    // The listing is finished and its search handle closed before the first entry is deleted.
    get_entries(entries, "*.*", true);
    for (const auto& entry : entries) {
        // Entries that are folders recurse through remove. The first failure stops the work, and
        // what was deleted before stays deleted.
        if (!entry->remove())
            return false;
    }
    return true;
}

void path::get_entries(path_list& entries, const char* pattern, bool clear_first) const
{
    if (clear_first)
        entries.clear();
    const path search(m_text, pattern);
    WIN32_FIND_DATAA found;
    const find_handle search_handle(search.c_str(), found);
    if (!search_handle.valid())
        return;
    do {
        if (!is_dot_entry(found.cFileName))
            entries.push_back(auto_ptr<path>(new path(m_text, found.cFileName)));
    } while (search_handle.next(found));
}

// Passing 0 as the number makes Windows pick a free name and create an empty file under it, so the
// caller has a file to delete in the end.
path path::get_temp_filename(const path& folder)
{
    path result;
    if (!GetTempFileNameA(folder.m_text, "temp", 0, result.m_text))
        result.m_text[0] = '\0';
    return result;
}

bool path::compare_files(const path& a, const path& b)
{
    // Cheap way out for files of different size. Equal values do not settle the matter, so the
    // contents are still read.
    if (a.file_size() != b.file_size())
        return false;
    try {
        file first(a, file::mode_read, file::kind_binary);
        file second(b, file::mode_read, file::kind_binary);
        char block_a[512];
        char block_b[512];
        while (!first.eof()) {
            const unsigned long read_a = first.read(block_a, sizeof(block_a));
            const unsigned long read_b = second.read(block_b, sizeof(block_b));
            // The lengths are compared first, so memcmp looks only at bytes that both reads
            // delivered.
            if (read_a != read_b || std::memcmp(block_a, block_b, read_a) != 0)
                return false;
        }
        return true;
    } catch (const file::exception&) {
        return false;
    }
}

} // namespace ztk
