#pragma once

// The File and Project command ids, bound by name when the module loads; modules that use the
// same names share the ids. The first five are MFC's standard file commands.
namespace DocKeeper {

struct CommandIds {
    static const unsigned int MID_FILE_NEW;
    static const unsigned int MID_FILE_OPEN;
    static const unsigned int MID_FILE_CLOSE;
    static const unsigned int MID_FILE_SAVE;
    static const unsigned int MID_FILE_SAVE_AS;
    static const unsigned int MID_FILE_SAVE_ALL;
    static const unsigned int MID_PROJECT_OPEN;
    static const unsigned int MID_PROJECT_SAVE;
    static const unsigned int MID_PROJECT_CLOSE;
    static const unsigned int MID_ADD_TO_PROJECT_NEW;
    static const unsigned int MID_ADD_TO_PROJECT_FILES;
    static const unsigned int MID_VIEW_PROPERTIES;
    // First ids of the recent-file and recent-project ranges of kRecentRange ids each.
    static const unsigned int MID_FIRST_FILE_MRUMESSAGE;
    static const unsigned int MID_FIRST_PROJECT_MRUMESSAGE;
    static constexpr unsigned int kRecentRange = 10;
    static const unsigned int MID_EXTENSION_LIST;
    static const unsigned int MID_APP_PROP;
};

} // namespace DocKeeper
