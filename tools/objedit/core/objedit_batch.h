// The batch commands of ZarvObjEdit, run without a window or a display:
//   --check FILE.sco ...         a readable report per object, loaded in the main folder as
//                                the window loads it: what loaded, every texture looked up
//                                (found or missing), every warning and error, path ends that
//                                nearly meet but do not join, references to traffic lights
//                                that do not exist, phases past the period; exit 1 when any
//                                object failed (never for warnings)
//   --check --strict ...         exit 1 also when an object only warned
//   --check --json FILE.sco ...  the same as one JSON object per file and line
//   --resave FILE.sco            load and save as the editor's Save does (backup first);
//                                prints the backup's name
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tools/common/namespaces.h"
#include "tools/objedit/core/backup_save.h"
#include "tools/objedit/core/editor_environment.h"

namespace zarv::tools::objedit {

// A line the engine logged while one object loaded or saved.
struct TBatchLogLine {
  std::string Level;  // "warning", "error" or "fatal"
  std::string Text;
};

// Runs the command the options name with mainFolder as the main folder (a content path);
// helper files the main folder lacks come from installedFolder (none when empty). Reports
// go to out, problems with the command itself to err. Returns the exit status.
int RunObjectBatch(const TEditorOptions& options, const std::string& mainFolder, std::ostream& out,
                   std::ostream& err, const TClock& clock = CurrentLocalTime,
                   const std::string& installedFolder = {});

}  // namespace zarv::tools::objedit
