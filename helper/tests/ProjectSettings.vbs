' Project settings from a script, late bound, against CKavrel.exe out of process: a project with
' a chip of the fixture chip database (ProjectChips.xml, copied into the repository of the
' server's KAVREL_APPDATA_FOLDER before the server starts) saved to a "*.kv7-cfg" file and loaded
' back with the same components and properties; a damaged file refused with its text and no
' project left behind.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim shell, fso, folder
Set shell = CreateObject("WScript.Shell")
Set fso = CreateObject("Scripting.FileSystemObject")
' Wine's ExpandEnvironmentStrings keeps the terminating null; a fresh prefix may have no
' temporary folder yet.
folder = Replace(shell.ExpandEnvironmentStrings("%TEMP%"), Chr(0), "")
If Not fso.FolderExists(folder) Then fso.CreateFolder folder
folder = folder & "\kvhelper-projects"
If Not fso.FolderExists(folder) Then fso.CreateFolder folder

Function ProjectCount(app)
    ProjectCount = UBound(app.GetRepository(app.Version).GetProjects()) + 1
End Function

Function ChipOf(project)
    Dim components
    components = project.FindElectronicComponents(Array("Name", "Bench chip"))
    Check UBound(components) = 0, "one bench chip"
    Set ChipOf = components(0)
End Function

Dim appData, repository
appData = Replace(shell.ExpandEnvironmentStrings("%KAVREL_APPDATA_FOLDER%"), Chr(0), "")
Check appData <> "%KAVREL_APPDATA_FOLDER%", "KAVREL_APPDATA_FOLDER is set"
If Not fso.FolderExists(appData) Then fso.CreateFolder appData
repository = fso.BuildPath(appData, "Repository")
If fso.FolderExists(repository) Then fso.DeleteFolder repository, True
fso.CreateFolder repository
fso.CopyFile fso.BuildPath(fso.GetParentFolderName(WScript.ScriptFullName), "ProjectChips.xml"), _
             fso.BuildPath(repository, "ProjectChips.xml")

Dim app, settings, project, chip, before
Set app = CreateObject("CKavrel7.CKavrelApp")
Set settings = CreateObject("CKavrelHelper7.ProjectSettings")
before = ProjectCount(app)

Set project = settings.CreateProject(0)
project.SetProperty "Name", "Bench <1> & ""more"""
Set chip = CreateObject("CKavrelDatabase7.Database").GetObject("bench-chip")
project.CreateElectronicComponent chip
ChipOf(project).GetFeature("tcp-in").SetProperty "port", "5556"

Dim path, loaded
path = folder & "\bench.kv7-cfg"
If fso.FileExists(path) Then fso.DeleteFile path
settings.SaveConnectionSettings 0, project, path, True
Check fso.FileExists(path), "the file is written"
Check project.IsConnected() = False, "a project that was not connected stays so"

Set loaded = settings.LoadConnectionSettings(0, path)
Check Not (loaded Is project), "a project of its own"
Check loaded.GetProperty("Name") = "Bench <1> & ""more""", "name " & loaded.GetProperty("Name")
Check loaded.GetProperty("LoadedProjectFilePath") = path, "loaded from " & loaded.GetProperty("LoadedProjectFilePath")
Check UBound(loaded.FindElectronicComponents(Array())) = UBound(project.FindElectronicComponents(Array())), _
      "the same components"
Check ChipOf(loaded).GetFeature("tcp-in").GetProperty("port") = "5556", "the changed property"
Check ChipOf(loaded).GetFeature("tcp-in").GetProperty("address") = "127.0.0.1", "the stored property"

Check VarType(settings.LastMessage) = vbString, "the last message is a text"

' A damaged file: its text, the helper's source, no project.
Dim stream, refused, count
count = ProjectCount(app)
Set stream = fso.CreateTextFile(folder & "\bad.kv7-cfg", True)
stream.Write "<KAVRELCONNECTIONSETTINGS version=""1""><Project><![CDATA[<ckv6/>]]></Project></KAVRELCONNECTIONSETTINGS>"
stream.Close
On Error Resume Next
Set refused = settings.LoadConnectionSettings(0, folder & "\bad.kv7-cfg")
Check Err.Number = &H80004005, "damaged: code " & Hex(Err.Number)
Check Err.Description = "Invalid Kavrel connection settings file.", "damaged: text " & Err.Description
Check Err.Source = "CKavrelHelper7.ProjectSettings.1", "damaged: source " & Err.Source
Err.Clear
On Error GoTo 0
Check IsEmpty(refused), "no project from a damaged file"
Check ProjectCount(app) = count, "no project left behind"

Set chip = Nothing
Set project = Nothing
Set loaded = Nothing
Check ProjectCount(app) = before, "every project released"

If failures = 0 Then
    WScript.Echo "VBS-TEST-PASSED"
Else
    WScript.Echo failures & " check(s) failed"
End If
