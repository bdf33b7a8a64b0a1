// The path network of a scenery object: points and links along which people walk inside
// it (through a bus's passenger cabin, across a platform), read from the text file named
// by the object's "[paths]" keyword.
//
// File format, one keyword per whole line (case-sensitive), a fixed number of value lines
// after it, every other line ignored, "-<DISABLED>-" ... "-<ENABLED>-" skipped:
//   "[pathpnt]"           x, y, z (z up)  a new point at (x, z, y)
//   "[pathlink]"          A, B            walking allowed both ways between points A and B
//   "[pathlink_oneway]"   A, B            walking allowed from A to B only
//   "[stepsoundpack]"     n, n names      a step-sound pack (numbered from 0)
//   "[next_stepsound]"    pack            the pack of the links read after it (-1 before)
//   "[next_roomheight]"   metres          the room height of the links read after it (0 before)
// Points are numbered from 0 in file order; a link may only name points read before it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"

namespace zarv::engine {

class TContentContext;
class TPathPointBasic;
using TArrayOfPathPoints = std::vector<TPathPointBasic*>;

// Four parallel lists, one entry per link in the order the links were read. The points a
// link refers to belong to the manager.
class TPathPointBasic {
 public:
  virtual ~TPathPointBasic() = default;

  // Element 0: the neighbour at the other end. After it: the points reached by leaving
  // this point through the link (BuildReachability).
  std::vector<TArrayOfPathPoints> Links;
  // Walking from the neighbour to this point along the link is allowed.
  std::vector<bool> ArriveAllowed;
  std::vector<int8_t> StepSounds;  // step-sound pack, -1 none
  std::vector<float> RoomHeights;  // metres
};

class TPathPointBus : public TPathPointBasic {
 public:
  Vector3f Position;
  // Up to four nearest interior lights of the model, nearest first, -1 where there is none.
  std::array<int32_t, 4> NearLights = {-1, -1, -1, -1};
};

using TPathPointClass = std::unique_ptr<TPathPointBasic> (*)();
std::unique_ptr<TPathPointBasic> NewPathPointBus();

class TPathManager {
 public:
  std::vector<std::vector<std::string>> StepSoundPacks;
  TPathPointClass PointClass = &NewPathPointBus;
  std::vector<std::unique_ptr<TPathPointBasic>> Points;

  // The point of that number, or nullptr when there is none.
  TPathPointBasic* PointAt(int32_t number) const;
  // The number of a point of this manager, or -1.
  int32_t NumberOf(const TPathPointBasic* point) const;
};

// Room height of links read before the first "[next_roomheight]".
constexpr float DefaultRoomHeight = 0.0f;

// Reads the file into the manager (emptied first) and builds the reachability lists.
// False, with a logged error, when the file cannot be opened. Bad content (a value that
// is not a number, a negative count, a link to a point that does not exist, a file ending
// inside a block) logs the line error of the path file and throws EConvertError, which
// ends the loading of the scenery object that named the file; reachability is then not
// built.
// A relative fileName means a file of the content's main folder; numbers are read with its
// separator.
bool LoadPathFile(const TContentContext& content, TPathManager& manager, std::string_view fileName);
// The same from text in memory with '.' numbers; fileName only names the file in messages.
bool LoadPathText(TPathManager& manager, std::string_view fileName, std::string_view text);

// For each point S in order, one pass that walks backwards from S along the allowed
// directions and tells every point reached, on its link towards the point it was reached
// from, the points visited so far in that pass (S first). Runs in constant machine stack,
// however long the chains of points are.
void BuildReachability(TPathManager& manager);

// Fills NearLights of every TPathPointBus from the interior lights of the model, given as
// their positions numbered in model order (by mesh, then within the mesh). A light counts
// for a point when it hangs 0 to 3 m above it. Nothing happens without a network.
void AssignNearLights(TPathManager* network, std::span<const Vector3f> interiorLightPositions);

}  // namespace zarv::engine
