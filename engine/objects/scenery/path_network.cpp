#include "engine/objects/scenery/path_network.h"

#include <cmath>
#include <unordered_map>
#include <utility>

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/log.h"
#include "engine/foundation/numbers.h"

namespace zarv::engine {
namespace {

// Reads the blocks of a path network file into a manager. Faults of the content are
// thrown as EConvertError, like the conversion errors of the number parsers.
class PathFileReader {
 public:
  PathFileReader(TPathManager& manager, TKeywordReader& reader) : manager_(manager), reader_(reader) {}

  void ReadBlocks() {
    std::string line;
    while (reader_.NextLine(line)) {
      if (line == "[pathpnt]") {
        ReadPoint();
      } else if (line == "[pathlink]") {
        ReadLink(false);
      } else if (line == "[pathlink_oneway]") {
        ReadLink(true);
      } else if (line == "[stepsoundpack]") {
        ReadStepSoundPack();
      } else if (line == "[next_stepsound]") {
        stepSound_ = static_cast<int8_t>(static_cast<uint8_t>(reader_.ReadInt() & 0xFF));
      } else if (line == "[next_roomheight]") {
        roomHeight_ = reader_.ReadFloat();
      }
    }
  }

 private:
  void ReadPoint() {
    const float x = reader_.ReadFloat();
    const float y = reader_.ReadFloat();
    const float z = reader_.ReadFloat();
    std::unique_ptr<TPathPointBasic> point = manager_.PointClass();
    if (auto* bus = dynamic_cast<TPathPointBus*>(point.get())) bus->Position = Vector3f{x, z, y};
    manager_.Points.push_back(std::move(point));
  }

  // A point number of a point read before: the format names no other.
  TPathPointBasic* ReadPointNumber() {
    const int number = reader_.ReadInt();
    TPathPointBasic* point = manager_.PointAt(number);
    if (!point) throw EConvertError("Path point " + std::to_string(number) + " does not exist");
    return point;
  }

  void AppendLink(TPathPointBasic& point, TPathPointBasic* neighbour, bool arriveAllowed) const {
    point.Links.push_back(TArrayOfPathPoints{neighbour});
    point.ArriveAllowed.push_back(arriveAllowed);
    point.StepSounds.push_back(stepSound_);
    point.RoomHeights.push_back(roomHeight_);
  }

  void ReadLink(bool oneWay) {
    TPathPointBasic* a = ReadPointNumber();
    TPathPointBasic* b = ReadPointNumber();
    AppendLink(*a, b, !oneWay);
    AppendLink(*b, a, true);
  }

  // The count only says how many lines follow; nothing is sized by it before they are read.
  void ReadStepSoundPack() {
    const int count = reader_.ReadInt();
    if (count < 0) throw EConvertError("Negative count " + std::to_string(count));
    std::vector<std::string> pack;
    for (int i = 0; i < count; ++i) {
      if (reader_.AtEnd()) throw EConvertError("The file ends inside a step-sound pack");
      pack.push_back(reader_.ReadText());
    }
    manager_.StepSoundPacks.push_back(std::move(pack));
  }

  TPathManager& manager_;
  TKeywordReader& reader_;
  int8_t stepSound_ = -1;
  float roomHeight_ = DefaultRoomHeight;
};

bool ReadPathNetwork(TPathManager& manager, std::string_view fileName, TKeywordReader& reader) {
  reader.SetSkipDisabledRegions(true);
  manager.PointClass = &NewPathPointBus;
  manager.Points.clear();
  manager.StepSoundPacks.clear();
  try {
    PathFileReader(manager, reader).ReadBlocks();
  } catch (const EConvertError&) {
    // The scenery object reports the line of its own file; this names the line at fault.
    WriteLog(LineErrorText(fileName, reader.LineNumber()), LogLevel::Error);
    throw;
  }
  BuildReachability(manager);
  return true;
}

// The reachability passes on point numbers. Every point is visited at most once per pass
// (a pass mark instead of a search of the visited list), and the depth-first walk keeps
// its own stack, visiting in the order a recursive walk would. Links are numbered across
// all points (those of point p from firstLink_[p]).
class ReachabilityBuilder {
 public:
  explicit ReachabilityBuilder(TPathManager& manager) : manager_(manager) {
    const size_t count = manager.Points.size();
    std::unordered_map<const TPathPointBasic*, int32_t> numbers;
    numbers.reserve(count);
    for (size_t p = 0; p < count; ++p) numbers.emplace(manager.Points[p].get(), static_cast<int32_t>(p));
    const auto numberOf = [&](const TPathPointBasic* point) {
      const auto found = numbers.find(point);
      return found == numbers.end() ? -1 : found->second;
    };
    firstLink_.reserve(count + 1);
    for (size_t p = 0; p < count; ++p) {
      const TPathPointBasic& point = *manager.Points[p];
      firstLink_.push_back(neighbours_.size());
      for (size_t k = 0; k < point.Links.size(); ++k) {
        const TArrayOfPathPoints& link = point.Links[k];
        neighbours_.push_back(link.empty() ? -1 : numberOf(link[0]));
        arriveAllowed_.push_back(k < point.ArriveAllowed.size() && point.ArriveAllowed[k]);
        std::vector<int32_t> reached;
        for (size_t e = 1; e < link.size(); ++e) reached.push_back(numberOf(link[e]));
        reached_.push_back(std::move(reached));
      }
    }
    firstLink_.push_back(neighbours_.size());
    visitedInPass_.assign(count, 0);
    heldMark_.assign(count, 0);
  }

  void Run() {
    for (size_t s = 0; s < manager_.Points.size(); ++s) RunPass(static_cast<int32_t>(s));
    WriteBack();
  }

 private:
  struct Frame {
    int32_t Point;
    size_t NextLink;  // across all points
  };

  void RunPass(int32_t destination) {
    ++pass_;
    visited_.clear();
    Enter(destination, -1);
    stack_.clear();
    stack_.push_back(Frame{destination, firstLink_[destination]});
    while (!stack_.empty()) {
      Frame& frame = stack_.back();
      const int32_t point = frame.Point;
      if (frame.NextLink >= firstLink_[point + 1]) {
        stack_.pop_back();
        continue;
      }
      const size_t link = frame.NextLink++;
      const int32_t next = neighbours_[link];
      if (next >= 0 && visitedInPass_[next] != pass_ && arriveAllowed_[link]) {
        Enter(next, point);
        stack_.push_back(Frame{next, firstLink_[next]});
      }
    }
  }

  // Steps 1 and 2 of a visit of point, reached from `from` (-1 for the destination).
  void Enter(int32_t point, int32_t from) {
    if (from >= 0) {
      for (size_t link = firstLink_[point]; link < firstLink_[point + 1]; ++link) {
        if (neighbours_[link] == from) {
          AppendVisited(link);
          break;
        }
      }
    }
    if (visitedInPass_[point] != pass_) {
      visitedInPass_[point] = pass_;
      visited_.push_back(point);
    }
  }

  // Appends to the link's list the points visited so far that it does not hold yet.
  void AppendVisited(size_t link) {
    ++holdStamp_;
    std::vector<int32_t>& held = reached_[link];
    heldMark_[neighbours_[link]] = holdStamp_;
    for (int32_t q : held) {
      if (q >= 0) heldMark_[q] = holdStamp_;
    }
    for (int32_t q : visited_) {
      if (heldMark_[q] != holdStamp_) {
        heldMark_[q] = holdStamp_;
        held.push_back(q);
      }
    }
  }

  void WriteBack() {
    for (size_t p = 0; p < manager_.Points.size(); ++p) {
      TPathPointBasic& point = *manager_.Points[p];
      for (size_t k = 0; k < point.Links.size(); ++k) {
        TArrayOfPathPoints& link = point.Links[k];
        const std::vector<int32_t>& reached = reached_[firstLink_[p] + k];
        if (link.empty() || reached.size() < link.size() - 1) continue;
        link.reserve(1 + reached.size());
        // Entries there before are kept as they are (also any that are no points of this
        // manager); the new ones follow.
        for (size_t e = link.size() - 1; e < reached.size(); ++e)
          link.push_back(manager_.Points[reached[e]].get());
      }
    }
  }

  TPathManager& manager_;
  std::vector<size_t> firstLink_;              // per point, and the total at the end
  std::vector<int32_t> neighbours_;            // per link, -1 none
  std::vector<bool> arriveAllowed_;            // per link
  std::vector<std::vector<int32_t>> reached_;  // per link: after the neighbour
  std::vector<uint64_t> visitedInPass_;
  std::vector<uint64_t> heldMark_;
  uint64_t pass_ = 0;
  uint64_t holdStamp_ = 0;
  std::vector<int32_t> visited_;
  std::vector<Frame> stack_;
};

void AssignNearLightsToPoint(TPathPointBus& point, std::span<const Vector3f> lights) {
  point.NearLights = {-1, -1, -1, -1};
  std::array<float, 4> best = {1000000.0f, 1000000.0f, 1000000.0f, 1000000.0f};
  for (size_t light = 0; light < lights.size(); ++light) {
    const Vector3f& position = lights[light];
    if (!(position.y >= point.Position.y && position.y <= point.Position.y + 3.0f)) continue;
    const Vector3f d = position - point.Position;
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    for (size_t slot = 0; slot < 4; ++slot) {
      if (distance < best[slot]) {
        for (size_t moved = 3; moved > slot; --moved) {
          best[moved] = best[moved - 1];
          point.NearLights[moved] = point.NearLights[moved - 1];
        }
        best[slot] = distance;
        point.NearLights[slot] = static_cast<int32_t>(light);
        break;
      }
    }
  }
}

}  // namespace

std::unique_ptr<TPathPointBasic> NewPathPointBus() {
  return std::make_unique<TPathPointBus>();
}

TPathPointBasic* TPathManager::PointAt(int32_t number) const {
  if (number < 0 || static_cast<size_t>(number) >= Points.size()) return nullptr;
  return Points[number].get();
}

int32_t TPathManager::NumberOf(const TPathPointBasic* point) const {
  for (size_t p = 0; p < Points.size(); ++p) {
    if (Points[p].get() == point) return static_cast<int32_t>(p);
  }
  return -1;
}

bool LoadPathFile(const TContentContext& content, TPathManager& manager, std::string_view fileName) {
  TKeywordReader reader(content.DecimalSeparator);
  if (!reader.Open(content.Folders, fileName)) {
    WriteLog("The path \"" + std::string(fileName) + "\" could not be loaded!", LogLevel::Error);
    return false;
  }
  return ReadPathNetwork(manager, fileName, reader);
}

bool LoadPathText(TPathManager& manager, std::string_view fileName, std::string_view text) {
  TKeywordReader reader;
  reader.OpenText(text);
  return ReadPathNetwork(manager, fileName, reader);
}

void BuildReachability(TPathManager& manager) {
  ReachabilityBuilder(manager).Run();
}

void AssignNearLights(TPathManager* network, std::span<const Vector3f> interiorLightPositions) {
  if (!network) return;
  for (const std::unique_ptr<TPathPointBasic>& point : network->Points) {
    if (auto* bus = dynamic_cast<TPathPointBus*>(point.get()))
      AssignNearLightsToPoint(*bus, interiorLightPositions);
  }
}

}  // namespace zarv::engine
