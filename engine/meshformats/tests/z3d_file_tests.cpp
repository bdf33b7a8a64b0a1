/*
 * Checks the z3d format from both sides. WriteZ3dBytes and ReadZ3dBytes turn a TX2Z3D_Mesh into
 * bytes and back, and SaveZ3dFile and LoadZ3dFile add the file and a report. The writer puts out a
 * three-byte header, then tagged sections for vertices, triangles, materials and the transform,
 * plus bones only when there are any, and the byte-level tests walk those offsets. Reader tests
 * feed hand-made byte strings and broken fixtures, and writer tests push each count and length one
 * past its limit. Load failures come back in the returned TStatus, with nothing sent to
 * RecordedReports.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundation/namespaces.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/meshformats/tests/test_helpers.h"
#include "engine/meshformats/z3d_file.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Two magic bytes, then the format version. The writer is checked against version 1; the reader
// also takes 0 and refuses 2.
std::string Header(uint8_t version = 1) {
  return std::string("\x84\x19", 2) + static_cast<char>(version);
}

// Fills every part the format stores: two materials that differ in texture, alphas and power, a
// transform of 1 to 16, and a bone with no entries. A round trip then shows that each field
// survives.
TX2Z3D_Mesh SampleMesh() {
  TX2Z3D_Mesh mesh;
  mesh.Name = "Sample";
  mesh.Vertices = {MakeVertex(1, 2, 3, 0.1f, 0.2f, 0.3f, 0.5f, 0.25f), MakeVertex(4, 5, 6, 0, 1, 0, 1, 0),
                   MakeVertex(-7, 8.5f, -9, 0, 0, -1, 0, 1)};
  mesh.Triangles = {MakeTriangle(0, 1, 2, 1), MakeTriangle(2, 1, 0, 0)};
  TX2Z3D_Material red;
  red.Diffuse = {1, 0, 0, 0.5f};
  red.Specular = {0.1f, 0.2f, 0.3f, 0};
  red.Emissive = {0.4f, 0.5f, 0.6f, 0};
  red.Power = 12;
  red.TextureFileName = "red.bmp";
  TX2Z3D_Material plain;
  plain.Diffuse = {1, 1, 1, 1};
  mesh.Materials = {red, plain};
  for (int k = 0; k < 16; ++k) mesh.Transform.At(k / 4, k % 4) = static_cast<float>(k + 1);
  mesh.Bones = {TX2Z3D_Weights{"Bone\xE4", {0, 2}, {0.75f, 0.25f}}, TX2Z3D_Weights{"Empty", {}, {}}};
  return mesh;
}

// Copies four bytes as they lie, so the float is read in the machine's own byte order.
float FloatAt(const std::string& bytes, size_t offset) {
  float value;
  std::memcpy(&value, bytes.data() + offset, 4);
  return value;
}

// Reads a 16-bit count or index stored low byte first.
uint16_t U16At(const std::string& bytes, size_t offset) {
  return static_cast<uint16_t>(static_cast<uint8_t>(bytes[offset]) |
                               (static_cast<uint8_t>(bytes[offset + 1]) << 8));
}

void ExpectSameMesh(const TX2Z3D_Mesh& a, const TX2Z3D_Mesh& b) {
  ASSERT_EQ(a.VertexCount(), b.VertexCount());
  for (int i = 0; i < a.VertexCount(); ++i) {
    // Each vertex is compared as its 32 raw bytes, which are eight floats.
    EXPECT_EQ(0, std::memcmp(&a.Vertices[i], &b.Vertices[i], 32)) << "vertex " << i;
  }
  ASSERT_EQ(a.TriangleCount(), b.TriangleCount());
  for (int i = 0; i < a.TriangleCount(); ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.Triangles[i].Indices[k], b.Triangles[i].Indices[k]);
  ASSERT_EQ(a.Materials.size(), b.Materials.size());
  for (size_t m = 0; m < a.Materials.size(); ++m) {
    EXPECT_EQ(0, std::memcmp(&a.Materials[m].Diffuse, &b.Materials[m].Diffuse, 16));
    // Specular and emissive compare only their 12 colour bytes, because their alpha is not stored;
    // diffuse keeps all four values.
    EXPECT_EQ(0, std::memcmp(&a.Materials[m].Specular, &b.Materials[m].Specular, 12));
    EXPECT_EQ(0, std::memcmp(&a.Materials[m].Emissive, &b.Materials[m].Emissive, 12));
    EXPECT_EQ(a.Materials[m].Power, b.Materials[m].Power);
    EXPECT_EQ(a.Materials[m].TextureFileName, b.Materials[m].TextureFileName);
  }
  EXPECT_EQ(0, std::memcmp(&a.Transform, &b.Transform, 64));
  ASSERT_EQ(a.Bones.size(), b.Bones.size());
  for (size_t k = 0; k < a.Bones.size(); ++k) {
    EXPECT_EQ(a.Bones[k].BoneName, b.Bones[k].BoneName);
    EXPECT_EQ(a.Bones[k].VertexIndices, b.Bones[k].VertexIndices);
    EXPECT_EQ(a.Bones[k].Weights, b.Bones[k].Weights);
  }
}

// The bytes the writer makes of the mesh; a refusal fails the test.
std::string Z3dBytesOf(const TX2Z3D_Mesh& mesh, bool xFileZUp) {
  // WriteZ3dBytes returns either the bytes or a report. On a refusal the reason is printed and an
  // empty string is returned.
  const TResult<std::string> written = WriteZ3dBytes(mesh, xFileZUp);
  EXPECT_TRUE(written.Ok()) << (written.Ok() ? "" : written.Report().Reason);
  return written.Ok() ? written.Value() : std::string();
}

TEST(Z3dWriter, WritesTheSectionsInOrderByteForByte) {
  TX2Z3D_Mesh mesh = SampleMesh();
  mesh.Bones.clear();
  std::string bytes = Z3dBytesOf(mesh, false);
  // header, vertices, triangles, materials (45 + 7 and 45 + 0 bytes), transform
  ASSERT_EQ(bytes.size(), 3u + 3 + 3 * 32 + 3 + 2 * 8 + 3 + 52 + 45 + 1 + 64);
  EXPECT_EQ(bytes.substr(0, 3), Header());
  size_t at = 3;
  EXPECT_EQ(bytes[at], 0x17);
  EXPECT_EQ(U16At(bytes, at + 1), 3);
  EXPECT_EQ(FloatAt(bytes, at + 3), 1.0f);
  EXPECT_EQ(FloatAt(bytes, at + 3 + 4), 2.0f);
  // Offset 28 is the eighth float of vertex 0, the second texture coordinate after position and
  // normal.
  EXPECT_EQ(FloatAt(bytes, at + 3 + 28), 0.25f);
  at += 3 + 96;
  EXPECT_EQ(bytes[at], 0x49);
  EXPECT_EQ(U16At(bytes, at + 1), 2);
  // Triangle 0,1,2 with material 1, each number in 16 bits, low byte first.
  EXPECT_EQ(bytes.substr(at + 3, 8), std::string("\0\0\1\0\2\0\1\0", 8));
  at += 3 + 16;
  EXPECT_EQ(bytes[at], 0x26);
  EXPECT_EQ(U16At(bytes, at + 1), 2);
  EXPECT_EQ(FloatAt(bytes, at + 3 + 12), 0.5f);   // diffuse alpha
  EXPECT_EQ(FloatAt(bytes, at + 3 + 16), 0.1f);   // specular red follows directly
  EXPECT_EQ(FloatAt(bytes, at + 3 + 40), 12.0f);  // power
  // The texture name is a length byte, 7, followed by its characters with no terminator.
  EXPECT_EQ(bytes.substr(at + 3 + 44, 8), std::string("\x07red.bmp"));
  EXPECT_EQ(bytes[at + 3 + 52 + 44], 0);  // second material: no texture
  at += 3 + 52 + 45;
  EXPECT_EQ(bytes[at], 0x79);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(FloatAt(bytes, at + 1 + 4 * k), static_cast<float>(k + 1));
}

TEST(Z3dWriter, WritesBonesOnlyWhenThereAreAny) {
  TX2Z3D_Mesh mesh;
  std::string bytes = Z3dBytesOf(mesh, false);
  // An empty mesh still writes the three counted sections, each with count zero, and the
  // transform: 3 + 9 + 65 = 77 bytes.
  EXPECT_EQ(bytes.size(), 3u + 3 + 3 + 3 + 65);
  // Searching from the last byte shows that no bones tag follows the transform.
  EXPECT_EQ(bytes.find('\x54', 3 + 9 + 65 - 1), std::string::npos);

  mesh.Bones = {TX2Z3D_Weights{"B", {}, {}}};
  bytes = Z3dBytesOf(mesh, false);
  // After the bones tag come the count 1, the name length 1 and the name B; this bone has no
  // entries.
  EXPECT_EQ(bytes.substr(3 + 9 + 65), std::string("\x54\x01\x00\x01"
                                                  "B\x00\x00",
                                                  7));
}

TEST(Z3dWriter, ExchangesYAndZWithZUp) {
  TX2Z3D_Mesh mesh;
  mesh.Vertices = {MakeVertex(1, 2, 3, 4, 5, 6, 7, 8)};
  mesh.Triangles = {MakeTriangle(0, 1, 2, 3)};
  for (int k = 0; k < 16; ++k) mesh.Transform.At(k / 4, k % 4) = static_cast<float>(k);
  std::string bytes = Z3dBytesOf(mesh, true);
  // Position and normal each have y and z exchanged, so (1,2,3 | 4,5,6 | 7,8) becomes (1,3,2 |
  // 4,6,5 | 7,8), and texture coordinates stay.
  const float expected[8] = {1, 3, 2, 4, 6, 5, 7, 8};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(FloatAt(bytes, 6 + 4 * k), expected[k]);
  size_t triangles = 6 + 32;
  // The second and third corners trade places (0,1,2 becomes 0,2,1) while material 3 stays last.
  // Exchanging two axes mirrors the mesh, and the swap keeps each face turned the same way.
  EXPECT_EQ(bytes.substr(triangles + 3, 8), std::string("\0\0\2\0\1\0\3\0", 8));
  // Skips the one triangle (3 + 8), the empty materials section (3) and the transform's tag byte
  // (1).
  size_t transform = triangles + 3 + 8 + 3 + 1;
  // Rows and columns 1 and 2 both trade places, so the value written at (r, c) is the original at
  // (order[r], order[c]). For example, (1, 2) holds the original (2, 1), which is 9.
  const int order[4] = {0, 2, 1, 3};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_EQ(FloatAt(bytes, transform + 4 * (r * 4 + c)), static_cast<float>(order[r] * 4 + order[c]));

  // Reading back and exchanging again gives the mesh that was written.
  TX2Z3D_Mesh back;
  // ReadZ3dBytes takes no axis switch and returns the values as stored. Here y is 3, corner 1 is
  // 2, and (1, 2) holds the original (2, 1).
  ASSERT_TRUE(ReadZ3dBytes(bytes, back));
  EXPECT_EQ(back.Vertices[0].Position.y, 3);
  EXPECT_EQ(back.Vertices[0].Position.z, 2);
  EXPECT_EQ(back.Triangles[0].Indices[1], 2);
  EXPECT_EQ(back.Transform.At(1, 2), mesh.Transform.At(2, 1));
}

TEST(Z3dRoundTrip, KeepsEverythingButTheNameAndTheUnstoredAlphas) {
  TX2Z3D_Mesh mesh = SampleMesh();
  std::string bytes = Z3dBytesOf(mesh, false);
  TX2Z3D_Mesh back;
  ASSERT_TRUE(ReadZ3dBytes(bytes, back));
  ExpectSameMesh(mesh, back);
  // The mesh name is not part of the format, so it reads back empty.
  EXPECT_EQ(back.Name, "");
}

TEST(Z3dRoundTrip, ThroughFiles) {
  TempFolder folder;
  TX2Z3D_Mesh mesh = SampleMesh();
  // The switch is off so that the loaded mesh can be compared field by field with the saved one.
  ConvertOptions options;
  options.XFileZUp = false;
  RecordedReports reports;
  ASSERT_TRUE(SaveZ3dFile(mesh, folder.Path("sample.z3d"), options));
  std::unique_ptr<TX2Z3D_Mesh> back;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("sample.z3d"), back));
  ExpectSameMesh(mesh, *back);
  EXPECT_TRUE(reports.All.empty());
}

TEST(Z3dReader, ReadsTheHandWrittenFixture) {
  std::unique_ptr<TX2Z3D_Mesh> mesh;
  ASSERT_TRUE(LoadZ3dFile(TestDataPath("triangle.z3d"), mesh));
  EXPECT_EQ(mesh->VertexCount(), 3);
  EXPECT_EQ(mesh->TriangleCount(), 1);
  ASSERT_EQ(mesh->Materials.size(), 1u);
  EXPECT_EQ(mesh->Materials[0].TextureFileName, "tri.bmp");
  EXPECT_EQ(mesh->Vertices[2].TexCoord.y, 1.0f);
}

// Name labels the case, and Error is the expected reason text, empty when Ok.
struct ReadCase {
  const char* Name;
  std::string Bytes;
  bool Ok;
  const char* Error;
};

TEST(Z3dReader, HeadersAndStrayBytes) {
  std::string vertexSection = std::string("\x17\x01\x00", 3) + std::string(32, '\0');
  std::string transform = "\x79" + std::string(64, '\0');
  // Version 0 is still read, and a byte between sections that is no known tag is passed over. A
  // cut anywhere is an end-of-file error, even inside the magic or inside a name whose length byte
  // says 5 while only 2 bytes follow.
  const ReadCase cases[] = {
      {"header only", Header(), true, ""},
      {"version 0", Header(0) + vertexSection, true, ""},
      {"version 2", Header(2), false, Z3dErrorTooNew},
      {"bad magic", std::string("\x85\x19\x01", 3), false, Z3dErrorBadMagic},
      {"stray byte between sections", Header() + vertexSection + "\xAA" + transform, true, ""},
      {"cut inside the vertices", Header() + vertexSection.substr(0, 20), false, Z3dErrorEndOfFile},
      {"cut inside the magic", std::string("\x84", 1), false, Z3dErrorEndOfFile},
      {"cut inside a name",
       Header() + std::string("\x26\x01\x00", 3) + std::string(44, '\0') +
           "\x05"
           "ab",
       false, Z3dErrorEndOfFile},
  };
  for (const ReadCase& c : cases) {
    TX2Z3D_Mesh mesh;
    const TStatus read = ReadZ3dBytes(c.Bytes, mesh);
    EXPECT_EQ(read.Ok(), c.Ok) << c.Name;
    EXPECT_EQ(read.Ok() ? "" : read.Report().Reason, c.Error) << c.Name;
  }
  // With only a header the mesh stays empty and its transform is the identity.
  TX2Z3D_Mesh empty;
  ASSERT_TRUE(ReadZ3dBytes(Header(), empty));
  EXPECT_EQ(empty.VertexCount(), 0);
  EXPECT_EQ(0, std::memcmp(&empty.Transform, &IdentityMatrix, 64));
}

TEST(Z3dReader, ASecondSectionReplacesTheFirst) {
  std::string one = std::string("\x17\x01\x00", 3) + std::string(32, '\0');
  std::string two = std::string("\x17\x02\x00", 3) + std::string(64, '\0');
  TX2Z3D_Mesh mesh;
  // A later section of the same kind replaces the earlier one rather than adding to it: a 2-vertex
  // section followed by a 1-vertex section leaves one vertex.
  ASSERT_TRUE(ReadZ3dBytes(Header() + two + one, mesh));
  EXPECT_EQ(mesh.VertexCount(), 1);
}

TEST(Z3dReader, ReturnsEveryFailureWithItsFileAndTellsNobody) {
  struct FileCase {
    std::string Path;
    std::string Text;
  };
  const FileCase cases[] = {
      {TestDataPath("broken/cut_in_vertices.z3d"),
       "Could not read the z3d file! Versuch hinter dem Dateiende zu lesen"},
      {TestDataPath("broken/cut_in_name.z3d"),
       "Could not read the z3d file! Versuch hinter dem Dateiende zu lesen"},
      {TestDataPath("broken/header_only_short.z3d"),
       "Could not read the z3d file! Versuch hinter dem Dateiende zu lesen"},
      {TestDataPath("broken/bad_magic.z3d"), "Could not read the z3d file! This is not a valid z3d file!"},
      {TestDataPath("broken/version2.z3d"),
       "Could not read the z3d file! The file is too new for this ZARV version!"},
      {TestDataPath("no_such_file.z3d"), "Could not read the z3d file! Datei nicht gefunden"},
  };
  // Each failure, a missing file included, comes back in the status with topic Z3dRead, severity
  // Error and the path. The reason starts with the same sentence and then gives the cause, and
  // RecordedReports stays empty.
  for (const FileCase& c : cases) {
    RecordedReports reports;
    std::unique_ptr<TX2Z3D_Mesh> mesh;
    const TStatus loaded = LoadZ3dFile(c.Path, mesh);
    ASSERT_FALSE(loaded) << c.Path;
    EXPECT_EQ(loaded.Report().Topic, ReportTopic::Z3dRead);
    EXPECT_EQ(loaded.Report().Severity, ReportSeverity::Error);
    EXPECT_EQ(loaded.Report().File, c.Path);
    EXPECT_EQ(loaded.Report().Reason, c.Text);
    EXPECT_TRUE(reports.All.empty()) << c.Path;
  }
}

TEST(Z3dReader, RefusesAMeshThatIsNotEmpty) {
  auto mesh = std::make_unique<TX2Z3D_Mesh>();
  TX2Z3D_Mesh* before = mesh.get();
  // The target must be empty. Here it already holds a mesh, so the load is refused and the
  // unique_ptr still owns the same object.
  const TStatus loaded = LoadZ3dFile(TestDataPath("triangle.z3d"), mesh);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(mesh.get(), before);
  EXPECT_EQ(loaded.Report().Reason, "Could not read the z3d file! The mesh is not empty!");
}

TEST(Z3dWriter, RefusesWhatTheFormatCannotHold) {
  struct LimitCase {
    const char* Name;
    void (*Break)(TX2Z3D_Mesh&);
  };
  // Counts, corner numbers and material numbers are stored in 16 bits, so 65536 or a negative
  // value is refused. Names have a one-byte length, so 256 characters are too many. A bone's index
  // and weight lists must be equally long.
  const LimitCase cases[] = {
      {"65536 vertices", [](TX2Z3D_Mesh& m) { m.Vertices.resize(65536); }},
      {"65536 triangles", [](TX2Z3D_Mesh& m) { m.Triangles.resize(65536); }},
      {"65536 materials", [](TX2Z3D_Mesh& m) { m.Materials.resize(65536); }},
      {"65536 bones", [](TX2Z3D_Mesh& m) { m.Bones.resize(65536); }},
      {"65536 entries",
       [](TX2Z3D_Mesh& m) {
         // One bone with 65536 entries breaks the entry count, not the bone count.
         m.Bones = {TX2Z3D_Weights{"b", std::vector<uint16_t>(65536), std::vector<float>(65536)}};
       }},
      {"corner 65536", [](TX2Z3D_Mesh& m) { m.Triangles = {MakeTriangle(0, 65536, 1)}; }},
      {"negative corner", [](TX2Z3D_Mesh& m) { m.Triangles = {MakeTriangle(0, -1, 1)}; }},
      {"material 65536", [](TX2Z3D_Mesh& m) { m.Triangles = {MakeTriangle(0, 1, 2, 65536)}; }},
      {"long texture name",
       [](TX2Z3D_Mesh& m) {
         m.Materials = {TX2Z3D_Material{}};
         m.Materials[0].TextureFileName.assign(256, 'x');
       }},
      {"long bone name",
       [](TX2Z3D_Mesh& m) {
         m.Bones = {TX2Z3D_Weights{std::string(256, 'b'), {}, {}}};
       }},
      {"lists of different length",
       [](TX2Z3D_Mesh& m) {
         m.Bones = {TX2Z3D_Weights{"b", {1, 2}, {0.5f}}};
       }},
  };
  TempFolder folder;
  for (const LimitCase& c : cases) {
    TX2Z3D_Mesh mesh;
    c.Break(mesh);
    const TResult<std::string> refused = WriteZ3dBytes(mesh, false);
    ASSERT_FALSE(refused) << c.Name;
    EXPECT_FALSE(refused.Report().Reason.empty()) << c.Name;

    // SaveZ3dFile refuses the same mesh and leaves no file at the path. Its reason starts with the
    // save sentence.
    const TStatus saved = SaveZ3dFile(mesh, folder.Path("limit.z3d"), ConvertOptions{});
    ASSERT_FALSE(saved) << c.Name;
    EXPECT_FALSE(FileExists(folder.Path("limit.z3d"))) << c.Name;
    EXPECT_EQ(saved.Report().Topic, ReportTopic::Z3dWrite);
    EXPECT_EQ(saved.Report().File, folder.Path("limit.z3d"));
    EXPECT_EQ(saved.Report().Reason.rfind("Couldn't create the z3d files! ", 0), 0u) << saved.Report().Reason;
  }
  // The largest mesh the format holds is written.
  TX2Z3D_Mesh largest;
  // 65535 passes as the vertex count, as a corner and as a material number, since the limit
  // checked is the 16-bit range.
  largest.Vertices.resize(65535);
  largest.Triangles = {MakeTriangle(0, 65535, 1, 65535)};
  EXPECT_TRUE(WriteZ3dBytes(largest, false));
}

// A path inside a folder that does not exist cannot be created. The reason is then the save
// sentence alone, with no cause after it.
TEST(Z3dWriter, ReportsAFileThatCannotBeCreated) {
  TempFolder folder;
  const TStatus saved = SaveZ3dFile(TX2Z3D_Mesh(), folder.Path("missing_folder/x.z3d"), ConvertOptions{});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.Report().Topic, ReportTopic::Z3dWrite);
  EXPECT_EQ(saved.Report().Reason, "Couldn't create the z3d files!");
}

}  // namespace

}  // namespace zarv::engine
