// How long the converter window takes for a 160,000-vertex .x with "Show Details of X"
// against the same conversion without it: the details text must not dominate the run.
// Both go through the window's own path (TMainForm::ConvertFile into Memo1), and the
// pending events (layout, paint) are processed inside the timing, as a user waits for them.
// The details text is made on a thread of the log while the file converts and fills in as
// it comes: the timing ends when the window shows the converted file with the first screen
// of details; how long until the whole text is in is reported beside it
// (seconds_to_complete_details, ratio_complete_to_without_details).
//
// The file: eight frames of one grid mesh each, 19,998 vertices apiece (159,984 together),
// written to separate files so each stays within what one z3d file holds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/common/test_application.h"
#include "tools/xconv/main_form.h"

namespace zarv::tools::xconv {
namespace {

constexpr int GridColumns = 100;
constexpr int GridRows = 197;
constexpr int MeshCount = 8;

std::string Fixed(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  return text;
}

std::string Separator(int index, int count) {
  return index + 1 < count ? ",\r\n" : ";\r\n";
}

std::string GridFaces(const std::string& indent) {
  const int triangles = 2 * GridColumns * GridRows;
  std::string text = indent + std::to_string(triangles) + ";\r\n";
  for (int t = 0; t < triangles; ++t) {
    int quad = t / 2, x = quad % GridColumns, z = quad / GridColumns;
    int a = z * (GridColumns + 1) + x, b = a + 1, c = a + GridColumns + 1, d = c + 1;
    std::string face = t % 2 == 0 ? std::to_string(a) + "," + std::to_string(c) + "," + std::to_string(b)
                                  : std::to_string(b) + "," + std::to_string(c) + "," + std::to_string(d);
    text += indent + "3;" + face + (t + 1 < triangles ? ";,\r\n" : ";;\r\n");
  }
  return text;
}

std::string GridMesh(int meshIndex) {
  const int vertexCount = (GridColumns + 1) * (GridRows + 1);
  std::string text =
      " Mesh Grid" + std::to_string(meshIndex) + " {\r\n  " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v) {
    int x = v % (GridColumns + 1), z = v / (GridColumns + 1);
    text += "  " + Fixed(x * 0.5 + meshIndex * 60.0) + ";" + Fixed(0.01 * ((x * 7 + z * 3) % 11)) + ";" +
            Fixed(z * 0.5) + ";" + Separator(v, vertexCount);
  }
  text += GridFaces("  ");
  text += "  MeshNormals {\r\n   " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += "   " + Fixed(0.05 * (v % 5)) + ";0.998749;" + Fixed(0.01 * (v % 3)) + ";" +
            Separator(v, vertexCount);
  text += GridFaces("   ") + "  }\r\n";
  text += "  MeshTextureCoords {\r\n   " + std::to_string(vertexCount) + ";\r\n";
  for (int v = 0; v < vertexCount; ++v)
    text += "   " + Fixed((v % (GridColumns + 1)) / double(GridColumns)) + ";" +
            Fixed((v / (GridColumns + 1)) * 0.01) + ";" + Separator(v, vertexCount);
  text += "  }\r\n";
  text +=
      "  MeshMaterialList {\r\n   1;\r\n   1;\r\n   0;;\r\n"
      "   Material Paint {\r\n    0.800000;0.800000;0.800000;1.000000;;\r\n    20.000000;\r\n"
      "    1.000000;1.000000;1.000000;;\r\n    0.000000;0.000000;0.000000;;\r\n   }\r\n  }\r\n";
  return text + " }\r\n";
}

std::string BigXFile() {
  std::string text = "xof 0302txt 0032\r\nHeader {\r\n 1;\r\n 0;\r\n 1;\r\n}\r\n\r\n";
  for (int k = 0; k < MeshCount; ++k)
    text += "Frame Part" + std::to_string(k) + " {\r\n" + GridMesh(k) + "}\r\n";
  return text;
}

// The generated file in a folder of this run, written once.
const std::string& BigXPath() {
  static const std::string path = [] {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("zarv_bench_xconv_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::string file = (folder / "big_grid.x").string();
    std::ofstream(file, std::ios::binary) << BigXFile();
    return file;
  }();
  return path;
}

void RemoveBigXFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(BigXPath()).parent_path(), ignored);
}

// The seconds per conversion without details, measured first in the same run, as the
// reference the run with details is quoted against.
double SecondsWithoutDetails = 0.0;

void BM_WindowConversion(benchmark::State& state) {
  const bool details = state.range(0) != 0;
  TestApplication("bench_xconv_window");
  TXConvSwitches switches;
  switches.Options.SeparateFiles = true;
  switches.ShowDetails = details;
  TMainForm form(switches);
  form.show();
  QApplication::processEvents();
  const std::string& path = BigXPath();
  double seconds = 0.0;
  double secondsToComplete = 0.0;
  size_t linesAtResult = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    form.ConvertFile(path);
    QApplication::processEvents();
    const double toResult = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(toResult);
    seconds += toResult;
    linesAtResult = form.Memo1->LineCount();
    form.Memo1->WaitUntilComplete();
    QApplication::processEvents();
    secondsToComplete += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  seconds /= static_cast<double>(state.iterations());
  secondsToComplete /= static_cast<double>(state.iterations());
  if (!details) SecondsWithoutDetails = seconds;
  if (details && SecondsWithoutDetails > 0.0) {
    state.counters["ratio_to_without_details"] = seconds / SecondsWithoutDetails;
    state.counters["ratio_complete_to_without_details"] = secondsToComplete / SecondsWithoutDetails;
  }
  state.counters["seconds_to_complete_details"] = secondsToComplete;
  state.counters["lines_at_result"] = static_cast<double>(linesAtResult);
  state.counters["memo_lines"] = static_cast<double>(form.Memo1->LineCount());
  state.counters["failed_files"] = form.FailedFiles;
  state.SetLabel(details ? "with details" : "without details");
}
BENCHMARK(BM_WindowConversion)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace zarv::tools::xconv

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  zarv::tools::TestApplication("bench_xconv_window");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zarv::tools::xconv::RemoveBigXFolder();
  return 0;
}
