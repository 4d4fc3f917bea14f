' Registers by their database objects through CKavrel.exe: a chip component whose DDC2Bi chain
' reaches the parallel-port board's DDC/CI chip (register 0x10 = 0x5A, from the launcher's
' KAVREL_DLPORTIO_SETUP), read and written through "RegAccessorMsgr".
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

On Error Resume Next
accessor.ReadRegister project.CreateTransaction(1000), r10
Check Err.Number = &H80045601, "a transaction that did not join: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
transaction.Close

project.Disconnect
Set transaction = Nothing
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
