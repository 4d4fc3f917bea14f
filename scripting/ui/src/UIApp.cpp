// The library's MFC application object, its ATL module and its entry points. The DLL's
// DllMain is the MFC regular DLL's: it runs InitInstance at load and ExitInstance at unload.
#include "ChoiceDlgs.h"
#include "FileSelectDlgImp.h"
#include "I2CPinAssignDlgImp.h"
#include "MainFrame.h"
#include "MainPaneImp.h"
#include "RegUtilImp.h"
#include "ProgressDlgImp.h"
#include "SetupDialogImp.h"
#include "SetupUIImp.h"
#include "StaticDlgImp.h"

#include <commctrl.h>

namespace {

BEGIN_OBJECT_MAP(ObjectMap)
    OBJECT_ENTRY(CLSID_MainPane, CMainPane)
    OBJECT_ENTRY(CLSID_StaticDlg, CStaticDlg)
    OBJECT_ENTRY(CLSID_ComboDlg, CComboDlg)
    OBJECT_ENTRY(CLSID_FileSelectDlg, CFileSelectDlg)
    OBJECT_ENTRY(CLSID_ListDlg, CListDlg)
    OBJECT_ENTRY(CLSID_SetupUI, CSetupUI)
    OBJECT_ENTRY(CLSID_ProgressDlg, CProgressDlg)
    OBJECT_ENTRY(CLSID_RegUtil, CRegUtil)
    OBJECT_ENTRY(CLSID_SetupDialog, CSetupDialog)
    OBJECT_ENTRY(CLSID_I2CPinAssignDlg, CI2CPinAssignDlg)
END_OBJECT_MAP()

class CVBScriptUIModule : public ATL::CAtlDllModuleT<CVBScriptUIModule>
{
public:
    CVBScriptUIModule() : CAtlDllModuleT({ObjectMap, &LIBID_CKAVRELUILib, nullptr}) {}
};

CVBScriptUIModule _AtlModule;

class CVBScriptUIApp : public CWinApp
{
public:
    CVBScriptUIApp() : CWinApp("CKavrelUI") {}

    BOOL InitInstance() override
    {
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES | ICC_UPDOWN_CLASS};
        ::InitCommonControlsEx(&controls);
        // The ATL module was set up with the object map and the LIBID when the image loaded.
        return _AtlModule.DllMain(DLL_PROCESS_ATTACH, nullptr) && CWinApp::InitInstance();
    }
    int ExitInstance() override
    {
        CMainFrame::DestroySharedFrame();
        return CWinApp::ExitInstance();
    }
};

CVBScriptUIApp theApp;

} // namespace

STDAPI DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow() == S_OK && _AtlModule.DllCanUnloadNow() == S_OK ? S_OK : S_FALSE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* out)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _AtlModule.DllGetClassObject(clsid, iid, out);
}

STDAPI DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _AtlModule.DllRegisterServer();
}

STDAPI DllUnregisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return _AtlModule.DllUnregisterServer();
}
