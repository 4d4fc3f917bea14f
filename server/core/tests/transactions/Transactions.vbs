' Transactions from a script, through the shared fake project of the test local server.
Option Explicit

Dim failures
failures = 0

Sub Check(condition, what)
    If Not condition Then
        WScript.Echo "FAILED: " & what
        failures = failures + 1
    End If
End Sub

Dim server, project
Set server = CreateObject("KavrelTest.TransactionsServer")
Set project = server.SharedProject()

Dim t, child
Set t = project.CreateTransaction(10000)
Check t.Status = 1, "a new transaction is open: " & t.Status
t.Name = "A"
Set child = t.CreateNestedTransaction(0.5)
child.Name = "B"
child.Progress = 1.0
Check t.GetName(2) = "A:B", "name with the current child: " & t.GetName(2)
Check t.Progress = 0.5, "weighted progress: " & t.Progress
Check t.IsSameTransaction(child), "a nested transaction is the same"
Check t.Id = child.Id, "the nested transaction carries the creator's id"
Check UBound(project.GetTransactions()) >= 0, "the open transaction is listed"
t.Cancel
t.Close
Check t.Status = 3, "Cancel then Close stays cancelled: " & t.Status

Dim expired
Set expired = project.CreateTransaction(0)
Check expired.Status = 2, "lifespan 0 reads as closed: " & expired.Status

Dim group, made
Set group = project.CreateTransactionGroup(10000)
Set made = group.CreateNestedTransaction(1)
Check Not group.IsSameTransaction(made), "a group's transaction is another one"
Check made.EstimatedRemainingTime <= 10, "inherits the group's remaining lifespan"
made.Close
group.Close

project.Disconnect
On Error Resume Next
Set t = project.CreateTransaction(1000)
Check Err.Number = &H80045F39, "disconnected project: " & Hex(Err.Number)
Check Err.Description = "The project is not connected", "its text: " & Err.Description
On Error GoTo 0
project.Connect

Set made = Nothing
Set group = Nothing
Set child = Nothing
Set t = Nothing
Set expired = Nothing
Set project = Nothing
server.DropSharedProject
Set server = Nothing

If failures = 0 Then WScript.Echo "VBS-TEST-PASSED"
