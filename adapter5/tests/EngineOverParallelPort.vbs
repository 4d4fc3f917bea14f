' The previous generation's engine through CKavrel.exe over the parallel port: "CKavrel.KavrelEngine"
' connects with the previous generation's LPT1 parameters and reads and writes the DDC/CI chip of
' CKavrel.exe's parallel-port board (KAVREL_DLPORTIO_SETUP, set by the launcher parallel-board)
' through DDC2Bi on DDCIn; an I2C bus object made from registry settings writes and reads a
' register file on the port's bus. The board has no control channel: what is written is read back.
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

' The bytes of an array of numbers as lower-case hexadecimal pairs.
' A byte array (which Wine's VBScript cannot index) through a buffer object, as HexBytes.
Function ByteArrayText(bytes)
    Dim converter
    Set converter = CreateObject("CKavrel.Buffer")
    converter.Buffer = bytes
    ByteArrayText = HexBytes(converter.VariantBuffer)
End Function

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

Dim app, repository, engine, options, interpreter, messenger, buffer, project, projects, chip, parameters, ddcIn
Set app = CreateObject("CKavrel7.CKavrelApp")
Set repository = app.GetRepository(app.Version)
Set engine = CreateObject("CKavrel.KavrelEngine")
Set options = engine.Options
Set interpreter = engine.Interpreter

parameters = "PROTOCOL=DDC2Bi3;PORT=LPT1;SPEED=100000"
On Error Resume Next
options.Connect parameters
Check Err.Number = 0, "Connect " & parameters & ": " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check options.IsConnected = 1, "connected"
projects = AdapterProjects()
Check UBound(projects) = 0, "one adapter project"
Set project = projects(0)
projects = Empty
Check project.GetProperty("Name") = "CKavrel5Adapter Parallel", "the project's name: " & project.GetProperty("Name")
Check project.GetProperty("CKavrel5Adapter_ProjectType") = "Parallel", "tagged with the type"
Check project.GetProperty("CKavrel5Adapter_ProjectTPort") = "0x378", "tagged with the port"
Set chip = GenericComponent(project)
Set ddcIn = chip.FindFeature(Array("ObjectType", "DDCIn"))
Check ddcIn.GetProperty("Frequency") = "100000", "the I2C clock on DDCIn: " & ddcIn.GetProperty("Frequency")
Check ddcIn.IsConnected(), "DDCIn is connected"
Set ddcIn = Nothing
WScript.Echo "Connect " & parameters & ": " & project.GetProperty("Name") & ", DDCIn at 100000 Hz"

' Registers over DDC2Bi: 16-bit requests, the 32-bit ones for a wide value.
Check interpreter.RegisterRead(&H1234) = &HABCD&, "register 0x1234: " & Hex(interpreter.RegisterRead(&H1234))
interpreter.RegisterWrite &H1234, &H2468
Check interpreter.RegisterRead(&H1234) = &H2468, "register 0x1234 written: " & Hex(interpreter.RegisterRead(&H1234))
interpreter.RegisterWrite &H40, &H1ABCD
Check interpreter.RegisterRead(&H40) = 1 And interpreter.RegisterRead(&H42) = &HABCD&, "a 32-bit write read as words"
WScript.Echo "RegisterRead 0x1234 = 0xABCD, written 0x2468; 0x1ABCD written at 0x40"

' RAM and NVRAM.
Set buffer = interpreter.RAMRead(&H100, 4)
buffer.VariantBuffer = Array(1, 2, 3)
buffer.Address = &H300
interpreter.RAMWrite buffer
Check BufferText(interpreter.RAMRead(&H300, 3)) = "300+3: 01 02 03", "RAM written and read: " & _
      BufferText(interpreter.RAMRead(&H300, 3))
Check BufferText(interpreter.NVRAMRead(&H10, 2)) = "10+2: 5a a5", "NVRAM: " & BufferText(interpreter.NVRAMRead(&H10, 2))
interpreter.DebugOn
interpreter.DebugOff
WScript.Echo "RAMWrite and RAMRead at 0x300: " & BufferText(interpreter.RAMRead(&H300, 3)) & "; DebugOn, DebugOff"

Dim reply
Set messenger = engine.Messenger
messenger.SendMessage Array(6, &H12, &H34)
reply = messenger.ReceiveMessage()
Check HexBytes(reply) = "06 12 34 24 68", "a raw message's answer: " & HexBytes(reply)
WScript.Echo "Messenger: 06 12 34 answered " & HexBytes(reply)

' The delays reach the chip component; a command the chip lacks leaves no transaction open.
interpreter.ShortTimeout = 500
Check interpreter.ShortDelay = 500 And chip.GetProperty("ShortCommandTimeout") = "500", _
      "ShortTimeout: " & interpreter.ShortDelay & " " & chip.GetProperty("ShortCommandTimeout")
On Error Resume Next
Dim lacking
lacking = interpreter.I2CRead(&H50, 0, 1)
Check Err.Number = &H80004005 And Err.Description = "Command Not Found", _
      "a command the chip lacks: " & Hex(Err.Number) & " " & Err.Description
On Error GoTo 0
Check OpenTransactions(project) = 0, "no transaction left open"
Check interpreter.RegisterRead(&H1234) = &H2468, "a read after the refused command"

engine.Options.Connect parameters
projects = AdapterProjects()
Check UBound(projects) = 0, "still one adapter project after the second Connect"
projects = Empty

options.Disconnect
Check options.IsConnected = 0, "disconnected"

' An I2C bus object from the previous generation's settings below a scratch root key (no port:
' the default 0x378): the register file at 0xA0 on the port's bus, through a private engine and
' its own transactions.
Const kI2CRoot = "Software\Orvane\CKavrelTests\AdapterI2C2"
Dim i2cSettings, i2c, bytesOut, pointer, readBack
Set i2cSettings = CreateObject("CKavrel.Settings")
i2cSettings.RegistryRootKey = kI2CRoot
i2cSettings.SubSettings("Connection Dialog\I2CConnection").Item("i2c_Device") = "Parallel"
i2cSettings.SubSettings("Connection Dialog\Parallel").Item("par_ClockFreq") = "0x186A0"
Set i2cSettings = Nothing
Set bytesOut = CreateObject("CKavrel.Buffer")
bytesOut.VariantBuffer = Array(&H30, &H5A, &HA5)
Set pointer = CreateObject("CKavrel.Buffer")
pointer.VariantBuffer = Array(&H20)
On Error Resume Next
Set i2c = CreateObject("CKavrel.I2C2Connection").ConnectFromRegistry(kI2CRoot)
Check Err.Number = 0, "ConnectFromRegistry: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
i2c.Write &HA0, bytesOut.Buffer
Check Err.Number = 0, "I2C2 Write: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
readBack = pointer.Buffer
i2c.WriteThenRead &HA0, pointer.Buffer, 2, readBack
Check Err.Number = 0, "I2C2 WriteThenRead: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
Dim written
pointer.VariantBuffer = Array(&H30)
written = pointer.Buffer
i2c.WriteThenRead &HA0, pointer.Buffer, 2, written
Check Err.Number = 0, "I2C2 WriteThenRead of the written bytes: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
' A plain read continues from the register pointer that a write set.
Dim plain
pointer.VariantBuffer = Array(&H20)
i2c.Write &HA0, pointer.Buffer
Check Err.Number = 0, "I2C2 Write of the pointer: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
plain = pointer.Buffer
i2c.Read &HA0, 2, plain
Check Err.Number = 0, "I2C2 Read: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
On Error GoTo 0
Check ByteArrayText(readBack) = "11 22", "the register file read over I2C: " & ByteArrayText(readBack)
Check ByteArrayText(written) = "5a a5", "the register file written over I2C: " & ByteArrayText(written)
Check ByteArrayText(plain) = "11 22", "the register file read by a plain I2C read: " & ByteArrayText(plain)
Set i2c = Nothing
WScript.Echo "I2C2 over the parallel port: 0x20 read as " & ByteArrayText(readBack) & _
             ", 0x30 written and read as " & ByteArrayText(written)

' The same over the USB-to-I2C bridge, speed index 2: the simulated bridge of CKavrel.exe's
' bridge plug-in (set up by the launcher), whose bus holds a register file at 0xA0 (0x20 = 33 44).
Const kUsbRoot = "Software\Orvane\CKavrelTests\AdapterI2C2Usb"
Dim usbI2c, usbRead, usbPlain
Set i2cSettings = CreateObject("CKavrel.Settings")
i2cSettings.RegistryRootKey = kUsbRoot
i2cSettings.SubSettings("Connection Dialog\I2CConnection").Item("i2c_Device") = "USB"
i2cSettings.SubSettings("Connection Dialog\USB To I2C Settings").Item("usb_Speed") = "2"
Set i2cSettings = Nothing
bytesOut.VariantBuffer = Array(&H30, &H66, &H77)
On Error Resume Next
Set usbI2c = CreateObject("CKavrel.I2C2Connection").ConnectFromRegistry(kUsbRoot)
Check Err.Number = 0, "ConnectFromRegistry over USB: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
usbI2c.Write &HA0, bytesOut.Buffer
Check Err.Number = 0, "I2C2 Write over USB: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
pointer.VariantBuffer = Array(&H20)
usbRead = pointer.Buffer
usbI2c.WriteThenRead &HA0, pointer.Buffer, 2, usbRead
Check Err.Number = 0, "I2C2 WriteThenRead over USB: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
pointer.VariantBuffer = Array(&H30)
usbI2c.Write &HA0, pointer.Buffer
usbPlain = pointer.Buffer
usbI2c.Read &HA0, 2, usbPlain
Check Err.Number = 0, "I2C2 Read over USB: " & Hex(Err.Number) & " " & Err.Description
Err.Clear
On Error GoTo 0
Check ByteArrayText(usbRead) = "33 44", "the bridge's register file read: " & ByteArrayText(usbRead)
Check ByteArrayText(usbPlain) = "66 77", "the bridge's register file written and read: " & ByteArrayText(usbPlain)
Set usbI2c = Nothing
WScript.Echo "I2C2 over the USB bridge: 0x20 read as " & ByteArrayText(usbRead) & _
             ", 0x30 written and read as " & ByteArrayText(usbPlain)
Set buffer = Nothing
Set messenger = Nothing
Set interpreter = Nothing
Set options = Nothing
Set engine = Nothing
Set chip = Nothing
project.RemoveProperty "KeepAlive"
Set project = Nothing
' The USB bus object's adapter project (its own type and port) goes too.
Dim kept
For Each kept In AdapterProjects()
    If kept.HasProperty("KeepAlive") Then kept.RemoveProperty "KeepAlive"
Next
Set kept = Nothing
Dim defaultFile
defaultFile = Env("USERPROFILE") & "\CKavrel5Adapter\DefaultConnectKavrel6Project.xml"
If files.FileExists(defaultFile) Then files.DeleteFile defaultFile
Set repository = Nothing
Set app = Nothing
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
