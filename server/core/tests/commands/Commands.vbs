' Commands of an electronic component called by name from a script: the component and its fake
' commands live in the commands test server, whose calls convert their arguments with the helper
' library's parameter convertor.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Sub CheckError(code, text, what)
    Check Err.Number = code, what & ": code " & Hex(Err.Number)
    Check Err.Description = text, what & ": text " & Err.Description
    Err.Clear
End Sub

Dim factory, component, results, transactions, a, b, c, open
Set factory = CreateObject("KavrelTest.Commands")
Set component = factory.CreateComponent(True)

' Arguments arrive in the order written; the results come back as one array.
a = 1
b = "two"
c = 3.5
results = component.Echo(a, b, c)
Check UBound(results) = 2, "three results: " & UBound(results)
Check results(0) = 1 And results(1) = "two" And results(2) = 3.5, "in order"
results = component.Echo()
Check UBound(results) = -1, "no arguments, no results"

' Texts become the values the command describes (an unsigned 32-bit value, which a script cannot
' hold: the C++ tests read it).
component.Count "0x1F"

' A memory image made here reaches the command as its bytes, from the image's address.
Dim image, bytes
Set image = CreateObject("CKavrelHelper7.BufferAccessor")
image.Fill &H300, 3, &H5A
results = component.Bytes(image)
bytes = results(0)
Check LBound(bytes) = &H300 And UBound(bytes) = &H302, "bounds " & LBound(bytes) & ".." & UBound(bytes)
Check bytes(&H301) = &H5A, "a byte of the image"
Set image = Nothing

' Null results arrive as Empty.
Check IsEmpty(component.Nothing(1)), "null results are Empty"

' Of two commands of one name, the connected one runs.
results = component.Twin("x")
Check results(0) = "x", "Twin"

' Each call ran in a transaction of its own, closed when the call ended.
transactions = factory.ExecutedTransactions(component, "echo")
Check UBound(transactions) = 1, "two calls of Echo: " & UBound(transactions)
Check transactions(0).Status = 2 And transactions(1).Status = 2, "both closed"
Check Not transactions(0).IsSameTransaction(transactions(1)), "a transaction for each call"
open = component.Project.GetTransactions()
Check UBound(open) = -1, "none open: " & UBound(open)

On Error Resume Next
component.Offline 1
CheckError &H80004005, "Command exists but is not connected.", "a disconnected command"
component.Echo = 1
CheckError 13, "Type mismatch", "a command is no property"
component.echo 1
CheckError 438, "Object doesn't support this property or method", "names are case-sensitive"
component.Fails
CheckError &H80045F99, "The board did not answer.", "a failing command"
component.Count "12abc"
CheckError &H80045631, "Invalid parameter value.", "an argument the convertor refuses"
On Error GoTo 0
transactions = factory.ExecutedTransactions(component, "offline")
Check UBound(transactions) = -1, "the disconnected command did not run"

' A project that is not connected gives no transaction.
Dim lonely
Set lonely = factory.CreateComponent(False)
On Error Resume Next
lonely.Echo 1
CheckError &H80045F39, "The project is not connected", "a disconnected project"
On Error GoTo 0

component.Dispose
lonely.Dispose
Set component = Nothing
Set lonely = Nothing
Set factory = Nothing

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
