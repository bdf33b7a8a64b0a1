// "Complete to..." between arbitrary poses (any float bit patterns): the solver ends, and
// what it calls a success is made of finite, flat pieces that, written as paths, end on the
// target with the target heading.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tools/objedit/core/complete_solver.h"

namespace zarv::tools::objedit {
using namespace zarv::engine;

namespace {

// Aborts when the condition fails, so libFuzzer records a crash. Unlike assert, std::abort is not
// compiled out in release builds.
void Require(bool condition) {
  if (!condition) std::abort();
}

class TFloatReader {
 public:
  TFloatReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // Copies the next four bytes as a raw float bit pattern, so NaN, infinities and denormals all
  // reach the solver. Once fewer than four bytes remain it returns 0 but still advances. With 6
  // bytes, the first call reads bytes 0–3 and the second returns 0 with the offset at 8, so every
  // later call also returns 0.
  float Next() {
    float value = 0;
    if (offset_ + sizeof value <= size_) std::memcpy(&value, data_ + offset_, sizeof value);
    offset_ += sizeof value;
    return value;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t offset_ = 0;
};

// Consumes 16 bytes in the order x, y, z, heading. The start pose takes bytes 0–15 and the target
// takes bytes 16–31.
PathPose ReadPose(TFloatReader& reader) {
  PathPose pose;
  pose.Position.x = reader.Next();
  pose.Position.y = reader.Next();
  pose.Position.z = reader.Next();
  pose.Heading = reader.Next();
  return pose;
}

void CheckSuccess(const PathPose& start, const TCompleteSolution& solution, const PathPose& target) {
  for (const TCompletePiece& piece : solution.Pieces) {
    Require(std::isfinite(piece.Length) && std::isfinite(piece.Radius) && piece.Length >= 0);
    Require(piece.GradeStart == 0 && piece.GradeEnd == 0);
  }
  TObjectPathInfo first;
  first.StartPos = start.Position;
  first.Heading = start.Heading;
  // Writes the pieces out as paths chained from the start pose. Only the last path's end is
  // compared with the target.
  const std::vector<TObjectPathInfo> paths = LayOutCompleteWrites(first, PlanCompleteWrites(solution.Pieces));
  // An empty layout has no last path to evaluate, so a solved result must produce at least one
  // path.
  Require(!paths.empty());
  const PathPose end = EvaluatePath(paths.back(), paths.back().Length);
  // Only x and z are compared, so a height difference never fails this check.
  Require(std::hypot(end.Position.x - target.Position.x, end.Position.z - target.Position.z) <=
          CompleteReachDistance);
  // std::remainder with 360 wraps the heading difference into [-180, 180], in double. An end
  // heading of 359 against a target of 1 gives remainder(358, 360) = -2, which counts as 2
  // degrees.
  Require(std::fabs(std::remainder(static_cast<double>(end.Heading) - target.Heading, 360.0)) <=
          CompleteReachHeadingDeg);
}

void SolveOne(const uint8_t* data, size_t size) {
  TFloatReader reader(data, size);
  const PathPose start = ReadPose(reader);
  const PathPose target = ReadPose(reader);
  const TCompleteSolution solution = SolveComplete(start, target);
  // Unsolved results go unchecked. For them the only requirement is that SolveComplete returns.
  if (solution.Solved()) CheckSuccess(start, solution, target);
}

}  // namespace
}  // namespace zarv::tools::objedit

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::tools::objedit::SolveOne(data, size);
  return 0;
}
