// Passenger cabin files from arbitrary bytes, read with a path network of 0 to 15 points
// (the low four bits of the first byte; 0 reads without a network): every point the cabin
// keeps exists in the network, the ticket-sale flags run parallel to the entries, and a
// second load of the same text gives the same cabin.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/objects/scenery/passenger_cabin.h"

namespace zarv::engine {
using namespace zarv::engine;

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

bool IsPoint(const TPathManager* network, int32_t number) {
  return network && network->PointAt(number) != nullptr;
}

void CheckCabin(const TPassengerCabin& cabin, const TPathManager* network) {
  Require(cabin.NoTicketSale.size() == cabin.Entries.size());
  for (int32_t entry : cabin.Entries) Require(IsPoint(network, entry));
  for (int32_t exit : cabin.Exits) Require(IsPoint(network, exit));
  for (uint8_t flag : cabin.NoTicketSale) Require(flag <= 1);
  Require(cabin.HasStamper == (cabin.StamperPoint >= 0 ? 1 : 0));
  Require(cabin.HasStamper == 0 || IsPoint(network, cabin.StamperPoint));
  Require(cabin.HasTicketSale == (cabin.TicketSalePoint >= 0 ? 1 : 0));
  Require(cabin.HasTicketSale == 0 || IsPoint(network, cabin.TicketSalePoint));
  for (const TCabinSeat& seat : cabin.Seats) Require(seat.Flags <= 3);
}

bool SameCabin(const TPassengerCabin& a, const TPassengerCabin& b) {
  return a.Seats.size() == b.Seats.size() && a.Entries == b.Entries && a.NoTicketSale == b.NoTicketSale &&
         a.Exits == b.Exits && a.StamperPoint == b.StamperPoint && a.TicketSalePoint == b.TicketSalePoint;
}

void FuzzOne(const uint8_t* data, size_t size) {
  if (size == 0) return;
  const int pointCount = data[0] & 0x0F;
  TPathManager manager;
  for (int i = 0; i < pointCount; ++i) manager.Points.push_back(NewPathPointBus());
  const TPathManager* network = pointCount > 0 ? &manager : nullptr;
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  TPassengerCabin cabin;
  const bool loaded = cabin.LoadCabinText("fuzz.txt", text, network).Ok();
  CheckCabin(cabin, network);
  TPassengerCabin again;
  again.LoadCabinText("seed.txt", "[passpos]\n0\n0\n0\n0\n0\n[exit]\n0\n", network);
  Require(again.LoadCabinText("fuzz.txt", text, network).Ok() == loaded);
  Require(SameCabin(cabin, again));
}

}  // namespace
}  // namespace zarv::engine

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  zarv::engine::FuzzOne(data, size);
  return 0;
}
