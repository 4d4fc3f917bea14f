' Registers by their database objects through CKavrel.exe: a chip component whose DDC2Bi chain
' reaches the parallel-port board's DDC/CI chip (register 0x10 = 0x5A, from the launcher's
' KAVREL_DLPORTIO_SETUP), read and written through "RegAccessorMsgr"; and a chip component
' whose "SerialOneMessenger" on "TcpIn" reaches the chip behind boardsim.exe's byte pipe,
' checked at the chip's firmware.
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

Function NewRegister(name, address, bitSize)
    Set NewRegister = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewRegister.SetUid name
    NewRegister.SetProperty "ObjectType", "Register"
    NewRegister.SetProperty "Name", name
    NewRegister.SetProperty "Address", address
    NewRegister.SetProperty "BitSize", bitSize
End Function

Dim app, project, components, pc, chip, entry, component, accessor, transaction, r10, r11, high, values, uid
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "register-chip"
chip.AddToCollection "Features", NewEntry("lpt-connector", "Connector")
Set entry = NewEntry("ddc-in", "DDCIn")
entry.SetProperty "PhysicalConnector", "lpt-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", NewEntry("registers", "RegAccessorMsgr")
Set component = project.CreateElectronicComponent(chip)
For Each uid In Array("ddc-in", "ddc2bi", "registers")
    component.GetFeature(uid).LoadFromProperties
Next
pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-lpt"
pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
component.GetFeature("lpt-connector").SetProperty "BusId", "bus-lpt"
component.GetFeature("lpt-connector").LoadFromProperties

' The serial-one chip behind the simulator's byte pipe, over the TCP plug-in.
Dim serialChip, serialComponent, serialAccessor, serialTransaction, s20, s12
Board "chip add 37"
Board "chip set 37 12 5a"
Board "chip set 37 20 12 34"
Board "chip serial-one 37 on"
Set serialChip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
serialChip.SetUid "serial-one-chip"
serialChip.AddToCollection "Features", NewEntry("tcp-connector", "Connector")
Set entry = NewEntry("stream", "TcpIn")
entry.SetProperty "PhysicalConnector", "tcp-connector"
entry.SetProperty "address", "127.0.0.1"
entry.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
serialChip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "stream"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
serialChip.AddToCollection "Features", entry
serialChip.AddToCollection "Features", NewEntry("registers", "RegAccessorMsgr")
Set serialComponent = project.CreateElectronicComponent(serialChip)
For Each uid In Array("stream", "serial-one", "registers")
    serialComponent.GetFeature(uid).LoadFromProperties
Next
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-tcp"
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
serialComponent.GetFeature("tcp-connector").SetProperty "BusId", "bus-tcp"
serialComponent.GetFeature("tcp-connector").LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Set accessor = component.GetFeature("registers")
Check accessor.IsConnected(), "the register accessor is connected"

Set transaction = project.CreateTransaction(10000)
accessor.JoinTransaction transaction

Set r10 = NewRegister("R10", "0x10", "8")
Set r11 = NewRegister("R11", "0x11", "16")
Set high = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
high.SetUid "R10.High"
high.SetProperty "ObjectType", "Bitfield"
high.SetProperty "StartBit", "4"
high.SetProperty "EndBit", "7"
high.SetReference "Register", r10

Check accessor.ReadRegister(transaction, r10) = &H5A, "register 0x10 reads 0x5A"
accessor.WriteRegister transaction, r11, &H1234
values = accessor.ReadRegisters(transaction, Array(r10, r11))
Check UBound(values) = 1, "two values"
Check values(0) = &H5A And values(1) = &H1234, "0x10 and 0x11: " & Hex(values(0)) & " " & Hex(values(1))
Check accessor.ReadRegister(transaction, high) = 5, "bits 4..7 of 0x5A"
accessor.WriteRegister transaction, high, 3
Check accessor.ReadRegister(transaction, r10) = &H3A, "bits 4..7 written: " & Hex(accessor.ReadRegister(transaction, r10))
accessor.WriteRegisters transaction, Array(r10, r11), Array(&H11, &H2233)
values = accessor.ReadRegisters(transaction, Array(r11, r10))
Check values(0) = &H2233 And values(1) = &H11, "written as a list: " & Hex(values(0)) & " " & Hex(values(1))
WScript.Echo "RegAccessorMsgr over DDC2BI3: 0x11 = " & Hex(values(0)) & ", 0x10 = " & Hex(values(1))

Set serialAccessor = serialComponent.GetFeature("registers")
Check serialAccessor.IsConnected(), "the serial-one register accessor is connected"
Set serialTransaction = project.CreateTransaction(10000)
serialAccessor.JoinTransaction serialTransaction
Set s20 = NewRegister("S20", "0x20", "16")
Set s12 = NewRegister("S12", "0x12", "8")
Board "chip log 37 clear"
values = serialAccessor.ReadRegisters(serialTransaction, Array(s20, s12))
Check values(0) = &H1234 And values(1) = &H5A, "serial-one 0x20 and 0x12: " & Hex(values(0)) & " " & Hex(values(1))
Check Board("chip log 37") = "ok 46 01 20 02 12 01", "the read at the firmware: " & Board("chip log 37")
Board "chip log 37 clear"
serialAccessor.WriteRegister serialTransaction, s12, &H77
Check Board("chip log 37") = "ok 47 01 12 01 77", "the write at the firmware: " & Board("chip log 37")
Check Board("chip get 37 12 1") = "ok 77", "0x12 written over serial-one"
WScript.Echo "RegAccessorMsgr over SerialOneMessenger on TcpIn: 0x20 = " & Hex(values(0)) & ", 0x12 = 77"
serialTransaction.Close

On Error Resume Next
accessor.ReadRegister project.CreateTransaction(1000), r10
Check Err.Number = &H80045601, "a transaction that did not join: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
transaction.Close

project.Disconnect
Set transaction = Nothing
Set serialTransaction = Nothing
Set serialAccessor = Nothing
Set serialComponent = Nothing
Set serialChip = Nothing
Set s20 = Nothing
Set s12 = Nothing
Set accessor = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set r10 = Nothing
Set r11 = Nothing
Set high = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
