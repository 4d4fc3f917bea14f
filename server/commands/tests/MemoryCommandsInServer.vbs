' The memory commands of a chip component in CKavrel.exe, called by name from a script: the
' component's DDC2Bi chain reaches the parallel-port board's DDC/CI chip (from the launcher's
' KAVREL_DLPORTIO_SETUP), whose firmware holds the RAM and the NVRAM, and its I2CIn the board's
' I2C memory window at 0xA0. A HEX file written by name goes where its image lies and reads back
' equal; a read saved to a file is written back where it came from.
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

Function NewEntry(uid, coClass)
    Set NewEntry = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
    NewEntry.SetUid uid
    NewEntry.SetProperty "CoClass", coClass
End Function

Function CommandEntry(coClass)
    Set CommandEntry = NewEntry(LCase(coClass), coClass)
    CommandEntry.SetProperty "Name", coClass
    CommandEntry.SetProperty "FeatureType", "Command"
End Function

' Whether the array holds `count` bytes from `first` on, counting up by `step` from `value`.
Function Holds(bytes, first, count, value, stepBy)
    Dim i
    Holds = IsArray(bytes)
    If Not Holds Then Exit Function
    Holds = LBound(bytes) = first And UBound(bytes) = first + count - 1
    If Not Holds Then
        WScript.Echo "  bounds " & Hex(LBound(bytes)) & ".." & Hex(UBound(bytes))
        Exit Function
    End If
    For i = 0 To count - 1
        If bytes(first + i) <> ((value + i * stepBy) And 255) Then
            If Holds Then WScript.Echo "  first difference at " & Hex(first + i) & ": " & Hex(bytes(first + i))
            Holds = False
        End If
    Next
End Function

' The bytes a read saved to a HEX file (its elements are values a script cannot hold; the
' buffer object gives them as bytes).
Function ReadBack(command, address, count)
    Dim name, buffer
    name = folder & "\read-back.hex"
    If files.FileExists(name) Then files.DeleteFile name
    Select Case command
        Case "RamRead": component.RamRead address, count, name
        Case "NVRAMRead": component.NVRAMRead address, count, name
        Case "I2CMemoryRead": component.I2CMemoryRead address, count, name
    End Select
    Set buffer = CreateObject("CKavrelHelper7.BufferAccessor")
    buffer.Load name
    ReadBack = buffer.Data
End Function

Dim app, project, components, pc, chip, entry, component, uid, folder
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "memory-chip"
chip.AddToCollection "Features", NewEntry("lpt-connector", "Connector")
Set entry = NewEntry("ddc-in", "DDCIn")
entry.SetProperty "PhysicalConnector", "lpt-connector"
chip.AddToCollection "Features", entry
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
For Each uid In Array("RamWrite", "RamRead", "NVRAMWrite", "NVRAMRead")
    chip.AddToCollection "Features", CommandEntry(uid)
Next
Set entry = CommandEntry("RamFill")
entry.SetProperty "Write", "RamWrite"
chip.AddToCollection "Features", entry
Set entry = NewEntry("i2c-in", "I2CIn")
entry.SetProperty "PhysicalConnector", "lpt-connector"
entry.SetProperty "FeatureType", "I2C"
entry.SetProperty "I2CAddress", "0xA0"
entry.SetProperty "Frequency", "100000"
chip.AddToCollection "Features", entry
For Each uid In Array("I2CMemoryWrite", "I2CMemoryRead")
    Set entry = CommandEntry(uid)
    entry.SetProperty "I2CAddress", "0xA0"
    entry.SetProperty "AddressOffset", "0x1000"
    chip.AddToCollection "Features", entry
Next
Set component = project.CreateElectronicComponent(chip)
For Each uid In Array("ddc-in", "ddc2bi", "ramwrite", "ramread", "nvramwrite", "nvramread", "ramfill", "i2c-in", _
                      "i2cmemorywrite", "i2cmemoryread")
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
Check component.GetFeature("ramfill").IsConnected(), "RamFill is connected after RamWrite"

folder = Env("KAVREL_SCRATCH")
If folder = "" Or folder = "%KAVREL_SCRATCH%" Then folder = files.GetSpecialFolder(2)


' A HEX image of 100 bytes at 0x1100, written by the file's name.
Dim image, i, values, hexName, savedName
Set image = CreateObject("CKavrelHelper7.BufferAccessor")
ReDim values(99)
For i = 0 To 99
    values(i) = (i * 3 + 1) And 255
Next
image.SetMem &H1100, 100, values
hexName = folder & "\ram-image.hex"
image.Save hexName
Set image = Nothing
component.RamWrite hexName
Check Holds(ReadBack("RamRead", &H1100, 100), &H1100, 100, 1, 3), "RamRead of the range equals the file"
WScript.Echo "RamWrite of " & hexName & ", RamRead of 0x1100..0x1163: equal"

' RamFill through "RamWrite".
component.RamFill &H1200, 16, &HAA
Check Holds(ReadBack("RamRead", &H1200, 16), &H1200, 16, &HAA, 0), "RamFill of 16 x 0xAA at 0x1200"

' A read saved to a HEX file goes back where it came from: moved, then written back.
savedName = folder & "\ram-saved.hex"
If files.FileExists(savedName) Then files.DeleteFile savedName
component.RamRead &H1100, 100, savedName
component.RamFill &H1100, 100, 0
Check Holds(ReadBack("RamRead", &H1100, 4), &H1100, 4, 0, 0), "the range cleared"
component.RamWrite savedName
Check Holds(ReadBack("RamRead", &H1100, 100), &H1100, 100, 1, 3), "the saved read written back at 0x1100"

' NVRAM through the chip buffer, read back.
component.NVRAMWrite hexName
Check Holds(ReadBack("NVRAMRead", &H1100, 100), &H1100, 100, 1, 3), "NVRAMRead equals the NVRAMWrite"
WScript.Echo "NVRAMWrite and NVRAMRead of 100 bytes at 0x1100: equal"

' The I2C memory window from AddressOffset 0x1000: one frame written, read back (saved as the
' I2C feature returns it, from 0); its last byte allowed, the next one refused.
component.I2CMemoryWrite Array(&H10, &H20, &H30, &H40), &H1123
Check Holds(ReadBack("I2CMemoryRead", &H1123, 4), 0, 4, &H10, &H10), "the I2C window read back: 10 20 30 40"
Check Holds(ReadBack("I2CMemoryRead", &H2FF0, 1), 0, 1, &H5A, 0), "offset 0x1FF0 of the window"
On Error Resume Next
component.I2CMemoryRead &H3000, 1
Check Err.Number = &H80045F6B, "0x3000 is outside the window: " & Hex(Err.Number)
Check Err.Description = "Unsupported address: 0x3000", "its text: " & Err.Description
Err.Clear
On Error GoTo 0
WScript.Echo "I2CMemoryWrite and I2CMemoryRead over I2CIn at 0x1123: equal; 0x3000 refused"

project.Disconnect
Set entry = Nothing
Set chip = Nothing
Set component = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
