// The passenger cabin of a scenery object: where people enter and leave, sit or stand,
// stamp and buy tickets, and which interior lights light each seat.
//
// File format, one keyword per whole line, every other line ignored, "-<DISABLED>-" ...
// "-<ENABLED>-" skipped; vectors are three lines x, y, z with z up, stored (x, z, y):
//   "[entry]" point, "{noticketsale}" (marks the last entry), "[exit]" point,
//   "[stamper]" point + vector, "[ticket_sale]" point + vector,
//   "[ticket_sale_money_point]" and "[ticket_sale_change_point]" vector + two sizes,
//   "[passpos]" and "[drivpos]" vector + height + yaw in degrees,
//   "[illumination_interior]" four light numbers for the last seat.
// Points are numbers of the object's path network; the point keywords are only read when
// the object has one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/foundation/report.h"
#include "engine/objects/scenery/path_network.h"

namespace zarv::engine {

struct TCabinSeat {
  Vector3f Position;
  Quaternion4f Rotation;  // about the vertical axis
  uint8_t Flags = 0;      // 1: the seat height is not 0; 2: the driver's position
  float Height = 0;
  std::array<int8_t, 4> LightSlots = {0, 1, 2, 3};  // interior light numbers of the model
};
static_assert(sizeof(TCabinSeat) == 40);

constexpr uint8_t SeatHasHeight = 1;
constexpr uint8_t SeatIsDriver = 2;

// Path points are kept as their numbers in the object's path network (-1 none), so the
// cabin never refers into a network that is replaced or freed before it; resolve them
// with TPathManager::PointAt.
class TPassengerCabin {
 public:
  std::vector<TCabinSeat> Seats;
  std::vector<int32_t> Entries;
  std::vector<uint8_t> NoTicketSale;  // parallel to Entries
  std::vector<int32_t> Exits;
  int32_t StamperPoint = -1;
  Vector3f StamperPos;
  uint8_t HasStamper = 0;
  int32_t TicketSalePoint = -1;
  Vector3f TicketSalePos;
  Vector3f MoneyPointPos;
  Vector3f MoneyPointSize;  // (a, 0, b)
  Vector3f ChangePointPos;
  Vector3f ChangePointSize;  // (a, 0, b)
  uint8_t HasTicketSale = 0;

  // Starts afresh (every list and value) and reads the file. network may be null: the
  // point keywords are then not recognised. Fails when the file cannot be opened or a
  // value cannot be converted: logged and returned with the file and line; what was read
  // before a bad value stays. A relative path means a file of the content's main folder;
  // numbers are read with its separator.
  TStatus LoadCabin(const TContentContext& content, std::string_view path, const TPathManager* network);
  // The same from text in memory with '.' numbers; path only names the file in messages.
  TStatus LoadCabinText(std::string_view path, std::string_view text, const TPathManager* network);
};

}  // namespace zarv::engine
