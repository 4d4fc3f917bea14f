' The previous generation's engine through CKavrel.exe over Ethernet: "CKavrel.KavrelEngine"
' connects with previous-generation parameters naming boardsim.exe's data port, and reads and
' writes the simulated chip (serial-one on TcpIn) through its interpreter and messenger. The
' adapter project holds the generic chip of the fixture chip database AdapterChips.xml, copied
' into the repository of this test's KAVREL_APPDATA_FOLDER. Each write is checked in the
' simulator through its control channel. The engine's script engine reads a register; a HEX file
' loaded into a buffer object goes to the chip's RAM and reads back equal.
Option Explicit

Const kGenericChip = "963ef34a-8040-4e01-b077-0b5785b6b51f"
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

' Several commands on the control channel in one run (Wine's VBScript has no Join).
Sub BoardSetUp(commands)
    Dim command, line
    line = ""
    For Each command In commands
        If line <> "" Then line = line & """ """
        line = line & command
    Next
    Board line
End Sub

' The bytes of an array of numbers as lower-case hexadecimal pairs.
Function HexBytes(bytes)
    Dim i, text
    text = ""
    For i = LBound(bytes) To UBound(bytes)
        If i > LBound(bytes) Then text = text & " "
        text = text & LCase(Right("0" & Hex(bytes(i)), 2))
    Next
    HexBytes = text
End Function

' The buffer's bounds and bytes, as "<address>+<size>: <bytes>".
Function BufferText(buffer)
    BufferText = Hex(buffer.Address) & "+" & buffer.Size & ": " & HexBytes(buffer.VariantBuffer)
End Function

' The core's projects that the adapter made (tagged CKavrel5Adapter), in repository order.
Function AdapterProjects()
    Dim projects, project, found, count
    projects = repository.GetProjects()
    ReDim found(UBound(projects))
    count = 0
    For Each project In projects
        If project.HasProperty("CKavrel5Adapter_ProjectName") Then
            Set found(count) = project
            count = count + 1
        End If
    Next
    projects = Empty
    If count = 0 Then
        AdapterProjects = Array()
    Else
        ReDim Preserve found(count - 1)
        AdapterProjects = found
    End If
End Function

Function GenericComponent(project)
    Dim components, component
    components = project.FindElectronicComponents(Array("DBObjectUID", kGenericChip))
    Set GenericComponent = components(0)
    components = Empty
End Function

Function OpenTransactions(project)
    Dim open
    open = project.GetTransactions()
    OpenTransactions = UBound(open) + 1
    open = Empty
End Function

' The fixture chip database, in a repository of its own.
Dim appData, repositoryFolder
appData = Env("KAVREL_APPDATA_FOLDER")
Check appData <> "" And appData <> "%KAVREL_APPDATA_FOLDER%", "KAVREL_APPDATA_FOLDER is set"
If Not files.FolderExists(appData) Then files.CreateFolder appData
repositoryFolder = files.BuildPath(appData, "Repository")
If files.FolderExists(repositoryFolder) Then files.DeleteFolder repositoryFolder, True
files.CreateFolder repositoryFolder
files.CopyFile files.BuildPath(files.GetParentFolderName(WScript.ScriptFullName), "AdapterChips.xml"), _
               files.BuildPath(repositoryFolder, "AdapterChips.xml")

BoardSetUp Array("chip add 37", "chip serial-one 37 on", "chip set 37 1234 ab cd", "chip set 37 12345 11 22 33 44", _
                 "ram-set 37 100 01 02 03 04", "ram-set 37 fffe aa bb cc dd", "ram-nvram-set 37 10 5a a5")

Dim app, repository, engine, options, interpreter, messenger, buffer, project, projects, chip, parameters
Set app = CreateObject("CKavrel7.CKavrelApp")
Set repository = app.GetRepository(app.Version)
Set engine = CreateObject("CKavrel.KavrelEngine")
Set options = engine.Options
Set interpreter = engine.Interpreter

' Before a connection.
Check options.IsConnected = 0, "not connected at first"
On Error Resume Next
interpreter.RegisterRead &H1234
Check Err.Number = &H80004005 And Err.Description = "No project exists", _
      "a read before the connection: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0

' The stored delays and chip buffer the set-up loads after the connection: a number text, and
' the defaults for the rest.
CreateObject("CKavrel.Settings").SubSettings("Connection Dialog\Buffers and Delays").Item("delay_BufSize") = "0x800"
parameters = "DEVICE=Ethernet;PROTOCOL=ETHERNET1;PORT=" & Env("KAVREL_BOARDSIM_DATA_PORT") & ";ADDRESS=127.0.0.1"
On Error Resume Next
options.Connect parameters
Check Err.Number = 0, "Connect " & parameters & ": " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check options.IsConnected = 1, "connected"
Check Board("pipe connected") = "ok 1", "the simulator sees the TCP connection"
projects = AdapterProjects()
Check UBound(projects) = 0, "one adapter project"
Set project = projects(0)
projects = Empty
Check project.GetProperty("Name") = "CKavrel5Adapter Ethernet", "the project's name: " & project.GetProperty("Name")
Check project.GetProperty("CKavrel5Adapter_ProjectType") = "Ethernet", "tagged with the type"
Check project.GetProperty("CKavrel5Adapter_ProjectTPort") = Env("KAVREL_BOARDSIM_DATA_PORT"), "tagged with the port"
Check project.GetProperty("KeepAlive") = "true", "kept alive in the core"
Set chip = GenericComponent(project)
WScript.Echo "Connect " & parameters & ": " & project.GetProperty("Name")
Check chip.GetProperty("ChipBufferSize") = "2048" And chip.GetProperty("ChipBufferAddress") = "0", _
      "the stored chip buffer: " & chip.GetProperty("ChipBufferAddress") & " " & chip.GetProperty("ChipBufferSize")
Check interpreter.LongDelay = 30000 And chip.GetProperty("LongCommandTimeout") = "30000", "the long delay's default"
Check interpreter.ShortDelay = 1000 And chip.GetProperty("ShortCommandTimeout") = "1000", "the short delay's default"
Check options.CurrentSettings.SubSettings("Connection Dialog\Ethernet").Item("ethernet_Port") = _
      Env("KAVREL_BOARDSIM_DATA_PORT"), "the parameters in the current settings"

' Registers: 16-bit below 0x10000, the "2" commands (32-bit requests) above and for wide values.
Check interpreter.RegisterRead(&H1234) = &HABCD&, "register 0x1234: " & Hex(interpreter.RegisterRead(&H1234))
Check interpreter.RegisterRead(&H12345) = &H11223344, "register 0x12345: " & Hex(interpreter.RegisterRead(&H12345))
Board "chip log 37 clear"
interpreter.RegisterWrite &H1234, &H1357
Check Board("chip log 37") = "ok 07 12 34 13 57", "a 16-bit register write"
Check Board("chip get 37 1234 2") = "ok 13 57", "register 0x1234 written"
interpreter.RegisterWrite &H20, &H1ABCD
Check Board("chip get 37 20 4") = "ok 00 01 ab cd", "a 32-bit register write"
WScript.Echo "RegisterRead 0x1234 = 0x" & Hex(interpreter.RegisterRead(&H1234)) & ", 0x12345 = 0x" & _
             Hex(interpreter.RegisterRead(&H12345)) & "; written 0x1357, 0x1ABCD at 0x20"

' RAM: reads into previous-generation buffers, writes from them.
Set buffer = interpreter.RAMRead(&H100, 4)
Check BufferText(buffer) = "100+4: 01 02 03 04", "RAM at 0x100: " & BufferText(buffer)
Check BufferText(interpreter.RAMRead(&HFFFE&, 4)) = "FFFE+4: aa bb cc dd", "RAM across 0xFFFF: " & _
      BufferText(interpreter.RAMRead(&HFFFE&, 4))
buffer.VariantBuffer = Array(&H5A, &HA5, 1)
buffer.Address = &H200
interpreter.RAMWrite buffer
Check Board("ram-get 37 200 3") = "ok 5a a5 01", "RAM written at 0x200"
buffer.Address = &H12000
interpreter.RAMWrite buffer
Check Board("ram-get 37 12000 3") = "ok 5a a5 01", "RAM written at 0x12000"
WScript.Echo "RAMRead 0x100: " & BufferText(interpreter.RAMRead(&H100, 4)) & "; RAMWrite at 0x200 and 0x12000"
Check BufferText(interpreter.NVRAMRead(&H10, 2)) = "10+2: 5a a5", "NVRAM: " & BufferText(interpreter.NVRAMRead(&H10, 2))

' Debug switches reach the firmware.
Board "chip log 37 clear"
interpreter.DebugOn
interpreter.DebugOff
Check Board("chip log 37") = "ok 09; 0a", "DebugOn and DebugOff at the firmware: " & Board("chip log 37")

' The delays: the engine's value and the chip component's property.
interpreter.ShortTimeout = 500
Check interpreter.ShortDelay = 500, "ShortDelay after ShortTimeout"
Check chip.GetProperty("ShortCommandTimeout") = "500", "ShortCommandTimeout: " & chip.GetProperty("ShortCommandTimeout")
interpreter.SetBuffer &H2000, &H100
Check chip.GetProperty("ChipBufferAddress") = "8192" And chip.GetProperty("ChipBufferSize") = "256", "SetBuffer"

' A raw message answered by the chip: the 16-bit read of register 0x1234.
Set messenger = engine.Messenger
Dim reply
messenger.SendMessage Array(6, &H12, &H34)
reply = messenger.ReceiveMessage()
Check HexBytes(reply) = "06 12 34 13 57", "a raw message's answer: " & HexBytes(reply)
WScript.Echo "Messenger: 06 12 34 answered " & HexBytes(reply)

' A failing command: the core's text reaches Err, and no transaction stays open.
Board "chip fault 37 nak 1"
On Error Resume Next
interpreter.DebugOn
Check Err.Number = &H80004005 And Err.Description = "ACK not received from the board" And _
      Err.Source = "-2147199415", "a refused command: " & Hex(Err.Number) & " " & Err.Source & " " & Err.Description
Err.Clear
Dim lacking
lacking = interpreter.I2CRead(&H50, 0, 1)
Check Err.Number = &H80004005 And Err.Description = "Command Not Found", _
      "a command the chip lacks: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check OpenTransactions(project) = 0, "no transaction left open"

' A second Connect with the same type and port takes the same project.
engine.Options.Connect parameters
projects = AdapterProjects()
Check UBound(projects) = 0, "still one adapter project after the second Connect"
projects = Empty
Check interpreter.RegisterRead(&H1234) = &H1357, "connected again"

' Disconnect remembers the project; DefaultConnect connects it again.
options.Disconnect
Check options.IsConnected = 0, "disconnected"
Check Not project.IsConnected(), "the project is disconnected"
Dim remembered
On Error Resume Next
remembered = shell.RegRead("HKCU\Software\Orvane\CKavrel5Adapter\Default_Project_UID")
On Error GoTo 0
Check remembered = project.InstanceUid, "the default project's uid: " & remembered
Dim defaultFile
defaultFile = Env("USERPROFILE") & "\CKavrel5Adapter\DefaultConnectKavrel6Project.xml"
Check files.FileExists(defaultFile), "the default project file " & defaultFile
options.DefaultConnect
Check options.IsConnected = 1, "connected again by DefaultConnect"
Check interpreter.RegisterRead(&H1234) = &H1357, "a read after DefaultConnect"
WScript.Echo "Disconnect, then DefaultConnect: " & project.GetProperty("Name") & " connected again"

' The script engine: MAIN reads the register through the named interpreter, its members global.
Dim core, script
Set core = engine.ScriptCore
script = "Function MAIN" & vbCrLf & "  MAIN = RegisterRead(&H1234) + Interpreter.RegisterRead(&H1234)" & vbCrLf & _
         "End Function" & vbCrLf
Check core.Execute(script) = 2 * &H1357, "ScriptCore.Execute of a register read: " & core.Execute(script)
On Error Resume Next
core.Execute "Function MAIN" & vbCrLf & "  MAIN = (1 +" & vbCrLf & "End Function" & vbCrLf
Check Err.Number = &H80004005 And InStr(Err.Description, vbLf & "Line: 2 Column: ") > 0, _
      "a script's syntax error: " & Hex(Err.Number) & " " & Replace(Err.Description, vbLf, "|")
On Error GoTo 0
Set core = Nothing
WScript.Echo "ScriptCore.Execute: MAIN = 0x" & Hex(2 * &H1357) & "; a syntax error on line 2"

' A HEX file in a buffer object, written to the chip's RAM and read back.
Dim hexFile, hexStream, hexBuffer
hexFile = Env("KAVREL_SCRATCH") & "\adapter-ram.hex"
Set hexStream = files.CreateTextFile(hexFile, True)
hexStream.Write ":04040000DEADBEEFC0" & vbCrLf & ":020410001234A4" & vbCrLf & ":00000001FF" & vbCrLf
hexStream.Close
Set hexBuffer = CreateObject("CKavrel.Buffer")
hexBuffer.Load hexFile
Check hexBuffer.NumRecords = 1 And hexBuffer.Address = &H400 And hexBuffer.Size = &H12, _
      "the HEX file's image: " & hexBuffer.NumRecords & " " & Hex(hexBuffer.Address) & "+" & hexBuffer.Size
interpreter.RAMWrite hexBuffer
Check Board("ram-get 37 400 4") = "ok de ad be ef" And Board("ram-get 37 410 2") = "ok 12 34", _
      "the HEX image in the chip's RAM: " & Board("ram-get 37 400 4")
Set buffer = interpreter.RAMRead(&H400, &H12)
Check BufferText(buffer) = BufferText(hexBuffer) And buffer.CRC = hexBuffer.CRC, _
      "RAM read back: " & BufferText(buffer) & " against " & BufferText(hexBuffer)
WScript.Echo "Buffer.Load of a HEX file, RAMWrite, RAMRead: " & BufferText(buffer) & ", CRC 0x" & Hex(buffer.CRC)
Set hexBuffer = Nothing

' Flash reads.
BoardSetUp Array("flash add 37", "flash serial-one 37", "flash set 37 3000 de ad be ef", "flash id 37 c2 20")
Check BufferText(interpreter.FLASHRead(&H3000, 4)) = "3000+4: de ad be ef", "flash: " & _
      BufferText(interpreter.FLASHRead(&H3000, 4))
Check interpreter.FLASHID = &HC220&, "the flash id: " & Hex(interpreter.FLASHID)
Dim crc
crc = Board("flash crc 37 3000 4")
Check interpreter.FLASHCRC(&H3000, 4) = CLng("&H" & Mid(crc, 4)), "the flash CRC: " & _
      Hex(interpreter.FLASHCRC(&H3000, 4)) & " against " & crc
WScript.Echo "FLASHRead 0x3000: " & BufferText(interpreter.FLASHRead(&H3000, 4)) & ", FLASHID 0x" & Hex(interpreter.FLASHID)

' The end: the adapter's objects go, then the kept project.
options.Disconnect
Set buffer = Nothing
Set messenger = Nothing
Set interpreter = Nothing
Set options = Nothing
Set engine = Nothing
Set chip = Nothing
project.RemoveProperty "KeepAlive"
Set project = Nothing
If files.FileExists(defaultFile) Then files.DeleteFile defaultFile
Set repository = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
