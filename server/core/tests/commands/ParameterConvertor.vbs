' The helper library's parameter convertor from a script, over the input descriptions of
' commands in the commands test server: values passed on, a HEX file name for an integer array,
' and a value the convertor refuses.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim fso, hexName
Set fso = CreateObject("Scripting.FileSystemObject")
hexName = fso.GetParentFolderName(WScript.ScriptFullName) & "\Bytes.hex"

Dim factory, component, convertor, converted, bytes
Set factory = CreateObject("KavrelTest.Commands")
Set component = factory.CreateComponent(True)
Set convertor = CreateObject("CKavrelHelper7.ParameterConvertor")

' Any values: passed on as they are, one element each.
converted = convertor.ConvertParameters(component.GetFeature("echo"), Array("a", 2.5))
Check UBound(converted) = 1, "two values: " & UBound(converted)
Check converted(0) = "a" And converted(1) = 2.5, "as they were"

' A text that is no number, for an integer array: the bytes of that memory image file.
converted = convertor.ConvertParameters(component.GetFeature("bytes"), Array(hexName))
Check UBound(converted) = 0, "one array"
bytes = converted(0)
Check LBound(bytes) = &H20 And UBound(bytes) = &H22, "from the image's address"
Check bytes(&H20) = &H11 And bytes(&H22) = &H33, "the file's bytes"

On Error Resume Next
converted = convertor.ConvertParameters(component.GetFeature("count"), Array("12abc"))
Check Err.Number = &H80045631, "12abc: " & Hex(Err.Number)
Check Err.Description = "Invalid parameter value.", "12abc: " & Err.Description
Err.Clear
converted = convertor.ConvertParameters(component.GetFeature("count"), Array())
Check Err.Description = "Invalid parameter number.Missing one or more parameters.", "none: " & Err.Description
Err.Clear
On Error GoTo 0

component.Dispose
Set component = Nothing
Set convertor = Nothing
Set factory = Nothing

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
