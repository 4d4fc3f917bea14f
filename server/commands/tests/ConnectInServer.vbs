' The Connect command and then DebugOn, called by name on a chip component in CKavrel.exe: Connect
' puts the chip's I2C connector and the PC's parallel port 0x378 on a new bus and sets the bus
' frequency of its DDCIn feature; DebugOn asks the DDC/CI chip at 0x6E of the port I/O stand-in's
' board (through DDC2BI3, the user messenger) to switch debug mode on. Run by
' tools/samples/session-board.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Dim app, project, components, pc, pcPort, chip, entry, component, ddcIn, connector, results
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)
Set pcPort = pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0")
Check pcPort.GetProperty("Name") = "parallel 0x378", "the PC's parallel port: " & pcPort.GetProperty("Name")

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "connect-chip"
chip.SetProperty "Name", "Connect chip"
Set entry = NewEntry("lpt-connector", "Connector")
entry.SetProperty "FeatureType", "Connector"
entry.SetProperty "ObjectType", "Connector"
entry.SetProperty "Bus", pcPort.GetProperty("Bus")
entry.SetProperty "IsSlave", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc-in", "DDCIn")
entry.SetProperty "PhysicalConnector", "lpt-connector"
entry.SetProperty "ObjectType", "DDCIn"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("connect", "Connect")
entry.SetProperty "Name", "Connect"
chip.AddToCollection "Features", entry
Set entry = NewEntry("debug-on", "DebugOn")
entry.SetProperty "Name", "DebugOn"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
component.SetProperty "CommandTimeout", "1000"
Set ddcIn = component.GetFeature("ddc-in")
Set connector = component.GetFeature("lpt-connector")
ddcIn.LoadFromProperties
component.GetFeature("ddc2bi").LoadFromProperties

' The project as a settings file leaves it: the chip's connector on the port's bus "bus-lpt". A
' call by name joins the command to the call's transaction through the user messenger.
Sub JoinBus(feature, bus)
    feature.SetProperty "BusId", bus
    feature.LoadFromProperties
End Sub
JoinBus pcPort, "bus-lpt"
JoinBus connector, "bus-lpt"
project.Connect
Check component.GetFeature("connect").GetProperty("Connected") = "true", "the Connect command is connected"
Check ddcIn.GetProperty("Connected") = "true", "DDCIn is connected on bus-lpt"

On Error Resume Next
results = component.Connect("port=lpt1;speed=50000")
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
On Error GoTo 0
Check project.IsConnected(), "the project is connected again"
Check Len(connector.GetProperty("BusId")) = 38, "the chip's connector on a new bus: " & connector.GetProperty("BusId")
Check pcPort.GetProperty("BusId") = connector.GetProperty("BusId"), "the PC's port on the same bus"
Check ddcIn.GetProperty("Connected") = "true", "DDCIn connected over the port"
Check ddcIn.Frequency() = 50000, "the bus frequency: " & ddcIn.Frequency()
WScript.Echo "Connect port=lpt1;speed=50000: bus " & connector.GetProperty("BusId") & ", frequency " & ddcIn.Frequency()

On Error Resume Next
results = component.DebugOn()
Check Err.Number = 0, "DebugOn: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
component.Connect "port=lpt3"
Check Err.Number = &H800455F5, "a port the PC lacks: " & Hex(Err.Number)
Check Err.Description = "Required Port Not Available", "its text: " & Err.Description
Err.Clear
On Error GoTo 0
WScript.Echo "DebugOn acknowledged by the board's DDC/CI chip"

' The command's Disconnect gives the old wiring back and keeps the frequency in the properties.
project.Disconnect
Check connector.GetProperty("BusId") = "bus-lpt", "the chip's connector back on its bus: " & connector.GetProperty("BusId")
Check pcPort.GetProperty("BusId") = "bus-lpt", "the PC's port back on its bus"
Check ddcIn.GetProperty("Frequency") = "50000", "the frequency written back: " & ddcIn.GetProperty("Frequency")

results = Empty
Set ddcIn = Nothing
Set connector = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set pcPort = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
