' The sample session: the road chip of the sample chip database (SampleChips.xml, which the caller
' puts in the repository of the server's KAVREL_APPDATA_FOLDER), created by its uid as a user's
' script creates it, on the PC's TCP and parallel-port buses, driven through CKavrel.exe against
' the simulated board. Run by tools/boardsim/with-boardsim, which starts boardsim.exe and names its
' ports: the session puts the chip's firmware (chip 0x37, its device id the chip's name) behind
' the TCP pipe in serial-one framing. The parallel-port board (a DDC/CI chip at 0x6E with register
' 0x10 = 0x5A, a register file at 0x80) comes from KAVREL_DLPORTIO_SETUP.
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

' A short wait between two polls: a process started and waited for (Wine's cscript has no
' WScript.Sleep).
Sub Pause()
    shell.Run "cmd /c exit", 0, True
End Sub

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

' The text of a file that its writer holds open: read from a copy (a reader of the file itself
' would need it unshared); empty while it is missing, empty or cannot be copied.
Function SharedFileText(path)
    Dim stream
    SharedFileText = ""
    On Error Resume Next
    files.CopyFile path, path & ".copy", True
    If Err.Number = 0 Then Set stream = files.OpenTextFile(path & ".copy")
    If Err.Number = 0 Then
        If Not stream.AtEndOfStream Then SharedFileText = stream.ReadAll()
        stream.Close
    End If
    Err.Clear
End Function

' The text of a register command's results, as RegisterRead writes them ("0x1234 = 0xABCD").
Function ResultText(results)
    ResultText = Replace(component.GetFeature("road-register-read").GetResultText(results, 80, 0), vbCrLf, "")
End Function

' The value in a register command's results.
Function ResultValue(results)
    Dim text
    text = ResultText(results)
    ResultValue = Mid(text, InStr(text, "= ") + 2)
End Function

Sub JoinBus(feature, bus)
    feature.SetProperty "BusId", bus
    feature.LoadFromProperties
End Sub

' The chip's links, by their classes in the database, the user messenger marked.
Function LinkNames(uids)
    Dim uid, feature, text
    text = ""
    For Each uid In uids
        Set feature = component.GetFeature(uid)
        If text <> "" Then text = text & ", "
        text = text & feature.GetProperty("CoClass")
        If feature.HasProperty("User") Then
            If feature.GetProperty("User") = "true" Then text = text & " (user messenger)"
        End If
    Next
    LinkNames = text
End Function

' The chip's firmware on the TCP side, its device id the chip's name.
Board "chip add 37"
Board "chip id 37 Road chip"
Board "chip serial-one 37 on"

Dim app, project, components, pc, chip, component, tcpIn, ddc2bi, i2cIn, transaction, reply
Set app = CreateObject("CKavrel7.CKavrelApp")
Set project = app.GetRepository(app.Version).CreateProject()
components = project.FindElectronicComponents(Array())
Set pc = components(0)

' The chip from the chip database by its uid, with every feature its database object names.
Set chip = CreateObject("CKavrelDatabase7.Database").GetObject("road-chip")
Set component = project.CreateElectronicComponent(chip)
Set tcpIn = component.GetFeature("road-tcp-in")
Set ddc2bi = component.GetFeature("road-ddc2bi")
Set i2cIn = component.GetFeature("road-i2c-in")
' The board's TCP port, the user's setting of the stream.
tcpIn.SetProperty "port", Env("KAVREL_BOARDSIM_DATA_PORT")
JoinBus pc.GetFeature("TCP_PLUGIN-CONNECTOR-UID-0"), "bus-tcp"
JoinBus component.GetFeature("road-tcp"), "bus-tcp"
JoinBus pc.GetFeature("PARALLEL_I2C_PLUGIN-CONNECTOR-UID-0"), "bus-lpt"
JoinBus component.GetFeature("road-lpt"), "bus-lpt"
WScript.Echo "project with chip component '" & component.GetProperty("Name") & "': " & _
             LinkNames(Array("road-tcp-in", "road-serial-one", "road-prints", "road-ddc-in", "road-ddc2bi", "road-i2c-in"))

' The chip verification, as the GUI runs it before it takes a project: the device id over the
' user messenger is the chip's name.
Dim settings, verified
Set settings = CreateObject("CKavrelHelper7.ProjectSettings")
verified = settings.VerifyChip(component, project)
Check verified = 0 And settings.LastMessage = "", "the chip verified: " & verified & " " & settings.LastMessage
Check Not project.IsConnected(), "the verification leaves the project disconnected"

On Error Resume Next
project.Connect
Check Err.Number = 0, "Connect: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check project.IsConnected(), "the project is connected"
Check component.GetFeature("road-prints").GetProperty("User") = "true", "the print filter is the user messenger"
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

' The stream itself, the chip's firmware off the pipe meanwhile.
Board "chip serial-one 37 off"
Board "pipe echo on"
tcpIn.Write transaction, 1000, Array(&H04, &H30, &H10, &HBC, &H55)
reply = tcpIn.Read(transaction, 2000, 5)
Check HexBytes(reply) = "04 30 10 BC 55", "the TCP echo: " & HexBytes(reply)
WScript.Echo "TcpIn write of 04 30 10 BC 55, echoed: " & HexBytes(reply)
Board "pipe echo off"
Board "chip serial-one 37 on"
transaction.Close

' Registers and a bit field by name, from the chip database, over the user messenger.
Dim results, found, fields, field, mode
component.RegisterWrite "CTRL", &HABCD&
Check Board("chip get 37 1234 2") = "ok ab cd", "the simulator holds CTRL"
results = component.RegisterRead("CTRL")
Check ResultValue(results) = "0xABCD", "CTRL written and read by name: " & ResultValue(results)
WScript.Echo "CTRL   " & ResultText(results)
component.RegisterWrite "STATUS", &H5A
results = component.RegisterRead("STATUS")
Check ResultValue(results) = "0x5A", "STATUS written and read by name: " & ResultValue(results)
WScript.Echo "STATUS " & ResultText(results)
found = component.GetFeature("road-cache").RegisterDatabaseObjectsByName("CTRL")
fields = found(0).GetCollectionObjects("Bitfields")
For Each field In fields
    If field.GetProperty("Name") = "MODE" Then Set mode = field
Next
Set field = Nothing
fields = Empty
found = Empty
Check IsObject(mode), "the field MODE of CTRL"
Check ResultValue(component.RegisterReadByDBO(mode)) = "0xC", "MODE of 0xABCD"
WScript.Echo "MODE (bits 4..7) = " & ResultValue(component.RegisterReadByDBO(mode))
component.RegisterWriteByDBO mode, &HA
Check ResultValue(component.RegisterReadByDBO(mode)) = "0xA", "MODE written"
WScript.Echo "MODE (bits 4..7) = " & ResultValue(component.RegisterReadByDBO(mode)) & " written"
Check Board("chip get 37 1234 2") = "ok ab ad", "the simulator holds CTRL after MODE"
results = component.RegisterRead("CTRL")
Check ResultValue(results) = "0xABAD", "CTRL after MODE: " & ResultValue(results)
WScript.Echo "CTRL   " & ResultText(results)
results = Empty
Set mode = Nothing
Check component.GetFeature("road-registers").IsConnected(), "the register accessor is connected"

' The chip's prints, taken out of its replies by the print filter, as the console takes them: a
' print ahead of a register read reaches a print logger.
Dim logger, printLog, logged, consoleCommands, attempt
Set logger = CreateObject("CKavrelHelper7.PrintLogger")
logger.Initialize project
printLog = Env("KAVREL_SCRATCH") & "\prints.txt"
logger.LogFilePath = printLog
logger.CaptureComponent "Road chip", True
logger.Enabled = True
Board "chip print 37 0d 68 65 6c 6c 6f 00"
Check ResultValue(component.RegisterRead("CTRL")) = "0xABAD", "CTRL read after a print"
logged = SharedFileText(printLog)
attempt = 0
Do While InStr(logged, "hello") = 0 And attempt < 50
    Pause
    logged = SharedFileText(printLog)
    attempt = attempt + 1
Loop
logger.Enabled = False
Set logger = Nothing
Check InStr(logged, "hello") > 0, "the chip's print logged: " & logged
consoleCommands = component.FindFeatures(Array("FeatureType", "Command", "Connected", "true", "ConsoleCommand", "true"))
Check UBound(consoleCommands) = 3, "four connected console commands: " & (UBound(consoleCommands) + 1)
consoleCommands = Empty

' The memory viewer's accessor over the RAM commands: the chip's RAM both ways.
Dim memory
Set memory = component.GetFeature("road-memory")
Check memory.IsConnected(), "the memory accessor is connected"
Board "ram-set 37 1000 de ad be ef"
Set transaction = project.CreateTransaction(10000)
memory.JoinTransaction transaction
reply = memory.Read(transaction, &H1000, 4)
Check HexBytes(reply) = "DE AD BE EF", "the RAM read through the memory accessor: " & HexBytes(reply)
memory.Write transaction, &H1004, Array(&H12, &H34)
Check Board("ram-get 37 1004 2") = "ok 12 34", "the RAM written through the memory accessor"
transaction.Close
Set memory = Nothing

project.Disconnect
Check Not project.IsConnected(), "the project is disconnected"
Dim seen
seen = Board("pipe connected")
attempt = 0
Do While seen <> "ok 0" And attempt < 50
    Pause
    seen = Board("pipe connected")
    attempt = attempt + 1
Loop
Check seen = "ok 0", "the simulator sees the TCP connection end: " & seen
WScript.Echo "disconnected (simulator: " & seen & ")"

' Kept for the GUI when KAVREL_GUI_SETTINGS names a file: its default connection settings. The
' board stays as the session leaves it, the chip's firmware behind the TCP pipe.
Dim guiSettings
guiSettings = Env("KAVREL_GUI_SETTINGS")
If guiSettings <> "" And guiSettings <> "%KAVREL_GUI_SETTINGS%" Then
    On Error Resume Next
    settings.SaveConnectionSettings 0, project, guiSettings, True
    Check Err.Number = 0, "the project saved for the GUI: " & Hex(Err.Number) & " " & Err.Description
    On Error GoTo 0
End If

Set settings = Nothing
Set transaction = Nothing
Set tcpIn = Nothing
Set ddc2bi = Nothing
Set i2cIn = Nothing
Set component = Nothing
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
