' Creation strings, a connector and the project's connect from a script, through CKavrel.exe.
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

Dim app, project, connector, other, component, key
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()

On Error Resume Next
For Each key In Array("connector", " Connector", "Connector ", "", "Forcesa3")
    Set other = project.CreateObject(key)
    CheckError &H80045F66, "Unrecognized creation string " & key, "creation string '" & key & "'"
Next
On Error GoTo 0

Set connector = project.CreateObject("Connector")
Set other = project.CreateObject("Connector")
Check Not (connector Is other), "two calls give two objects"
Check connector.Project Is Nothing, "a new connector is bound to no project"
connector.BusId = "b1"
Check connector.BusId = "b1", "BusId: " & connector.BusId
Check connector.GetProperty("BusId") = "", "the property holds the bus id once saved"
connector.SaveToProperties
Check connector.GetProperty("BusId") = "b1", "saved: " & connector.GetProperty("BusId")
Set component = project.CreateObject("ElectronicComponent")
Check Len(component.InstanceId) > 0, "an electronic component"

' The PC component offers the factories of the plug-ins in the server's folder (the TCP
' plug-in's among them); a factory connects without the board, so the project connects.
On Error Resume Next
project.Connect
CheckError 0, "", "Connect"
On Error GoTo 0
Check project.IsConnected(), "connected"
project.Disconnect
Check Not project.IsConnected(), "disconnected"

Set connector = Nothing
Set other = Nothing
Set component = Nothing
Set project = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
