' A component of a project in CKavrel.exe from a script: its own members answer by name, and a
' name that is neither a member nor a command is unknown.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim app, project, components, pc, features
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)
features = pc.GetFeatures()
Check IsArray(features), "a member of the component"
Check pc.GetProperty("Name") = "PC", "a member of a merged interface"

On Error Resume Next
pc.NoSuchCommand 1, 2
Check Err.Number = 438, "an unknown name: " & Hex(Err.Number)
Err.Clear
On Error GoTo 0

Set pc = Nothing
components = Empty
features = Empty
Set project = Nothing
Set app = Nothing

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
