// The update check's dialogs: a newer or an older program version published ("Update
// available", 145), and the chip databases out of step with the published ones ("Kavrel
// database update", 147). Each can be silenced until the next published version.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

#include "HyperLink.h"

// An outdated database: its short name and the published version number.
struct DatabaseRecord {
    std::string name;
    std::string published;
};

class UpdateDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 145;  // IDD_UPDATE

    UpdateDlg(const std::string& installedShort, const std::string& publishedShort, const std::string& link,
              bool installedIsNewer, bool downgrade, CWnd* parent = nullptr);

    // The texts of 1001 and 1003 and whether the link shows.
    static std::string installedText(const std::string& installedShort);
    static std::string publishedText(const std::string& publishedShort, bool installedIsNewer, bool downgrade);
    static bool showsLink(bool installedIsNewer, bool downgrade) { return !installedIsNewer || downgrade; }

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // Without a link the published text, which may need two lines, takes the link's row too.
    void fitPublishedText();
    std::string installedShort;
    std::string publishedShort;
    std::string link;
    bool installedIsNewer;
    bool downgrade;
    CHyperLink hyperLink;
};

class UpdateDbDlg : public CDialog {
public:
    static constexpr UINT kTemplate = 147;  // IDD_UPDATE_DB

    UpdateDbDlg(const std::string& installedShort, const std::string& link, const std::vector<DatabaseRecord>& records,
                CWnd* parent = nullptr);

    // The message's pieces, before the link line, in the order they are wrapped.
    static std::vector<std::string> messagePieces(const std::vector<DatabaseRecord>& records,
                                                  const std::string& installedShort);
    static std::string linkLine(size_t recordCount);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    // insets: the edit's height beyond its lines of text.
    void layOut(int lineHeight, int lines, int insets);

    std::string installedShort;
    std::string link;
    std::vector<DatabaseRecord> records;
    CHyperLink hyperLink;
};

// Sets the application setting to "true" and saves the settings; a failure is dropped (the
// dialog still closes).
void silenceSetting(const char* name);
