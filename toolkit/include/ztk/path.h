#pragma once

#include <list>

#include "ztk/auto_ptr.h"
#include "ztk/ref_obj.h"
#include "ztk/string.h"
#include "ztk/ztk_export.h"

namespace ztk {

class path;
typedef std::list<auto_ptr<path>> path_list;

// A file-system path of at most max_path - 1 characters with the shell's path operations.
// Every text taken in is normalised: a single leading slash or backslash gets a '.' in front
// (relative to the current directory; two of them start a network name), and every '/' becomes
// '\'. Text that does not fit is cut. Operations report failure by their results; none throws.
class ZTK_API path : public ref_obj {
public:
    enum { max_path = 260 };

    // The Windows file-attribute values.
    static const long attr_readonly;
    static const long attr_hidden;
    static const long attr_system;
    static const long attr_directory;
    static const long attr_archive;
    static const long attr_normal;
    static const long attr_temporary;

    enum standard { temp_folder = 0, current_folder = 1, no_folder = 2 };

    // Any value outside the named ones is handed to the shell as a folder identifier.
    enum special_folder : int {
        admin_tools = 0,
        common_admin_tools = 1,
        app_data = 2,
        common_app_data = 3,
        common_documents = 4,
        cookies = 5,
        history = 6,
        internet_cache = 7,
        local_app_data = 8,
        my_pictures = 9,
        personal = 10,
        program_files = 11,
        program_files_common = 12,
        system_folder = 13,
        windows_folder = 14
    };

    path();
    path(const char* text);
    path(const string& text);
    path(const path& other);
    explicit path(standard folder);
    explicit path(special_folder folder);
    // The shell's combination of the two normalised texts.
    path(const char* folder, const char* file_name);
    ~path() override;

    path& operator=(const path& other);
    path& operator=(const char* text);
    path& operator=(const string& text);

    // Case-insensitive over at most max_path characters.
    bool operator==(const path& other) const;
    bool operator==(const char* text) const;
    bool operator!=(const path& other) const { return !(*this == other); }
    bool operator!=(const char* text) const { return !(*this == text); }

    const char* c_str() const { return m_text; }
    unsigned int size() const;
    bool empty() const { return m_text[0] == '\0'; }
    void to_lower();
    void to_upper();

    const char* add_back_slash();
    const char* remove_back_slash();
    void strip_final_slash();

    // Appends ext as it is: no dot is added. False only when the result would not fit.
    bool add_extension(const char* ext);
    bool rename_extension(const char* ext);
    const char* find_extension() const;
    void remove_extension();

    bool quote_spaces();
    void unquote_spaces();
    const char* get_arguments() const;
    void remove_arguments();
    bool remove_file_spec();
    const char* find_filename() const;
    const char* skip_root() const;
    const char* build_root(int drive_number);
    int get_drive_number() const;
    bool strip_to_root();
    void strip_path();
    bool make_system_folder() const;
    bool unmake_system_folder() const;
    bool canonicalize();
    bool make_pretty();
    void remove_blanks();

    bool file_exists() const;
    bool is_directory() const;
    bool is_file_spec() const;
    bool is_relative() const;
    bool is_root() const;
    bool is_url() const;

    // True when the file-name part equals spec (ignoring case) or matches it as a wildcard.
    bool match_spec(const char* spec) const;
    bool set_current() const;

    // -1 when the path does not exist.
    long getAttributes() const;
    void setAttributes(long attributes) const;

    // Joins more as a further component; on failure the path is unchanged.
    bool append(const char* more, bool canonicalize);
    bool relative_path_to(const char* from, long from_attributes, const char* to, long to_attributes);
    bool common_prefix(const char* a, const char* b);
    path find_first_component() const;
    path find_next_component() const;

    // 0xFFFFFFFF when the path is missing, a directory, or its size does not fit.
    unsigned int file_size() const;

    // Creates every missing directory, the last component included, from the root down.
    bool create() const;
    // Moves the file, creating the target's folder first; the path then names the target.
    bool rename(const path& target, bool unused = false);
    // Copies the file over any existing target, creating the target's folder first.
    bool copy(const path& target) const;
    bool remove() const;
    bool empty_folder() const;
    void get_entries(path_list& entries, const char* pattern, bool clear_first) const;

    // A new empty file with a unique name in folder; the empty path when the system refuses.
    static path get_temp_filename(const path& folder);
    static bool compare_files(const path& a, const path& b);

private:
    void assign_normalized(const char* text);
    bool create_target_folder(const path& target) const;

    char m_text[max_path];
};

} // namespace ztk
