/*
 * Reads a passenger-cabin keyword file into a TPassengerCabin. Both loaders clear the cabin and
 * hand a reader, opened on the content folders or on a text, to ReadCabin. ReadCabin turns on
 * skipping of disabled regions and lets CabinFileReader walk the lines, one block keyword at a
 * time. Blocks that name points of the path network are read only when a network is given. A
 * number that fails to convert ends the read with a logged failure at the reader's current line.
 */
#include "engine/objects/scenery/passenger_cabin.h"

#include <string>

#include "engine/foundation/content_context.h"
#include "engine/foundation/keyword_file.h"
#include "engine/foundation/numbers.h"

namespace zarv::engine {
using namespace zarv::platform;

namespace {

class CabinFileReader {
 public:
  CabinFileReader(TPassengerCabin& cabin, TKeywordReader& reader, const TPathManager* network)
      : cabin_(cabin), reader_(reader), network_(network) {}

  void ReadBlocks() {
    std::string line;
    while (reader_.NextLine(line)) {
      // Without a network, the point keywords match none of the branches below, and their lines
      // are passed over.
      if (network_ && ReadPointBlock(line)) continue;
      if (line == "[ticket_sale_money_point]") {
        ReadArea(cabin_.MoneyPointPos, cabin_.MoneyPointSize);
      } else if (line == "[ticket_sale_change_point]") {
        ReadArea(cabin_.ChangePointPos, cabin_.ChangePointSize);
      } else if (line == "[passpos]") {
        ReadSeat(false);
      } else if (line == "[drivpos]") {
        ReadSeat(true);
      } else if (line == "[illumination_interior]") {
        ReadLightSlots();
      }
    }
  }

 private:
  // The keywords that name path points; false for any other line.
  bool ReadPointBlock(const std::string& line) {
    if (line == "[entry]") {
      ReadEntry();
    } else if (line == "{noticketsale}") {
      // Marks the most recent accepted entry, even when other blocks came between. After a
      // rejected entry the flag is dropped, so it never lands on an earlier entry.
      if (lastEntryAccepted_) cabin_.NoTicketSale.back() = 1;
    } else if (line == "[exit]") {
      const int32_t point = ReadPoint();
      if (point >= 0) cabin_.Exits.push_back(point);
    } else if (line == "[stamper]") {
      const int32_t point = ReadPoint();
      // The position is read even when the point is rejected, so the reader still moves past the
      // whole block.
      const Vector3f position = ReadVector();
      if (point >= 0) {
        cabin_.StamperPoint = point;
        cabin_.StamperPos = position;
        cabin_.HasStamper = 1;
      }
    } else if (line == "[ticket_sale]") {
      const int32_t point = ReadPoint();
      const Vector3f position = ReadVector();
      if (point >= 0) {
        cabin_.TicketSalePoint = point;
        cabin_.TicketSalePos = position;
        cabin_.HasTicketSale = 1;
      }
    } else {
      return false;
    }
    return true;
  }

  // A point number of the network, or -1 for one that names no point (ignored).
  int32_t ReadPoint() {
    const int number = reader_.ReadInt();
    // A number the network does not know is reported as -1, and each caller then drops the block.
    return network_->PointAt(number) ? number : -1;
  }

  Vector3f ReadVector() {
    const float x = reader_.ReadFloat();
    const float y = reader_.ReadFloat();
    const float z = reader_.ReadFloat();
    // The file gives the height third: the file triple (1, 2, 3) becomes (x 1, height 3, y 2).
    return Vector3f{x, z, y};
  }

  void ReadEntry() {
    const int32_t point = ReadPoint();
    // Entries and NoTicketSale grow together, one flag per accepted entry, so their indices match.
    lastEntryAccepted_ = point >= 0;
    if (!lastEntryAccepted_) return;
    cabin_.Entries.push_back(point);
    cabin_.NoTicketSale.push_back(0);
  }

  void ReadArea(Vector3f& position, Vector3f& size) {
    position = ReadVector();
    const float a = reader_.ReadFloat();
    const float b = reader_.ReadFloat();
    // The area has no height: a is its size along x and b along z.
    size = Vector3f{a, 0, b};
  }

  void ReadSeat(bool driver) {
    TCabinSeat seat;
    seat.Position = ReadVector();
    seat.Height = reader_.ReadFloat();
    const float yawDeg = reader_.ReadFloat();
    // A seat with height 0 is not flagged as having one.
    seat.Flags = (seat.Height != 0 ? SeatHasHeight : 0) | (driver ? SeatIsDriver : 0);
    D3DXQuaternionRotationYawPitchRoll(&seat.Rotation, DegToRad(yawDeg), 0, 0);
    // A new seat starts with the light slots of the seat before it, until an illumination block
    // replaces them.
    if (!cabin_.Seats.empty()) seat.LightSlots = cabin_.Seats.back().LightSlots;
    cabin_.Seats.push_back(seat);
  }

  void ReadLightSlots() {
    std::array<int8_t, 4> slots;
    // Only the low byte is kept and read as signed: 255 gives -1, and 256 gives 0.
    for (int8_t& slot : slots) slot = static_cast<int8_t>(static_cast<uint8_t>(reader_.ReadInt() & 0xFF));
    // Before the first seat there is none to light.
    if (!cabin_.Seats.empty()) cabin_.Seats.back().LightSlots = slots;
  }

  TPassengerCabin& cabin_;
  TKeywordReader& reader_;
  const TPathManager* network_;
  bool lastEntryAccepted_ = false;
};

TStatus ReadCabin(TPassengerCabin& cabin, std::string_view path, TKeywordReader& reader,
                  const TPathManager* network) {
  // Disabled regions are skipped by the reader, so CabinFileReader never sees their lines.
  reader.SetSkipDisabledRegions(true);
  try {
    CabinFileReader(cabin, reader, network).ReadBlocks();
  } catch (const EConvertError&) {
    return LoggedLoadFailure(path, reader.LineNumber(), LineErrorText(path, reader.LineNumber()));
  }
  return {};
}

}  // namespace

// The cabin is cleared first, so nothing from an earlier load mixes with this file. On a
// conversion error, it keeps what was read up to that line.
TStatus TPassengerCabin::LoadCabin(const TContentContext& content, std::string_view path,
                                   const TPathManager* network) {
  *this = TPassengerCabin{};
  TKeywordReader reader(content.DecimalSeparator);
  if (!reader.Open(content.Folders, path)) return LoggedLoadFailure(path, 0, FileNotLoadedText(path));
  return ReadCabin(*this, path, reader, network);
}

TStatus TPassengerCabin::LoadCabinText(std::string_view path, std::string_view text,
                                       const TPathManager* network) {
  *this = TPassengerCabin{};
  TKeywordReader reader;
  reader.OpenText(text);
  return ReadCabin(*this, path, reader, network);
}

}  // namespace zarv::engine
