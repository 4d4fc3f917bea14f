// The edit kit's small editor program: a file named on the command line, coloured as VBScript
// when a language file "VBScript.ini" lies beside the program.
#include "sample/EditorFrame.h"

namespace {

class EditorApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, sizeof(program));
        CString languageFile = program;
        languageFile = languageFile.Left(languageFile.ReverseFind('\\') + 1) + "VBScript.ini";
        SECEditLangConfigReader* reader = SECEditLangConfig::GetIniRegReader(languageFile, "VBScript");
        SECEditLangConfigWriter* writer = new SECEditLangConfigRegWriter("VBScript");
        SECEditLangConfig::RegisterLanguage("VBScript", reader, writer);
        reader->Release();
        writer->Release();
        auto* frame = new editor::EditorFrame;
        if (!frame->CreateEditor())
            return FALSE;
        m_pMainWnd = frame;
        SECEdit* model = frame->view()->GetEditModel();
        model->SetLanguage("VBScript");
        if (m_lpCmdLine && *m_lpCmdLine)
            model->ReadFile(m_lpCmdLine);
        return TRUE;
    }
};

EditorApp application;

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}
