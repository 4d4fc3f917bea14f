/*
 * Holds the settings of one file dialog, runs it modally and keeps the outcome for reading
 * afterwards. A caller sets up the object through the constructor and the editing methods, calls
 * doModal, then reads the selection, the filter and type results or the error from the getters.
 * Settings and results are separate members, so editing the lists inline here does not touch a
 * stored result. The profile functions are static and so belong to no single dialog.
 */
#pragma once

#include <afxwin.h>

#include <list>
#include <vector>

#include "Zfw/Mfc/ZfwMfcExport.h"
#include "ztk/auto_ptr.h"
#include "ztk/iprofile.h"
#include "ztk/ref_obj.h"
#include "ztk/path.h"
#include "ztk/string.h"

namespace Zfw {
namespace Mfc {

// The framework's simpler file dialog over CFileDialog: editable lists of filters and of types,
// the types offered in an "Open As:" list under the file-type box, the last folder in a
// profile, failures by symbolic name.
class ZFWMFC_API FileOpenSaveDlg {
public:
    struct TFilter {
        ztk::string pattern;
        ztk::string description;
        // A bare pointer: copying the entry copies only the address, and erasing the entry does
        // not delete the object.
        ztk::object* data = nullptr;
    };
    struct TType {
        ztk::string type;
        ztk::object* data = nullptr;
    };
    // Handed to CFileDialog as its open flag: the reverse of FileOpenSaveDlgEx::Action.
    enum Action { Save = 0, Open = 1 };
    // List iterators stay valid while other entries are inserted or erased; only those to an
    // erased entry, or to any entry after emptyFilters, become unusable.
    typedef std::list<TFilter>::iterator FilterIterator;
    typedef std::list<TFilter>::const_iterator ConstFilterIterator;
    typedef std::list<TType>::iterator TypeIterator;
    typedef std::list<TType>::const_iterator ConstTypeIterator;

    FileOpenSaveDlg(CWnd* parent, Action action, unsigned long flags, const ztk::string& initialDir,
                    const ztk::string& title);
    virtual ~FileOpenSaveDlg();

    // True on OK.
    bool doModal();
    const ztk::string& getResFilter() const { return resultFilter.pattern; }
    const ztk::string& getResType() const { return resultType; }
    // A reference into this object, so copy the paths if they must outlive the dialog.
    const std::vector<ztk::path>& getSelection() const { return selection; }
    ztk::string getErrorStr() const;
    unsigned long getErrorCode() const { return errorCode; }
    static ztk::string errorName(unsigned long code);

    void addFilter(const ztk::string& pattern, const ztk::string& description, ztk::object* data);
    void addFilter(const TFilter& filter);
    void emptyFilters() { filters.clear(); }
    FilterIterator beginFilters() { return filters.begin(); }
    FilterIterator endFilters() { return filters.end(); }
    ConstFilterIterator beginFilters() const { return filters.begin(); }
    ConstFilterIterator endFilters() const { return filters.end(); }
    void insertFilter(FilterIterator before, const TFilter& filter);
    void insertFilter(unsigned long index, const TFilter& filter);
    // The iterator must point at an entry of this object's own list; endFilters() is not allowed.
    void eraseFilter(FilterIterator at) { filters.erase(at); }
    void eraseFilter(unsigned long index);
    ztk::string getFilter(unsigned long index) const;
    bool isFilterExists(const TFilter& filter) const;

    void addType(const ztk::string& type, ztk::object* data);
    void addType(const TType& type);
    void emptyTypes() { types.clear(); }
    TypeIterator beginTypes() { return types.begin(); }
    TypeIterator endTypes() { return types.end(); }
    ConstTypeIterator beginTypes() const { return types.begin(); }
    ConstTypeIterator endTypes() const { return types.end(); }
    void insertType(TypeIterator before, const TType& type);
    void insertType(unsigned long index, const TType& type);
    void eraseType(TypeIterator at) { types.erase(at); }
    void eraseType(unsigned long index);
    ztk::string getType(unsigned long index) const;
    bool isTypeExists(const TType& type) const;

    // Adds to the bits already set: flags 0x4 with setFlags(0x2) become 0x6, and resetFlags(0x4)
    // then leaves 0x2.
    void setFlags(unsigned long bits) { flags |= bits; }
    void resetFlags(unsigned long bits) { flags &= ~bits; }
    unsigned long getFlags() const { return flags; }
    // True when at least one of the bits is set: with flags 0x2, asking for 0x6 gives true. Asking
    // for 0 gives false.
    bool isFlagSet(unsigned long bits) const { return (flags & bits) != 0; }
    void setInitialDir(ztk::string folder) { initialDir = folder; }
    ztk::string getInitialDir() const { return initialDir; }
    void setTitle(ztk::string text) { title = text; }
    ztk::string getTitle() const { return title; }
    void setAction(Action value) { action = value; }
    Action getAction() const { return action; }
    void setParent(CWnd* window) { parent = window; }
    CWnd* getParent() const { return parent; }

    static void setProfile(ztk::auto_ptr<ztk::iprofile> profile);
    static ztk::auto_ptr<ztk::iprofile> getProfile();

private:
    std::list<TFilter> filters;
    std::list<TType> types;
    Action action;
    unsigned long flags;
    ztk::string initialDir;
    ztk::string title;
    // Held as a plain pointer, which does not keep the window alive.
    CWnd* parent;
    ztk::string resultType;
    // A whole entry held by value, not an iterator, so it stays readable after the filter list is
    // changed or emptied.
    TFilter resultFilter;
    std::vector<ztk::path> selection;
    unsigned long errorCode;
};

} // namespace Mfc
} // namespace Zfw
