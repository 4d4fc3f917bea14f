' BigInteger from a script, served by CKavrel.exe in its own process.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim n
Set n = CreateObject("CKavrel7.BigInteger")

n.Create 64
Check n.BitSize = 64, "BitSize after Create 64"
n.FromString "0xFFFFFFFF"
n.Add 1
Check n.ToHexString() = "0x0000000100000000", "carry into the fifth byte: " & n.ToHexString()
Check n.ToDecimalString() = "4294967296", "decimal text: " & n.ToDecimalString()
n.Subtract "4294967295"
Check n.ToHexString() = "0x0000000000000001", "subtract decimal text: " & n.ToHexString()
n.SetBit 63, 1
Check n.GetBit(63) = 1, "bit 63"

Dim m
Set m = CreateObject("CKavrel7.BigInteger")
m.Create 64
m.FromDecimalString "18446744073709551615"
Check m.ToHexString() = "0xffffffffffffffff", "the widest 64-bit decimal: " & m.ToHexString()

Dim bytes
bytes = m.ToBytes()
Check UBound(bytes) = 7 And bytes(0) = 255, "ToBytes"

On Error Resume Next
m.Add 1
Check Err.Number = &H80004005, "overflow error code: " & Hex(Err.Number)
Check Err.Description = "Unknown reason.", "overflow error text: " & Err.Description
Err.Clear
m.SetBit 64, 1
Check Err.Number = &H80070057, "bit out of range: " & Hex(Err.Number)
Check Err.Description = "Invalid parameter.", "bit out of range text: " & Err.Description
Err.Clear
Dim fresh
Set fresh = CreateObject("CKavrel7.BigInteger")
fresh.ToLong
Check Err.Number = &H80045A20, "not initialized: " & Hex(Err.Number)
Check Err.Description = "Not initialized.", "not initialized text: " & Err.Description
Err.Clear
On Error GoTo 0

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
