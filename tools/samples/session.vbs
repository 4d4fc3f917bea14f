' The sample session: a chip component on the PC's TCP and parallel-port buses, driven through
' CKavrel.exe against the simulated board. Run by tools/boardsim/with-boardsim, which starts
' boardsim.exe and names its ports; the parallel-port board (a DDC/CI chip at 0x6E with register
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

Sub JoinBus(feature, bus)
    feature.SetProperty "BusId", bus
    feature.LoadFromProperties
End Sub

Dim app, project, components, pc, chip, entry, component, tcpIn, ddc2bi, i2cIn, transaction, reply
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
entry.SetProperty "User", "true"
chip.AddToCollection "Features", entry
Set entry = LinkEntry("i2c-in", "I2CIn", "lpt-connector")
entry.SetProperty "I2CAddress", "0x80"
entry.SetProperty "Frequency", "100000"
chip.AddToCollection "Features", entry
Set component = project.CreateElectronicComponent(chip)
Set tcpIn = component.GetFeature("tcp-in")
Set ddc2bi = component.GetFeature("ddc2bi")
Set i2cIn = component.GetFeature("i2c-in")
Dim uid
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
If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
