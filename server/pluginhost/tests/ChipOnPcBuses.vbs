' A chip component whose two connectors share buses with the PC component's plug-in connectors,
' through CKavrel.exe: the project connects, the PC's connector and factory are connected, and
' everything disconnects again.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function NewEntry(uid)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", "Connector"
End Function

Dim app, project, chip, component, components, pc, tcpConnector, tcpFactory, first, second
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)
Set tcpConnector = pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0")
Set tcpFactory = pc.GetFeature("TCP_PLUGIN-STREAM-FACTORY-UID-DEV0-PRT0")
Check tcpConnector.GetProperty("ObjectType") = "Connector", "the TCP plug-in's connector"
Check tcpFactory.GetProperty("FeatureType") = "StreamOut", "the TCP plug-in's stream factory"
Check tcpFactory.GetProperty("PhysicalConnector") = "TCP_PLUGIN-CONNECTOR-UID-0", "the factory's connector"

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "chip-on-pc-buses"
chip.SetProperty "Name", "Chip"
chip.AddToCollection "Features", NewEntry("chip-connector-a")
chip.AddToCollection "Features", NewEntry("chip-connector-b")
Set component = project.CreateElectronicComponent(chip)
Set first = component.GetFeature("chip-connector-a")
Set second = component.GetFeature("chip-connector-b")

tcpConnector.SetProperty "BusId", "bus-tcp"
tcpConnector.LoadFromProperties
first.SetProperty "BusId", "bus-tcp"
first.LoadFromProperties
second.SetProperty "BusId", "bus-tcp"
second.LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
On Error GoTo 0
Check project.IsConnected(), "the project is connected"
Check tcpConnector.IsConnected(), "the PC's connector is connected"
Check tcpFactory.IsConnected(), "the PC's factory is connected"
Check first.IsConnected() And second.IsConnected(), "the chip's connectors are connected"
Check tcpConnector.GetProperty("Connected") = "true", "Connected property"

project.Disconnect
Check Not project.IsConnected(), "the project is disconnected"
Check Not tcpConnector.IsConnected(), "the PC's connector is disconnected"
Check Not tcpFactory.IsConnected(), "the PC's factory is disconnected"

Set first = Nothing
Set second = Nothing
Set component = Nothing
Set chip = Nothing
Set tcpConnector = Nothing
Set tcpFactory = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
