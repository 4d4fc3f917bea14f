' The sample session: a chip component on the PC's TCP and parallel-port buses, driven through
' CKavrel.exe against the simulated board. Run by tools/boardsim/with-boardsim, which starts
' boardsim.exe and names its ports; the parallel-port board (a DDC/CI chip at 0x6E with register
' 0x10 = 0x5A, a register file at 0x80) comes from KAVREL_DLPORTIO_SETUP. The chip's registers come
' from the sample chip database (SampleChips.xml), which the caller puts in the repository of the
' server's KAVREL_APPDATA_FOLDER.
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

' The bytes of an array as hexadecimal pairs.
Function HexBytes(bytes)
    Dim i, text
    text = ""
    For i = LBound(bytes) To UBound(bytes)
        If i > LBound(bytes) Then text = text & " "
        text = text & Right("0" & Hex(bytes(i)), 2)
    Next
    HexBytes = text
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

Function LinkEntry(uid, coClass, connector)
    Set LinkEntry = NewEntry(uid, coClass)
    LinkEntry.SetProperty "PhysicalConnector", connector
End Function

Function CommandEntry(uid, coClass)
    Set CommandEntry = NewEntry(uid, coClass)
    CommandEntry.SetProperty "Name", coClass
    CommandEntry.SetProperty "FeatureType", "Command"
End Function

' The value in a register command's results, as RegisterReadByStr writes them ("0x1234 = 0xABCD").
Function ResultValue(results)
    Dim text
    text = Replace(component.GetFeature("registerreadbystr").GetResultText(results, 80, 0), vbCrLf, "")
    ResultValue = Mid(text, InStr(text, "= ") + 2)
End Function

Sub JoinBus(feature, bus)
    feature.SetProperty "BusId", bus
    feature.LoadFromProperties
End Sub

Dim app, project, components, pc, chip, entry, uid, component, tcpIn, ddc2bi, i2cIn, transaction, reply
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

Set chip = CreateObject("CKavrelDatabase7.MutableDatabaseObject")
chip.SetUid "road-chip"
chip.SetProperty "Name", "Road chip"
chip.AddToCollection "Features", NewEntry("tcp-connector", "Connector")
chip.AddToCollection "Features", NewEntry("lpt-connector", "Connector")
Set entry = LinkEntry("tcp-in", "TcpIn", "tcp-connector")
entry.SetProperty "address", "127.0.0.1"
entry.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", LinkEntry("ddc-in", "DDCIn", "lpt-connector")
Set entry = NewEntry("ddc2bi", "DDC2BI3")
entry.SetProperty "Dependency", "ddc-in"
entry.SetProperty "FeatureType", "Messenger"
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set entry = LinkEntry("i2c-in", "I2CIn", "lpt-connector")
entry.SetProperty "I2CAddress", "0x80"
entry.SetProperty "Frequency", "100000"
chip.AddToCollection "Features", entry
' The register commands, by name through the register cache (the chip's registers from the sample
' chip database) and accessor, over the user messenger.
For Each uid In Array("RegisterReadByDBO", "RegisterWriteByDBO")
    Set entry = CommandEntry(LCase(uid), uid)
    entry.SetProperty "WorkingMode", "16bit"
    chip.AddToCollection "Features", entry
Next
Set entry = NewEntry("cache", "RegisterCache")
entry.SetProperty "FeatureType", "RegisterCache"
entry.SetProperty "CacheAllRegisters", "true"
chip.AddToCollection "Features", entry
Set entry = NewEntry("accessor", "RegisterAccessor")
entry.SetProperty "FeatureType", "RegisterAccessor"
entry.SetProperty "Read", "RegisterReadByDBO"
entry.SetProperty "Write", "RegisterWriteByDBO"
chip.AddToCollection "Features", entry
chip.AddToCollection "Features", CommandEntry("registerreadbystr", "RegisterReadByStr")
chip.AddToCollection "Features", CommandEntry("registerwritebystr", "RegisterWriteByStr")
Set component = project.CreateElectronicComponent(chip)
Set tcpIn = component.GetFeature("tcp-in")
Set ddc2bi = component.GetFeature("ddc2bi")
Set i2cIn = component.GetFeature("i2c-in")
For Each uid In Array("tcp-in", "ddc-in", "ddc2bi", "i2c-in")
    component.GetFeature(uid).LoadFromProperties
Next
JoinBus pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0"), "bus-tcp"
JoinBus component.GetFeature("tcp-connector"), "bus-tcp"
JoinBus pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), "bus-lpt"
JoinBus component.GetFeature("lpt-connector"), "bus-lpt"
WScript.Echo "project with chip component '" & chip.GetProperty("Name") & "': TcpIn, DDCIn, DDC2BI3 (user messenger), I2CIn"

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check project.IsConnected(), "the project is connected"
Check ddc2bi.GetProperty("User") = "true", "DDC2BI3 is the user messenger"
Check Board("pipe connected") = "ok 1", "the simulator sees the TCP connection"
WScript.Echo "connected: TCP to boardsim.exe port " & Env("KAVREL_BOARDSIM_DATA_PORT") & " (simulator: " & _
             Board("pipe connected") & "), parallel port 0x378"

Set transaction = project.CreateTransaction(10000)
ddc2bi.JoinTransaction transaction
i2cIn.JoinTransaction transaction
tcpIn.JoinTransaction transaction

ddc2bi.SendMessage transaction, 1000, Array(&H46, 1, &H10, 1)
reply = ddc2bi.ReceiveMessage(transaction, 1000)
Check HexBytes(reply) = "46 5A", "the DDC/CI register read: " & HexBytes(reply)
WScript.Echo "DDC2BI3 read of register 0x10 (0x46): " & HexBytes(reply)

i2cIn.Write transaction, Array(&H20, &HC3, &H3C)
reply = i2cIn.WriteThenRead(transaction, Array(&H20), 2)
Check HexBytes(reply) = "C3 3C", "the I2C register write read back: " & HexBytes(reply)
WScript.Echo "I2CIn write of C3 3C at register 0x20 of 0x80, read back: " & HexBytes(reply)

Board "pipe echo on"
tcpIn.Write transaction, 1000, Array(&H04, &H30, &H10, &HBC, &H55)
reply = tcpIn.Read(transaction, 2000, 5)
Check HexBytes(reply) = "04 30 10 BC 55", "the TCP echo: " & HexBytes(reply)
WScript.Echo "TcpIn write of 04 30 10 BC 55, echoed: " & HexBytes(reply)
transaction.Close

' Registers and a bit field by name, from the sample chip database, over DDC2BI3.
Dim results, found, fields, mode
component.RegisterWriteByStr "CTRL", &HABCD&
results = component.RegisterReadByStr("CTRL")
Check ResultValue(results) = "0xABCD", "CTRL written and read by name: " & ResultValue(results)
WScript.Echo "CTRL   " & Replace(component.GetFeature("registerreadbystr").GetResultText(results, 80, 0), vbCrLf, "")
component.RegisterWriteByStr "STATUS", &H5A
results = component.RegisterReadByStr("STATUS")
Check ResultValue(results) = "0x5A", "STATUS written and read by name: " & ResultValue(results)
WScript.Echo "STATUS " & Replace(component.GetFeature("registerreadbystr").GetResultText(results, 80, 0), vbCrLf, "")
found = component.GetFeature("cache").RegisterDatabaseObjectsByName("CTRL")
fields = found(0).GetCollectionObjects("Bitfields")
Set mode = fields(0)
fields = Empty
found = Empty
Check mode.GetProperty("Name") = "MODE", "the field MODE of CTRL"
Check ResultValue(component.RegisterReadByDBO(mode)) = "0xC", "MODE of 0xABCD"
WScript.Echo "MODE (bits 4..7) = " & ResultValue(component.RegisterReadByDBO(mode))
component.RegisterWriteByDBO mode, &HA
Check ResultValue(component.RegisterReadByDBO(mode)) = "0xA", "MODE written"
WScript.Echo "MODE (bits 4..7) = " & ResultValue(component.RegisterReadByDBO(mode)) & " written"
results = component.RegisterReadByStr("CTRL")
Check ResultValue(results) = "0xABAD", "CTRL after MODE: " & ResultValue(results)
WScript.Echo "CTRL   " & Replace(component.GetFeature("registerreadbystr").GetResultText(results, 80, 0), vbCrLf, "")
results = Empty
Set mode = Nothing

project.Disconnect
Check Not project.IsConnected(), "the project is disconnected"
Dim seen, attempt
seen = Board("pipe connected")
attempt = 0
Do While seen <> "ok 0" And attempt < 50
    WScript.Sleep 100
    seen = Board("pipe connected")
    attempt = attempt + 1
Loop
Check seen = "ok 0", "the simulator sees the TCP connection end: " & seen
WScript.Echo "disconnected (simulator: " & seen & ")"

' Kept for the GUI when KAVREL_GUI_SETTINGS names a file: its default connection settings.
Dim guiSettings
guiSettings = Env("KAVREL_GUI_SETTINGS")
If guiSettings <> "" And guiSettings <> "%KAVREL_GUI_SETTINGS%" Then
    On Error Resume Next
    CreateObject("CKavrelHelper7.ProjectSettings").SaveConnectionSettings 0, project, guiSettings, True
    Check Err.Number = 0, "the project saved for the GUI: " & Hex(Err.Number) & " " & Err.Description
    On Error GoTo 0
End If

Set transaction = Nothing
Set tcpIn = Nothing
Set ddc2bi = Nothing
Set i2cIn = Nothing
Set component = Nothing
Set entry = Nothing
Set chip = Nothing
Set pc = Nothing
components = Empty
Set project = Nothing
Set app = Nothing
If failures = 0 Then
    WScript.Echo "session complete: every step succeeded"
Else
    WScript.Echo "session failed: " & failures & " step(s) did not succeed"
End If
