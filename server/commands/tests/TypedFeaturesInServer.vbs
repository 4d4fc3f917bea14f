' The typed features through CKavrel.exe: a chip component whose "SerialOneMessenger" on "TcpIn"
' reaches the chip behind boardsim.exe's byte pipe, and one whose DDC2Bi chain reaches the
' parallel-port board's DDC/CI chip. The device id, the chip verification (true
' for the chip's name, false with the last message for another), the application test with two
' parameters, the default reset and the board's faulty answers, each with no transaction of the
' caller's, checked at the chip's firmware and in the project's open transactions.
Option Explicit

Dim failures, shell, files
failures = 0
Set shell = CreateObject("WScript.Shell")
Set files = CreateObject("Scripting.FileSystemObject")

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Function Env(name)
    Env = Replace(shell.ExpandEnvironmentStrings("%" & name & "%"), Chr(0), "")
End Function

' One command on the simulator's control channel; its reply line.
Function Board(command)
    Dim output, stream, code
    output = Env("KAVREL_SCRATCH") & "\boardsimctl.txt"
    code = shell.Run("cmd /c """"" & Env("KAVREL_BOARDSIMCTL") & """ " & Env("KAVREL_BOARDSIM_CONTROL_PORT") & _
                     " """ & command & """ > """ & output & """""", 0, True)
    Set stream = files.OpenTextFile(output)
    Board = ""
    If Not stream.AtEndOfStream Then Board = Replace(stream.ReadLine, vbCr, "")
    stream.Close
    Check code = 0, "board command '" & command & "': " & Board
End Function

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Function ChipNamed(name)
    Set ChipNamed = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    ChipNamed.SetUid "expected-" & name
    ChipNamed.SetProperty "Name", name
End Function

Function OpenTransactions()
    Dim open
    open = project.GetTransactions()
    OpenTransactions = UBound(open) + 1
    open = Empty
End Function

Dim app, project, components, pc, chip, entry, component, uid, deviceId, verify, appsTest, reset, expected, other
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

Board "chip add 37"
Board "chip id 37 KV-SIM7"
Board "chip serial-one 37 on"
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "typed-chip"
chip.AddToCollection "Features", NewEntry("tcp-connector", "Connector")
Set entry = NewEntry("stream", "TcpIn")
entry.SetProperty "PhysicalConnector", "tcp-connector"
entry.SetProperty "address", "127.0.0.1"
entry.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
chip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "stream"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("device-id", "DeviceIDCommand")
entry.SetProperty "FeatureType", "DeviceId"
entry.SetProperty "Dependency", "serial-one"
chip.AddToCollection "Features", entry
Set entry = NewEntry("verify", "VerifyChip")
entry.SetProperty "Dependency", "device-id"
chip.AddToCollection "Features", entry
Set entry = NewEntry("apps-test", "AppsTestCommand")
entry.SetProperty "Dependency", "serial-one"
chip.AddToCollection "Features", entry
Set entry = NewEntry("reset", "ResetCommand")
entry.SetProperty "Dependency", "serial-one"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
For Each uid In Array("stream", "serial-one", "device-id", "verify", "apps-test", "reset")
    component.GetFeature(uid).LoadFromProperties
Next

' The parallel-port board's DDC/CI chip over DDC2Bi (its id the firmware's default).
Dim ddcChip, ddcComponent
Set ddcChip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
ddcChip.SetUid "typed-ddc-chip"
ddcChip.AddToCollection "Features", NewEntry("lpt-connector", "Connector")
Set entry = NewEntry("ddc-in", "DDCIn")
entry.SetProperty "PhysicalConnector", "lpt-connector"
ddcChip.AddToCollection "Features", entry
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
ddcChip.AddToCollection "Features", entry
Set entry = NewEntry("device-id", "DeviceIDCommand")
entry.SetProperty "FeatureType", "DeviceId"
entry.SetProperty "Dependency", "ddc2bi"
ddcChip.AddToCollection "Features", entry
Set entry = NewEntry("verify", "VerifyChip")
entry.SetProperty "Dependency", "device-id"
ddcChip.AddToCollection "Features", entry
Set ddcComponent = project.CreateElectronicComponent(ddcChip)
For Each uid In Array("ddc-in", "ddc2bi", "device-id", "verify")
    ddcComponent.GetFeature(uid).LoadFromProperties
Next
pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-lpt"
pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
ddcComponent.GetFeature("lpt-connector").SetProperty "BusId", "bus-lpt"
ddcComponent.GetFeature("lpt-connector").LoadFromProperties
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-tcp"
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
component.GetFeature("tcp-connector").SetProperty "BusId", "bus-tcp"
component.GetFeature("tcp-connector").LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0

Set deviceId = component.GetFeature("device-id")
Set verify = component.GetFeature("verify")
Set appsTest = component.GetFeature("apps-test")
Set reset = component.GetFeature("reset")
Check verify.IsConnected(), "VerifyChip is connected"

Check deviceId.ReadDeviceId(Nothing, 0) = "KV-SIM7", "the device id"
Set expected = ChipNamed("KV-SIM7")
Set other = ChipNamed("KV-OTHER")
Check verify.Verify(Nothing, expected), "VerifyChip is true for the chip on the board"
Check verify.LastMessage = "", "no last message after a match"
Check Not verify.Verify(Nothing, other), "VerifyChip is false for another chip"
Check verify.LastMessage = "Expecting chip 'KV-OTHER' but detected 'KV-SIM7'.", "the last message: " & verify.LastMessage
WScript.Echo "VerifyChip: " & verify.LastMessage

Check ddcComponent.GetFeature("device-id").ReadDeviceId(Nothing, 0) = "KAVREL-SIM", "the device id over DDC2Bi"
Check ddcComponent.GetFeature("verify").Verify(Nothing, ChipNamed("KAVREL-SIM")), "VerifyChip over DDC2Bi"
Check Not ddcComponent.GetFeature("verify").Verify(Nothing, expected), "VerifyChip over DDC2Bi for another chip"
Check ddcComponent.GetFeature("verify").LastMessage = "Expecting chip 'KV-SIM7' but detected 'KAVREL-SIM'.", _
      "the last message over DDC2Bi: " & ddcComponent.GetFeature("verify").LastMessage

Board "chip log 37 clear"
appsTest.RunAppsTest Nothing, 7, Array(7, &H1234)
Check Board("chip log 37") = "ok 11 01 00 00 00 07; 11 02 00 00 12 34; 12 07", "the application test at the firmware: " & Board("chip log 37")

Board "chip log 37 clear"
reset.ResetDefault Nothing
Check deviceId.ReadDeviceId(Nothing, 0) = "KV-SIM7", "the device id after the default reset"
Check Board("chip log 37") = "ok 07 00 05 00 59; 07 22 03; 30 00", "the default reset at the firmware: " & Board("chip log 37")
Check OpenTransactions() = 0, "no transaction left open"

' The board's faulty answers, each failing with its text; the own transactions are closed.
Sub CheckFault(fault, code, text)
    Board "chip fault 37 " & fault & " 1"
    On Error Resume Next
    If fault = "wrongfirst" Then
        deviceId.ReadDeviceId Nothing, 0
    Else
        reset.Reset Nothing, 1
    End If
    Check Err.Number = code And Err.Description = text, fault & ": " & Hex(Err.Number) & " " & Err.Description
    On Error GoTo 0
End Sub
CheckFault "nak", &H80045649, "ACK not received from the board"
CheckFault "wronglength", &H80045648, "Unexpected command reply"
CheckFault "wrongfirst", &H80045648, "Unexpected command reply"
Check OpenTransactions() = 0, "no transaction left open after the faults"
reset.Reset Nothing, 2

project.Disconnect
Set deviceId = Nothing
Set verify = Nothing
Set appsTest = Nothing
Set reset = Nothing
Set expected = Nothing
Set other = Nothing
Set component = Nothing
Set ddcComponent = Nothing
Set ddcChip = Nothing
Set entry = Nothing
Set chip = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
