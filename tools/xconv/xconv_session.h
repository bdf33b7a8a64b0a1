// The per-file flow of the converter program, free of any window toolkit: load the X
// file, show its details on request, convert it, and keep the user informed through a
// view (the window, or the console in batch runs).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/meshformats/convert_options.h"
#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_to_z3d.h"
#include "tools/common/namespaces.h"

namespace zarv::tools::xconv {

// What the converter shows while it works. Texts are Windows-1252.
class TXConvView {
 public:
  virtual ~TXConvView() = default;
  // Shows or hides the busy light and repaints it at once.
  virtual void SetBusyLight(bool visible) = 0;
  virtual void RepaintBusyLight() = 0;
  virtual void ClearLog() = 0;
  virtual void AddLogLine(const std::string& line) = 0;
  // The details of a loaded file ("Show Details of X"): the lines of DetailLines. The tree
  // stays as it is until the next ClearLog, so a view may read it later.
  virtual void AddDetails(const std::string& path, const engine::TXFileData& root);
  // A line for the user about the outcome: a problem (the file read only in part, the
  // reason a conversion failed, a mesh not written) or a note (a file written). Views
  // that show outcomes override these; the log itself stays the converter's own.
  virtual void AddProblemLine(const std::string&) {}
  virtual void AddNoteLine(const std::string&) {}
};

// The details text of a loaded file piece by piece (an object at a time): the lines of
// DetailLines(path, root) joined by CR LF. It stops early when take returns false.
void MakeDetailText(const std::string& path, const engine::TXFileData& root,
                    const std::function<bool(std::string_view text)>& take);

// Adds a text to the log; each CR LF in it starts a new line.
void AddLogText(TXConvView& view, const std::string& text);

struct TConvertFileOutcome {
  bool Loaded = false;
  bool ReadInPart = false;  // malformed text or an early end stopped the reading
  bool Converted = false;
  engine::TConvertReport Report;
  // Loaded completely, converted, every file written and a mesh in it.
  bool Succeeded() const {
    return Loaded && !ReadInPart && Converted && Report.FailedFiles.empty() && !Report.HeldNoMesh;
  }
};

// "Warning: \"FILE\" was read only up to line N (REASON); what came before it was converted."
std::string ReadInPartText(const std::string& path, const engine::TXFileData& root);

inline constexpr const char* XConvApplicationTitle = "Zarv Xvanto";
inline constexpr const char* XConvExportFailedText = "Export failed!!";

// The converter's program-wide state: the X tree of the file read last.
class TXConvSession {
 public:
  std::unique_ptr<engine::TXFileData> Root;

  // Loads, describes (when showDetails is set) and converts one file; a failed
  // conversion shows the "Export failed!!" box through the prompt seam.
  TConvertFileOutcome ConvertFile(const std::string& path, const engine::ConvertOptions& options,
                                  bool showDetails, TXConvView& view);
};

}  // namespace zarv::tools::xconv
