#pragma once

// The documents log their loads and saves as "t load <file name>", "t save <file name>", their
// activation as the document manager's active one "t activate <file name>" and its end
// "t deactivate <file name>"; the
// projects their creation ("t project create <file name>") and added files ("t project add <file name>").
// Probe commands of the document manager's test module, posted to the main frame.
namespace DocKeeperTest {

enum Probe : unsigned int {
    ProbeFirst = 0x72A0,
    ProbeAnswerOpen = ProbeFirst,  // "t armed open": the next dialog gets "a.txt" "b.txt" and OK
    ProbeAnswerCancel,             // "t armed cancel": the next dialog gets Cancel
    ProbeAnswered,                 // "t answered <0|1>", the answerer let go once it answered
    ProbeDocuments,                // "t documents <n> <name>:<views> ..."
    ProbeRecentFiles,              // "t recent|<caption>|...": the document manager's "Recent &Files"
    ProbeModify,                   // "t modified 1": every document modified
    ProbeUnmodify,                 // "t modified 0"
    ProbeAnswerYes,                // "t armed yes": the next prompt's text logged ("t prompt ..."), then Yes
    ProbeSaveAll,                  // "t posted save all": the command "MID_FILE_SAVE_ALL" posted to the frame
    ProbeProject,                  // "t project <file name>" of the open project, "t project none"
    ProbeAddNew,                   // "t posted add new": the command "MID_ADD_TO_PROJECT_NEW" posted to the frame
    ProbeLast = ProbeAddNew,
};

} // namespace DocKeeperTest
