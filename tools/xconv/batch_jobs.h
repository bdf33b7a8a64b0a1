// Batch conversion of several files at a time. Worker processes, each the program itself
// started again with the same command line in a worker mode (never a copy of this process:
// whatever threads it has do not matter), convert one file after another as they are
// handed out; what a file prints on stdout and stderr is held until every file before it
// has been reported, so the report, the exit status and the files written are those of a
// run one file after another.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "tools/common/namespaces.h"

namespace zarv::tools::xconv {

// Processors this process may run on (at least 1).
int AvailableProcessors();

// True when converting `later` could touch a file that converting `earlier` writes: the
// outputs of FOLDER/NAME.x are FOLDER/NAME.z3d and FOLDER/NAME_MESH.z3d, so two files in
// the same folder meet when their names are the same or one is the other followed by '_'
// and more (letter case ignored, as the simulator's file systems do). Such files are
// converted one after the other, in order.
bool OutputsMayMeet(const std::string& earlier, const std::string& later);

// Converts one file (by its index) and prints its report on out and err; true when it
// succeeded.
using ConvertFileForBatch = std::function<bool(size_t index, std::FILE* out, std::FILE* err)>;

// The worker mode. A worker is started with this variable set to the batch process's id
// (so a copy of the variable met anywhere else starts no worker), the file indices to
// convert on its standard input (a uint32_t each) and its reports going out on
// BatchWorkerReportFd: a TBatchWorkerReport, then the file's stdout and stderr bytes.
// It ends when its input ends.
inline constexpr const char* BatchWorkerVariable = "ZARV_XCONV_WORKER";
inline constexpr int BatchWorkerReportFd = 3;

struct TBatchWorkerReport {
  uint32_t Index = 0;
  uint8_t Succeeded = 0;
  uint8_t QuitRequested = 0;
  uint64_t OutBytes = 0;
  uint64_t ErrBytes = 0;
};

// True in a process started as a worker by its parent's RunBatchJobs: the program must
// then reach RunBatchJobs with the same files, even where it would convert them one by
// one itself.
bool StartedAsBatchWorker();

// Runs convert for every file in `files`, `jobs` at a time, and copies each file's report
// to `out` (its stdout part) and `err` (its stderr part, first: it is what a one-by-one run
// prints while the file converts) in file order. A worker that dies with a file is reported
// on `err` as that file's failure. When no worker can be started, the files are converted
// here, one after another. In a worker (StartedAsBatchWorker) it converts the files it is
// handed instead and ends the process. A file whose conversion asked the program to quit ends the run
// after its report (files already handed out still finish, so none is left half written).
// Returns 0 when every file succeeded, else 1.
int RunBatchJobs(const std::vector<std::string>& files, int jobs, const ConvertFileForBatch& convert,
                 std::FILE* out, std::FILE* err);

}  // namespace zarv::tools::xconv
