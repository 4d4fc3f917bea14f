' The application object, the repository and a project from a script, through
' "CKavrel7.CKavrelApp" served by CKavrel.exe.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Sub CheckError(code, text, what)
    Check Err.Number = code, what & ": code " & Hex(Err.Number)
    Check Err.Description = text, what & ": text " & Err.Description
    Err.Clear
End Sub

Dim app, repository, project, components, uid, projects, found, i
Set app = CreateObject("CKavrel7.CKavrelApp")
Check app.Version = 117702656, "Version: " & app.Version

On Error Resume Next
Set repository = app.GetRepository(&H0602FFFF)
CheckError &H80045F5C, "Incompatible version", "one below 6.3"
Set repository = app.GetRepository(&H07040001)
CheckError &H80045F5C, "Incompatible version", "one above 7.4"
Set repository = app.GetRepository(-1)
CheckError &H80045F5C, "Incompatible version", "-1"
On Error GoTo 0

Set repository = app.GetRepository(&H06030000)
Set project = repository.CreateProject()
components = project.FindElectronicComponents(Array())
Check UBound(components) = 0, "one component: " & UBound(components)
Check components(0).GetProperty("DBObjectUID") = "{5B2764AF-0D4D-4D1E-8FEF-2769230A8823}", "the PC component"
Check components(0).GetProperty("Name") = "PC", "the PC component's name"
uid = project.InstanceUid
Check Len(uid) = 38, "instance uid: " & uid
Check Not project.IsConnected(), "a new project is not connected"

found = False
projects = app.GetRepository(app.Version).GetProjects()
For i = 0 To UBound(projects)
    If projects(i).InstanceUid = uid Then found = True
Next
Check found, "a second repository lists the project"
Check repository.GetProject(uid).InstanceUid = uid, "GetProject"

On Error Resume Next
project.CreateTransaction 1000
CheckError &H80045F39, "The project is not connected", "CreateTransaction while disconnected"
On Error GoTo 0

' Every reference goes: the project ends. Releases reach the server on a thread of its own.
components = Empty
projects = Empty
Set project = Nothing
Dim tries
For tries = 1 To 100
    found = False
    projects = repository.GetProjects()
    For i = 0 To UBound(projects)
        If projects(i).InstanceUid = uid Then found = True
    Next
    projects = Empty
    If Not found Then Exit For
    WScript.Sleep 100
Next
Check Not found, "a released project leaves the list"
On Error Resume Next
Set project = repository.GetProject(uid)
CheckError &H80045F68, "Project not foundGetProject(" & uid & ")", "a released project"
On Error GoTo 0

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
