' The flash commands of a chip component in CKavrel.exe, called by name from a script, and its
' typed flash features: "SerialOneMessenger" on "TcpIn" reaches the chip and its flash behind
' boardsim.exe's byte pipe, fast blocks going unframed on the same stream. Intel HEX files written
' by name with FlashWrite and FastFlashWrite, each range's FlashCRC equal to the file's CRC-16 and
' the simulator's flash equal to the file; IKV_Flash's Write (an image held in a script
' variable), GetCRC, GetID and EraseAll with no transaction of the caller's, none left open.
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

' Whether the last call succeeded (under On Error Resume Next); reports its error otherwise.
Function Succeeded(what)
    Succeeded = Err.Number = 0
    Check Succeeded, what & ": 0x" & Hex(Err.Number) & " " & Err.Description
    Err.Clear
End Function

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
    Check code = 0, "board command '" & command & "': " & Left(Board, 80)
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

Function OpenTransactions()
    Dim open
    open = project.GetTransactions()
    OpenTransactions = UBound(open) + 1
    open = Empty
End Function

Function Hex2(value)
    Hex2 = Right("0" & Hex(value), 2)
End Function

' `count` test bytes, from `seed` on.
Function TestBytes(count, seed)
    Dim i, bytes
    ReDim bytes(count - 1)
    For i = 0 To count - 1
        bytes(i) = (i * 7 + seed + Int(i / 256)) And 255
    Next
    TestBytes = bytes
End Function

' An Intel HEX file of the bytes at a 16-bit address, 16 bytes a record.
Sub WriteHexFile(path, address, bytes)
    Dim stream, offset, count, at, line, sum, i
    Set stream = files.CreateTextFile(path, True)
    For offset = 0 To UBound(bytes) Step 16
        count = UBound(bytes) - offset + 1
        If count > 16 Then count = 16
        at = address + offset
        line = ":" & Hex2(count) & Hex2(Int(at / 256)) & Hex2(at And 255) & "00"
        sum = count + Int(at / 256) + (at And 255)
        For i = offset To offset + count - 1
            line = line & Hex2(bytes(i))
            sum = sum + bytes(i)
        Next
        stream.WriteLine line & Hex2((256 - (sum And 255)) And 255)
    Next
    stream.WriteLine ":00000001FF"
    stream.Close
End Sub

' The flash CRC-16: polynomial 0x1021 from 0x1021, most significant bit first.
Function Crc16(bytes)
    Dim crc, i, bit
    crc = &H1021&
    For i = 0 To UBound(bytes)
        crc = crc Xor (bytes(i) * 256)
        For bit = 1 To 8
            If (crc And &H8000&) <> 0 Then
                crc = ((crc * 2) And &HFFFF&) Xor &H1021&
            Else
                crc = (crc * 2) And &HFFFF&
            End If
        Next
    Next
    Crc16 = crc
End Function

' The simulator's reply for the bytes ("ok" and each byte in two lower-case digits).
Function BoardBytes(bytes)
    Dim text, i
    text = "ok"
    For i = 0 To UBound(bytes)
        text = text & " " & LCase(Hex2(bytes(i)))
    Next
    BoardBytes = text
End Function

' Whether the simulator's flash at the address holds the bytes, and its CRC the bytes' CRC.
Function FlashHolds(address, bytes)
    Dim count
    count = UBound(bytes) + 1
    FlashHolds = Board("flash get 37 " & Hex(address) & " " & count) = BoardBytes(bytes)
    Check Board("flash crc 37 " & Hex(address) & " " & count) = "ok " & LCase(Right("000" & Hex(Crc16(bytes)), 4)), _
          "the simulator's CRC of 0x" & Hex(address) & ".." & Hex(address + count - 1)
End Function

' The CRC-16 that FlashCRC gives for the range, by name.
Function FlashCrcOf(address, count)
    Dim results
    results = component.FlashCRC(address, count)
    FlashCrcOf = CLng(results(0))
End Function

Dim app, project, components, pc, chip, entry, component, uid, folder
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

Board "chip add 37"
Board "flash add 37"
Board "flash serial-one 37"
Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "flash-chip"
chip.AddToCollection "Features", NewEntry("tcp-connector", "Connector")
Set entry = NewEntry("stream", "TcpIn")
entry.SetProperty "PhysicalConnector", "tcp-connector"
entry.SetProperty "address", "127.0.0.1"
entry.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
entry.SetProperty "FeatureType", "Stream"
entry.SetProperty "ProtocolDirection", "In"
chip.AddToCollection "Features", entry
Set entry = NewEntry("serial-one", "SerialOneMessenger")
entry.SetProperty "Dependency", "stream"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
entry.SetProperty "Raw", "stream"
chip.AddToCollection "Features", entry
For Each uid In Array("FlashWrite", "FlashCRC", "FastFlashWrite")
    chip.AddToCollection "Features", CommandEntry(uid)
Next
For Each uid In Array("FlashCommand", "FlashCommand2")
    chip.AddToCollection "Features", NewEntry(LCase(uid), uid)
Next
Set component = project.CreateElectronicComponent(chip)
For Each uid In Array("stream", "serial-one", "flashwrite", "flashcrc", "fastflashwrite", "flashcommand", "flashcommand2")
    component.GetFeature(uid).LoadFromProperties
Next
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").SetProperty "BusId", "bus-tcp"
pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0").LoadFromProperties
component.GetFeature("tcp-connector").SetProperty "BusId", "bus-tcp"
component.GetFeature("tcp-connector").LoadFromProperties

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0

folder = Env("KAVREL_SCRATCH")
If folder = "" Or folder = "%KAVREL_SCRATCH%" Then folder = files.GetSpecialFolder(2)

' FlashWrite of a HEX file by its name: 0x1800 bytes at 0x1000 (two chip-buffer blocks).
Dim written, hexName
written = TestBytes(&H1800, 3)
hexName = folder & "\flash-write.hex"
WriteHexFile hexName, &H1000, written
On Error Resume Next
component.FlashWrite hexName
Succeeded "FlashWrite"
On Error GoTo 0
Check FlashCrcOf(&H1000, &H1800) = Crc16(written), "FlashCRC of the file's range equals the file's CRC-16"
Check FlashHolds(&H1000, written), "the flash holds the file FlashWrite wrote"
WScript.Echo "FlashWrite of " & hexName & ": FlashCRC 0x" & Hex(Crc16(written)) & ", the flash equal"

' FastFlashWrite of a HEX file by its name, in one fast block on the raw stream.
written = TestBytes(&H900, 11)
hexName = folder & "\fast-flash-write.hex"
WriteHexFile hexName, &H8000&, written
On Error Resume Next
component.FastFlashWrite hexName
Succeeded "FastFlashWrite"
On Error GoTo 0
Check FlashCrcOf(&H8000&, &H900) = Crc16(written), "FlashCRC of the fast-written range equals the file's CRC-16"
Check FlashHolds(&H8000&, written), "the flash holds the file FastFlashWrite wrote"
WScript.Echo "FastFlashWrite of " & hexName & ": FlashCRC 0x" & Hex(Crc16(written)) & ", the flash equal"
Check OpenTransactions() = 0, "no transaction left open by the commands"

' IKV_Flash with no transaction of the caller's: "FlashCommand" writes in fast blocks,
' "FlashCommand2" through the chip buffer. The image is a script variable (an array passed by
' reference); the index of an element is its address from the offset on.
Dim typed, typed2, image, id
Set typed = component.GetFeature("flashcommand")
Set typed2 = component.GetFeature("flashcommand2")
image = TestBytes(300, 5)
On Error Resume Next
typed.Write Nothing, image, &H20000
Succeeded "FlashCommand's Write of a script variable"
On Error GoTo 0
Check typed.GetCRC(Nothing, &H20000, 300) = Crc16(image), "IKV_Flash.GetCRC of FlashCommand's write"
Check FlashHolds(&H20000, image), "the flash holds FlashCommand's write"
image = TestBytes(&H1100, 9)
On Error Resume Next
typed2.Write Nothing, image, &H30000
Succeeded "FlashCommand2's Write of a script variable"
On Error GoTo 0
Check typed2.GetCRC(Nothing, &H30000, &H1100) = Crc16(image), "IKV_Flash.GetCRC of FlashCommand2's write"
Check FlashHolds(&H30000, image), "the flash holds FlashCommand2's write"
On Error Resume Next
typed.Write Nothing, Array(1, 2, 3), &H40000
Succeeded "FlashCommand's Write of a literal array"
On Error GoTo 0
Check Board("flash get 37 40000 3") = "ok 01 02 03", "a literal array written by FlashCommand"
WScript.Echo "IKV_Flash.Write of images held by the script: GetCRC equal, the flash equal"

Board "flash id 37 c2 20"
id = typed.GetID(Nothing)
Check id = &HC220&, "IKV_Flash.GetID: " & Hex(id)
typed.EraseAll Nothing
Check Board("flash get 37 20000 2") = "ok ff ff", "EraseAll erased the flash"
Check Board("flash get 37 1000 2") = "ok ff ff", "EraseAll erased the whole flash"
Check OpenTransactions() = 0, "no transaction left open by the typed features"
WScript.Echo "IKV_Flash.GetID 0x" & Hex(id) & ", EraseAll: the flash erased; no transaction open"

project.Disconnect
Set typed = Nothing
Set typed2 = Nothing
Set entry = Nothing
Set chip = Nothing
Set component = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
