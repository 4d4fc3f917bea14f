/*
 * Shows the program's version in a dialog whose template supplies the wording. OnInitDialog asks
 * the component manager for the logo interface, reads the packed version from it, and puts the
 * formatted line in place of the control's text, which served as the format.
 */
#include "AboutDlg.h"

#include "Resource.h"
#include "ShellServices.h"
#include "Zfw/Interfaces.h"

AboutDlg::AboutDlg() : CDialog(IDD_ABOUT) {}

AboutDlg::~AboutDlg() = default;

CString AboutDlg::versionLine(const CString& format, unsigned long packedVersion)
{
    const Zcm::Version version(packedVersion);
    const int major = version.getMajor();
    const int minor = version.getMinor();
    CString line;
    line.Format(format, major, minor, major, minor, static_cast<int>(version.getRelease()),
                static_cast<int>(version.getBuild()));
    return line;
}

void AboutDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_ABOUT_VERSION, version);
}

BOOL AboutDlg::OnInitDialog()
{
    // The base call runs DoDataExchange, which attaches the version control used below.
    CDialog::OnInitDialog();
    const ztk::auto_ptr<Zcm::Interface> found =
        ShellServices::componentManager()->createInterface(Zfw::IAppLogo::ID);
    const ztk::auto_ptr<Zfw::IAppLogo> logo = dynamic_cast<Zfw::IAppLogo*>(found.get());
    const Zcm::Version packed = (*logo).getVersion();
    CString format;
    version.GetWindowText(format);
    version.SetWindowText(versionLine(format, packed.getValue()));
    return TRUE;
}
