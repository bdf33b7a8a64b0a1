/*
 * Checks how TPassengerCabin reads a cabin description, either from a data file through LoadCabin
 * or from a string through LoadCabinText, optionally against a path network. The fixture first
 * loads a three-point network, so point numbers 0 to 2 are valid and any other number lies outside
 * it. Point keywords (entries, exits, stamper, ticket sale) are kept only when a network is given
 * and the number names one of its points. Seats, with their rotations and light slots, and the
 * money and change areas are read either way. A failed load must log one line error and return a
 * status carrying the same file, line and text, and every load starts from an empty cabin.
 */
#include "engine/objects/scenery/passenger_cabin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/foundation/content_context.h"
#include "engine/objects/scenery/tests/logged_errors.h"

namespace zarv::engine {
namespace {

// Tolerance for values built by trigonometry, such as the sqrt(0.5) quaternion parts, which need
// not come out exact.
constexpr float kTolerance = 1e-6f;
using Slots = std::array<int8_t, 4>;

// Compares each component exactly, because these values are read straight from text and no
// rounding is expected.
void ExpectVector(const Vector3f& actual, float x, float y, float z) {
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
  EXPECT_EQ(actual.z, z);
}

class PassengerCabinTest : public LoggedErrorsTest {
 protected:
  void SetUp() override {
    LoggedErrorsTest::SetUp();
    // A failed load or a wrong point count stops each test here, before any cabin is read against
    // a broken network.
    ASSERT_TRUE(LoadPathFile(content_, network_, TestDataPath("paths/shelter.txt")));
    ASSERT_EQ(network_.Points.size(), 3u);
  }
  TContentContext content_;
  TPathManager network_;
};

TEST_F(PassengerCabinTest, ReadsEveryKeywordWithAPathNetwork) {
  TPassengerCabin cabin;
  ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), &network_));
  EXPECT_TRUE(LoggedErrors().empty());
  // Entry 7 names no point: it is left out, and the {noticketsale} after it marks nothing.
  EXPECT_EQ(cabin.Entries, (std::vector<int32_t>{0, 2}));
  // One flag per kept entry, in the same order as Entries: entry 0 is marked and entry 2 is not.
  EXPECT_EQ(cabin.NoTicketSale, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(cabin.Exits, (std::vector<int32_t>{1}));
  EXPECT_EQ(cabin.HasStamper, 1);
  EXPECT_EQ(cabin.StamperPoint, 1);
  ExpectVector(cabin.StamperPos, 0.5f, 1.25f, 1.5f);
  EXPECT_EQ(cabin.HasTicketSale, 1);
  EXPECT_EQ(cabin.TicketSalePoint, 2);
  ExpectVector(cabin.TicketSalePos, 1, 3, 2);
  ExpectVector(cabin.MoneyPointPos, 1, 3, 2);
  ExpectVector(cabin.MoneyPointSize, 0.25f, 0, 0.5f);
  ExpectVector(cabin.ChangePointPos, 4, 6, 5);
  ExpectVector(cabin.ChangePointSize, 0.1f, 0, 0.2f);
  // StamperPoint is a point number, and PointAt resolves it to the network's own point object.
  EXPECT_EQ(network_.PointAt(cabin.StamperPoint), network_.Points[1].get());

  ASSERT_EQ(cabin.Seats.size(), 3u);
  // The driver's seat at height 0; light slots 0..3, then its own (low 8 bits each).
  ExpectVector(cabin.Seats[0].Position, -0.5f, 0.8f, 4);
  EXPECT_EQ(cabin.Seats[0].Flags, 2);
  EXPECT_EQ(cabin.Seats[0].Height, 0);
  EXPECT_EQ(cabin.Seats[0].LightSlots, (Slots{4, 5, -1, 44}));
  // A passenger seat at height 0.5 with a quarter turn, its slots copied from the last seat.
  EXPECT_EQ(cabin.Seats[1].Flags, 1);
  EXPECT_EQ(cabin.Seats[1].Height, 0.5f);
  EXPECT_EQ(cabin.Seats[1].LightSlots, (Slots{4, 5, -1, 44}));
  EXPECT_EQ(cabin.Seats[2].Flags, 0);
  EXPECT_EQ(cabin.Seats[2].Position.z, 3);
}

TEST_F(PassengerCabinTest, SeatAngleIsAYawAboutTheVerticalAxis) {
  TPassengerCabin cabin;
  ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), &network_));
  const Quaternion4f& straight = cabin.Seats[0].Rotation;
  EXPECT_EQ(straight.x, 0);
  EXPECT_EQ(straight.y, 0);
  EXPECT_EQ(straight.z, 0);
  EXPECT_EQ(straight.w, 1);
  // 90 degrees: a quarter turn that takes the forward axis +z to +x (heading 90).
  const Quaternion4f& quarter = cabin.Seats[1].Rotation;
  // A yaw of 90 degrees is a rotation about y by half that angle in the quaternion: y = sin 45°
  // and w = cos 45°, both sqrt(0.5), about 0.7071.
  EXPECT_NEAR(quarter.y, std::sqrt(0.5f), kTolerance);
  EXPECT_NEAR(quarter.w, std::sqrt(0.5f), kTolerance);
  EXPECT_EQ(quarter.x, 0);
  EXPECT_EQ(quarter.z, 0);
  const Vector3f forward = RotateByQuaternion(Vector3f{0, 0, 1}, quarter);
  EXPECT_NEAR(forward.x, 1, kTolerance);
  EXPECT_NEAR(forward.z, 0, kTolerance);
  // The third seat's turn takes forward +z to -x, the side opposite to the quarter turn above.
  const Vector3f back = RotateByQuaternion(Vector3f{0, 0, 1}, cabin.Seats[2].Rotation);
  EXPECT_NEAR(back.x, -1, kTolerance);
}

// With a null network the point keywords are skipped, so their lists stay empty, the flags stay 0
// and the point numbers stay -1.
TEST_F(PassengerCabinTest, WithoutANetworkOnlySeatsAreRead) {
  TPassengerCabin cabin;
  ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), nullptr));
  EXPECT_TRUE(cabin.Entries.empty());
  EXPECT_TRUE(cabin.NoTicketSale.empty());
  EXPECT_TRUE(cabin.Exits.empty());
  EXPECT_EQ(cabin.HasStamper, 0);
  EXPECT_EQ(cabin.StamperPoint, -1);
  EXPECT_EQ(cabin.HasTicketSale, 0);
  EXPECT_EQ(cabin.TicketSalePoint, -1);
  // The areas are no point keywords.
  ExpectVector(cabin.MoneyPointSize, 0.25f, 0, 0.5f);
  ASSERT_EQ(cabin.Seats.size(), 3u);
  EXPECT_EQ(cabin.Seats[2].LightSlots, (Slots{4, 5, -1, 44}));
}

// Without an [illumination_interior] block each seat gets light slots 0 to 3; each [passpos] here
// takes five value lines.
TEST_F(PassengerCabinTest, FirstSeatHasTheFirstFourLights) {
  TPassengerCabin cabin;
  ASSERT_TRUE(
      cabin.LoadCabinText("seats.txt", "[passpos]\n0\n0\n0\n0\n0\n[passpos]\n0\n0\n0\n0\n0\n", nullptr));
  ASSERT_EQ(cabin.Seats.size(), 2u);
  EXPECT_EQ(cabin.Seats[0].LightSlots, (Slots{0, 1, 2, 3}));
  EXPECT_EQ(cabin.Seats[1].LightSlots, (Slots{0, 1, 2, 3}));
}

// Each number lies outside the three-point network: 3 and 99 above it, -5 and both int32 extremes
// below or above. They are dropped without error, and both flags stay 0 although the stamper and
// ticket sale blocks are read through. The {noticketsale} comes before any entry, so it marks
// nothing.
TEST_F(PassengerCabinTest, PointsOutsideTheNetworkAreIgnored) {
  TPassengerCabin cabin;
  ASSERT_TRUE(
      cabin.LoadCabinText("outside.txt",
                          "{noticketsale}\n[exit]\n3\n[stamper]\n-5\n1\n2\n3\n[ticket_sale]\n99\n1\n2\n3\n"
                          "[entry]\n2147483647\n[entry]\n-2147483648\n",
                          &network_));
  EXPECT_TRUE(cabin.Entries.empty());
  EXPECT_TRUE(cabin.NoTicketSale.empty());
  EXPECT_TRUE(cabin.Exits.empty());
  EXPECT_EQ(cabin.HasStamper, 0);
  EXPECT_EQ(cabin.StamperPoint, -1);
  EXPECT_EQ(cabin.HasTicketSale, 0);
  EXPECT_EQ(cabin.TicketSalePoint, -1);
}

TEST_F(PassengerCabinTest, MissingFileIsLoggedAndFails) {
  TPassengerCabin cabin;
  const std::string path = TestDataPath("cabin/no_such_cabin.txt");
  EXPECT_FALSE(cabin.LoadCabin(content_, path, &network_));
  // A missing file logs the quoted path and returns false; it is not reported as a line error.
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{"The file \"" + path + "\" could not be loaded!"});
}

TEST_F(PassengerCabinTest, BadValueNamesItsLineAndKeepsWhatWasRead) {
  TPassengerCabin cabin;
  const std::string path = TestDataPath("cabin/bad_value.txt");
  EXPECT_FALSE(cabin.LoadCabin(content_, path, &network_));
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{ExpectedLineError(path, 10)});
  EXPECT_EQ(cabin.Seats.size(), 1u);
}

// One failing text: Name becomes the test's name, and Line is the line the error must name.
struct BadCabin {
  const char* Name;
  const char* Text;
  int Line;
};

class BadCabinTest : public PassengerCabinTest, public ::testing::WithParamInterface<BadCabin> {};

TEST_P(BadCabinTest, IsALineError) {
  const BadCabin& c = GetParam();
  TPassengerCabin cabin;
  // TStatus tests false on failure and carries a report of the error.
  const TStatus loaded = cabin.LoadCabinText("bad.txt", c.Text, &network_);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(LoggedErrors(), std::vector<std::string>{ExpectedLineError("bad.txt", c.Line)});
  // The report says what the log line says.
  EXPECT_EQ(loaded.Report().File, "bad.txt");
  EXPECT_EQ(loaded.Report().Line, c.Line);
  EXPECT_EQ(loaded.Report().Reason, ExpectedLineError("bad.txt", c.Line));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadCabinTest,
    ::testing::Values(BadCabin{"PointNotANumber", "a\n[entry]\nfront door\n", 3},
                      BadCabin{"EndsInsideASeat", "[drivpos]\n1\n2\n3\n0.5\n", 5},
                      BadCabin{"EndsInsideTheLights",
                               "[passpos]\n0\n0\n0\n0\n0\n"
                               "[illumination_interior]\n1\n2\n",
                               9},
                      BadCabin{"EndsAfterTheKeyword", "[stamper]", 1},
                      BadCabin{"DisabledLinesCount", "-<DISABLED>-\n[exit]\n1\n-<ENABLED>-\n[exit]\n1.5\n",
                               6}),
    [](const ::testing::TestParamInfo<BadCabin>& info) { return std::string(info.param.Name); });

TEST_F(PassengerCabinTest, SecondLoadStartsAfresh) {
  TPassengerCabin cabin;
  ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), &network_));
  // The second text holds only an exit, so every other field, including the area size from the
  // first load, must be back at its empty default.
  ASSERT_TRUE(cabin.LoadCabinText("second.txt", "[exit]\n2\n", &network_));
  EXPECT_TRUE(cabin.Seats.empty());
  EXPECT_TRUE(cabin.Entries.empty());
  EXPECT_TRUE(cabin.NoTicketSale.empty());
  EXPECT_EQ(cabin.Exits, (std::vector<int32_t>{2}));
  EXPECT_EQ(cabin.HasStamper, 0);
  EXPECT_EQ(cabin.StamperPoint, -1);
  EXPECT_EQ(cabin.HasTicketSale, 0);
  ExpectVector(cabin.MoneyPointSize, 0, 0, 0);
  // And after a failed load, too: nothing of the file before remains.
  ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), &network_));
  EXPECT_FALSE(cabin.LoadCabinText("bad.txt", "[entry]\nx\n", &network_));
  EXPECT_TRUE(cabin.Seats.empty());
  EXPECT_TRUE(cabin.Entries.empty());
  EXPECT_TRUE(cabin.NoTicketSale.empty());
}

// The network is destroyed before the checks, and the cabin kept only point numbers, so they
// resolve against network_, which was loaded from the same file.
TEST_F(PassengerCabinTest, OutlivesTheNetworkItWasReadWith) {
  TPassengerCabin cabin;
  {
    TPathManager shortLived;
    ASSERT_TRUE(LoadPathFile(content_, shortLived, TestDataPath("paths/shelter.txt")));
    ASSERT_TRUE(cabin.LoadCabin(content_, TestDataPath("cabin/shelter_cabin.txt"), &shortLived));
  }
  // Point numbers, not references: still meaningful against the network that replaces it.
  EXPECT_EQ(cabin.Entries, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(network_.PointAt(cabin.Entries[1]), network_.Points[2].get());
  EXPECT_EQ(network_.PointAt(cabin.TicketSalePoint), network_.Points[2].get());
}

}  // namespace
}  // namespace zarv::engine
