/*
 * Checks the conversion of parsed X files into z3d meshes in two stages. PrepareZ3dOutputs builds
 * the output meshes and their paths in memory, and ConvertXToZ3d also writes them beside the X
 * file. Inputs are either fixture files loaded by LoadXFile or X text built here, mostly around
 * the one-face Triangle mesh, to which Parse adds the text-format header. Most cases start from
 * NoSwitches and turn on one option at a time, so welding, material dropping, specular removal and
 * the axis exchange are each seen alone. Refusals and problems are read from TConvertReport, and
 * RecordedReports catches what is reported outside it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/foundation/namespaces.h"
#include "engine/foundation/testing/recorded_reports.h"
#include "engine/meshformats/tests/test_helpers.h"
#include "engine/meshformats/x_to_z3d.h"
#include "engine/meshformats/z3d_file.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Every Parse input starts with this text-format header, so the bodies below hold only templates.
const std::string TextHeader = "xof 0302txt 0032\r\n";

// The root is returned whatever ParseXText made of the body, so a malformed body only shows up in
// the later expectations on the conversion.
std::unique_ptr<TXFileData> Parse(const std::string& body) {
  auto root = std::make_unique<TXFileData>();
  ParseXText(TextHeader + body, *root);
  return root;
}

// A failed load is recorded by EXPECT_TRUE but does not stop the test, and the root is returned as
// LoadXFile left it.
std::unique_ptr<TXFileData> Load(const std::string& name) {
  std::unique_ptr<TXFileData> root;
  EXPECT_TRUE(LoadXFile(TestDataPath(name), root));
  return root;
}

// Turns off the four switches whose defaults change the output, so a test sees the plain
// conversion and enables only the switch it checks. All other options keep their defaults.
ConvertOptions NoSwitches() {
  ConvertOptions options;
  options.OptimizeMaterials = false;
  options.OptimizeVertices = false;
  options.RemoveSpecular = false;
  options.XFileZUp = false;
  return options;
}

// The single output of a conversion, prepared without writing.
std::unique_ptr<TX2Z3D_Mesh> ConvertOne(const TXFileData& root, const ConvertOptions& options,
                                        const std::string& path = "model.x") {
  // Uses expectations rather than assertions, because a gtest assertion cannot return from a
  // function that yields a value. With no output the caller gets nullptr.
  std::vector<TZ3dOutput> outputs;
  TConvertReport report;
  EXPECT_TRUE(PrepareZ3dOutputs(&root, path, options, outputs, report)) << report.Error;
  EXPECT_EQ(outputs.size(), 1u);
  return outputs.empty() ? nullptr : std::move(outputs[0].Mesh);
}

// Three corners (0,0,0), (1,0,0), (0,1,0) and one face 0,1,2. The extra text goes before the
// closing brace, so any template in it becomes a child of this mesh.
std::string Triangle(const char* extra = "") {
  return std::string("Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 1;\r\n 3;0,1,2;;\r\n") + extra +
         "}\r\n";
}

TEST(ConvertXToZ3d, TheCubeHas24CornersThatWeldTo8OnlyWhenNormalsAgree) {
  auto root = Load("cube.x");
  ConvertOptions options = NoSwitches();
  auto plain = ConvertOne(*root, options);
  EXPECT_EQ(plain->VertexCount(), 24);
  EXPECT_EQ(plain->TriangleCount(), 12);
  EXPECT_EQ(plain->Name, "Cube");

  options.OptimizeVertices = true;
  EXPECT_EQ(ConvertOne(*root, options)->VertexCount(), 24);

  // Without texture coordinates and with all normals up, the corners of a cube weld to 8.
  auto noCoords = Parse(
      "Mesh {\r\n 8;\r\n -1;-1;-1;,\r\n 1;-1;-1;,\r\n 1;1;-1;,\r\n -1;1;-1;,\r\n -1;-1;1;,\r\n 1;-1;1;,\r\n "
      "1;1;1;,\r\n -1;1;1;;\r\n"
      " 6;\r\n 4;0,3,2,1;,\r\n 4;4,5,6,7;,\r\n 4;0,1,5,4;,\r\n 4;2,3,7,6;,\r\n 4;1,2,6,5;,\r\n "
      "4;0,4,7,3;;\r\n"
      " MeshNormals {\r\n 6;\r\n 0;0;-1;,\r\n 0;0;1;,\r\n 0;-1;0;,\r\n 0;1;0;,\r\n 1;0;0;,\r\n -1;0;0;;\r\n"
      " 6;\r\n 4;0,0,0,0;,\r\n 4;1,1,1,1;,\r\n 4;2,2,2,2;,\r\n 4;3,3,3,3;,\r\n 4;4,4,4,4;,\r\n "
      "4;5,5,5,5;;\r\n }\r\n}\r\n");
  // Each of the 8 positions is a corner of three quads with three different face normals, so even
  // with welding on there are 6 x 4 = 24 corners.
  EXPECT_EQ(ConvertOne(*noCoords, options)->VertexCount(), 24);
  // With every normal replaced by (0, 0, 1), the three copies of each position become equal and
  // weld to 8. The 6 quads fan into 12 triangles either way.
  options.AllNormalsUp = true;
  auto welded = ConvertOne(*noCoords, options);
  EXPECT_EQ(welded->VertexCount(), 8);
  EXPECT_EQ(welded->TriangleCount(), 12);
  EXPECT_EQ(welded->Vertices[0].Normal.z, 1.0f);
}

// Vertex 1 ends up at (11, 5), its local (1, 0) moved by the (10, 5) the enclosing frames add. The
// same (10, 5) also appears in the mesh's transform.
TEST(ConvertXToZ3d, BakesNestedFramesIntoPositions) {
  auto root = Load("nested_frames.x");
  ConvertOptions options = NoSwitches();
  auto mesh = ConvertOne(*root, options);
  EXPECT_EQ(mesh->Name, "Inner");
  EXPECT_EQ(mesh->Vertices[1].Position.x, 11.0f);
  EXPECT_EQ(mesh->Vertices[1].Position.y, 5.0f);
  EXPECT_EQ(mesh->Transform.m41, 10.0f);
  EXPECT_EQ(mesh->Transform.m42, 5.0f);

  // With this switch the positions stay in the mesh's local space, (1, 0) here, and the transform
  // becomes the identity.
  options.SubmeshLocalPosAsGlobal = true;
  auto local = ConvertOne(*root, options);
  EXPECT_EQ(local->Vertices[1].Position.x, 1.0f);
  EXPECT_EQ(local->Vertices[1].Position.y, 0.0f);
  EXPECT_EQ(0, std::memcmp(&local->Transform, &IdentityMatrix, 64));
}

TEST(ConvertXToZ3d, RotatesAndNormalisesNormalsButNeverMovesThem) {
  // Outer turns 90 degrees about z (x -> y) and moves far away; normals only turn.
  auto root = Parse(
      "Frame R {\r\n FrameTransformMatrix {\r\n "
      "0.0,2.0,0.0,0.0,-2.0,0.0,0.0,0.0,0.0,0.0,2.0,0.0,100.0,0.0,0.0,1.0;;\r\n }\r\n" +
      Triangle(" MeshNormals {\r\n 1;\r\n 1;0;0;;\r\n 1;\r\n 3;0,0,0;;\r\n }\r\n") + "}\r\n");
  // The first row maps x to (0, 2, 0), so the normal (1, 0, 0) turns to (0, 2, 0) and is scaled
  // back to unit length as (0, 1, 0). The 100 in the last row never reaches it. The result is the
  // same whether positions are baked or kept local.
  for (bool local : {false, true}) {
    ConvertOptions options = NoSwitches();
    options.SubmeshLocalPosAsGlobal = local;
    auto mesh = ConvertOne(*root, options);
    EXPECT_NEAR(mesh->Vertices[0].Normal.x, 0.0f, 1e-6);
    EXPECT_NEAR(mesh->Vertices[0].Normal.y, 1.0f, 1e-6);
    EXPECT_EQ(mesh->Vertices[0].Spare[1], 0);
  }
}

TEST(ConvertXToZ3d, RemovesOnlyPureWhiteSpecular) {
  // One triangle with a single material: white diffuse, power 5, the given specular and emissive
  // (0.5, 0, 0).
  auto material = [](const char* specular) {
    return Parse(Triangle(
        (std::string(" MeshMaterialList {\r\n 1;\r\n 1;\r\n 0;;\r\n Material {\r\n 1;1;1;1;;\r\n 5;\r\n ") +
         specular + ";;\r\n 0.5;0;0;;\r\n }\r\n }\r\n")
            .c_str()));
  };
  struct Case {
    const char* Specular;
    bool Remove;
    ColorValue4f Expected;
  };
  // Only exactly (1, 1, 1) is zeroed when RemoveSpecular is set. A blue of 0.99 keeps its
  // specular, and with the switch off white stays. Specular alpha is 0 in every case, and emissive
  // and power pass through unchanged.
  const Case cases[] = {
      {"1;1;1", true, {0, 0, 0, 0}}, {"1;1;0.99", true, {1, 1, 0.99f, 0}}, {"1;1;1", false, {1, 1, 1, 0}}};
  for (const Case& c : cases) {
    ConvertOptions options = NoSwitches();
    options.RemoveSpecular = c.Remove;
    auto mesh = ConvertOne(*material(c.Specular), options);
    ASSERT_EQ(mesh->Materials.size(), 1u);
    const ColorValue4f& s = mesh->Materials[0].Specular;
    EXPECT_EQ(s.r, c.Expected.r);
    EXPECT_EQ(s.g, c.Expected.g);
    EXPECT_EQ(s.b, c.Expected.b);
    EXPECT_EQ(s.a, 0.0f);
    EXPECT_EQ(mesh->Materials[0].Emissive.r, 0.5f);
    EXPECT_EQ(mesh->Materials[0].Power, 5.0f);
  }
}

// Without MeshMaterialList the mesh gets one opaque white material with power 0 and no texture.
// Without MeshNormals each corner gets the normal (0, 0, 1).
TEST(ConvertXToZ3d, WithoutAMaterialListThereIsOneWhiteMaterial) {
  auto mesh = ConvertOne(*Parse(Triangle()), NoSwitches());
  ASSERT_EQ(mesh->Materials.size(), 1u);
  EXPECT_EQ(mesh->Materials[0].Diffuse.r, 1.0f);
  EXPECT_EQ(mesh->Materials[0].Diffuse.a, 1.0f);
  EXPECT_EQ(mesh->Materials[0].Power, 0.0f);
  EXPECT_EQ(mesh->Materials[0].TextureFileName, "");
  EXPECT_EQ(mesh->Vertices[0].Normal.z, 1.0f);
}

TEST(ConvertXToZ3d, FansFacesAndKeepsTheCornersOfShortFaces) {
  // The five-corner face is fanned from its first corner into (0,1,2), (0,2,3), (0,3,4). The
  // two-corner face makes no triangle, yet its corners are still output, giving 5 + 2 = 7
  // vertices.
  auto root = Parse(
      "Mesh {\r\n 5;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 1;1;0;,\r\n 0.5;2;0;,\r\n 0;1;0;;\r\n 2;\r\n "
      "5;0,1,2,3,4;,\r\n 2;0,1;;\r\n}\r\n");
  auto mesh = ConvertOne(*root, NoSwitches());
  EXPECT_EQ(mesh->VertexCount(), 7);
  ASSERT_EQ(mesh->TriangleCount(), 3);
  const int expected[3][3] = {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}};
  for (int t = 0; t < 3; ++t)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(mesh->Triangles[t].Indices[k], expected[t][k]);
}

TEST(ConvertXToZ3d, MergesMeshesInNameOrder) {
  auto root = Load("two_frames.x");
  ConvertOptions options = NoSwitches();
  auto merged = ConvertOne(*root, options);
  // Mesh a's 4 corners come first, so mesh b's corners start at 4. Its first triangle, number 2
  // overall, points at corner 4 and at material 1, after a's one material. The merged mesh carries
  // the identity transform.
  ASSERT_EQ(merged->VertexCount(), 8);
  EXPECT_EQ(merged->Vertices[0].Position.x, 0.0f);  // mesh a first
  EXPECT_EQ(merged->Vertices[4].Position.x, 5.0f);  // then mesh b, moved by its frame
  ASSERT_EQ(merged->Materials.size(), 2u);
  EXPECT_EQ(merged->Materials[0].TextureFileName, "a.bmp");
  EXPECT_EQ(merged->Triangles[2].MaterialIndex, 1);
  EXPECT_EQ(merged->Triangles[2].Indices[0], 4);
  EXPECT_EQ(0, std::memcmp(&merged->Transform, &IdentityMatrix, 64));
}

// Such a list gives the mesh no materials, so its triangles would point at none.
TEST(ConvertXToZ3d, MaterialsOnlyReferencedByNameAreRefusedAsTheFacesNameNoMaterial) {
  auto root = Parse("Material Shared {\r\n 1;1;1;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n}\r\n" +
                    Triangle(" MeshMaterialList {\r\n 2;\r\n 1;\r\n 1;;\r\n {Shared}\r\n }\r\n"));
  // Dropping unused materials changes neither the refusal nor its text: face 0 still names
  // material 1 of 0.
  for (bool optimize : {true, false}) {
    ConvertOptions options = NoSwitches();
    options.OptimizeMaterials = optimize;
    std::vector<TZ3dOutput> outputs;
    TConvertReport report;
    EXPECT_FALSE(PrepareZ3dOutputs(root.get(), "x.x", options, outputs, report));
    EXPECT_EQ(report.Error,
              "Face 0 of a mesh without a named frame names the material 1, but the mesh has 0 materials.");
  }
}

TEST(ConvertXToZ3d, DropsUnusedMaterials) {
  // Three materials (red, green, blue), and the one face uses the third.
  auto root =
      Parse(Triangle(" MeshMaterialList {\r\n 3;\r\n 1;\r\n 2;;\r\n"
                     " Material {\r\n 1;0;0;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n }\r\n"
                     " Material {\r\n 0;1;0;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n }\r\n"
                     " Material {\r\n 0;0;1;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n }\r\n }\r\n"));
  ConvertOptions options = NoSwitches();
  EXPECT_EQ(ConvertOne(*root, options)->Materials.size(), 3u);
  // Dropping unused materials keeps only blue and renumbers the face's material from 2 to 0.
  options.OptimizeMaterials = true;
  auto mesh = ConvertOne(*root, options);
  ASSERT_EQ(mesh->Materials.size(), 1u);
  EXPECT_EQ(mesh->Materials[0].Diffuse.b, 1.0f);
  EXPECT_EQ(mesh->Triangles[0].MaterialIndex, 0);
}

TEST(ConvertXToZ3d, SkinWeightsStayOnlyOnMeshesWrittenAlone) {
  // One bone, Arm, weighting corners 0 and 2 by 0.5 and 1.0, with an identity matrix.
  const std::string skinned = Triangle(
      " SkinWeights {\r\n \"Arm\";\r\n 2;\r\n 0,\r\n 2;\r\n 0.5,\r\n 1.0;\r\n"
      " 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\r\n }\r\n");
  ConvertOptions options = NoSwitches();
  auto single = ConvertOne(*Parse(skinned), options);
  ASSERT_EQ(single->Bones.size(), 1u);
  EXPECT_EQ(single->Bones[0].BoneName, "Arm");
  EXPECT_EQ(single->Bones[0].VertexIndices, (std::vector<uint16_t>{0, 2}));

  // Merged with a second mesh, the mesh keeps no bone list at all.
  auto two = Parse(skinned + Triangle());
  EXPECT_TRUE(ConvertOne(*two, options)->Bones.empty());

  // Written separately, the first output is the skinned mesh and it keeps its bone.
  options.SeparateFiles = true;
  std::vector<TZ3dOutput> outputs;
  TConvertReport report;
  ASSERT_TRUE(PrepareZ3dOutputs(two.get(), "m.x", options, outputs, report));
  ASSERT_EQ(outputs.size(), 2u);
  EXPECT_EQ(outputs[0].Mesh->Bones.size(), 1u);
}

TEST(ConvertXToZ3d, NamesTheOutputFiles) {
  struct Case {
    const char* Body;
    const char* Path;
    bool Separate;
    std::vector<std::string> Files;
  };
  const std::string door = "Frame Door {\r\n" + Triangle() + "}\r\n";
  const std::string body = "Frame Body {\r\n" + Triangle() + "}\r\n";
  const std::string unnamed = Triangle();
  const std::string nasty = "Frame ..\\..\\evil/x:y {\r\n" + Triangle() + "}\r\n";
  // Only the part after the last slash or backslash loses its extension. dir.v2\bus has none, so
  // .z3d is appended, and bus.mesh.x loses only .x. Separate files add an underscore and the frame
  // name, which is empty outside a named frame. In a frame name, backslash, slash and colon each
  // become an underscore while dots stay, so ..\..\evil/x:y gives .._.._evil_x_y.
  const Case cases[] = {
      {"", "bus.x", false, {"bus.z3d"}},
      {"", "dir.v2\\bus", false, {"dir.v2\\bus.z3d"}},
      {"", "a/b.c/bus.mesh.x", false, {"a/b.c/bus.mesh.z3d"}},
      {"SEPARATE", "C:\\models\\bus.x", true, {"C:\\models\\bus_Door.z3d", "C:\\models\\bus_Body.z3d"}},
      {"UNNAMED", "bus.x", true, {"bus_.z3d"}},
      {"NASTY", "bus.x", true, {"bus_.._.._evil_x_y.z3d"}},
  };
  for (const Case& c : cases) {
    std::string text = door + body;
    // By default the text is the Door frame and then the Body frame, each holding one triangle.
    if (std::string(c.Body) == "UNNAMED") text = unnamed;
    if (std::string(c.Body) == "NASTY") text = nasty;
    auto root = Parse(text);
    ConvertOptions options = NoSwitches();
    options.SeparateFiles = c.Separate;
    std::vector<TZ3dOutput> outputs;
    TConvertReport report;
    ASSERT_TRUE(PrepareZ3dOutputs(root.get(), c.Path, options, outputs, report));
    std::vector<std::string> files;
    for (const TZ3dOutput& output : outputs) files.push_back(output.Path);
    EXPECT_EQ(files, c.Files) << c.Path;
  }
}

TEST(ConvertXToZ3d, WritesTheFilesBesideTheXFile) {
  TempFolder folder;
  RecordedReports reports;
  // Door appears twice, and the second Door frame holds two meshes, both of which would also go to
  // bus_Door.z3d.
  auto root = Parse("Frame Door {\r\n" + Triangle() + "}\r\nFrame Body {\r\n" + Triangle() + "}\r\n" +
                    "Frame Door {\r\n" + Triangle() + Triangle() + "}\r\n");
  ConvertOptions options;
  options.SeparateFiles = true;
  TConvertReport report;
  ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("bus.x"), options, &report));
  EXPECT_TRUE(FileExists(folder.Path("bus_Door.z3d")));
  EXPECT_TRUE(FileExists(folder.Path("bus_Body.z3d")));
  // A later mesh of the same name is not written over the first one's file.
  std::unique_ptr<TX2Z3D_Mesh> door;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("bus_Door.z3d"), door));
  EXPECT_EQ(door->TriangleCount(), 1);
  // Two files are written, and the two later Door meshes are counted as failed.
  EXPECT_EQ(report.WrittenFiles.size(), 2u);
  EXPECT_EQ(report.FailedFiles.size(), 2u);

  options.SeparateFiles = false;
  ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("bus.x"), options));
  std::unique_ptr<TX2Z3D_Mesh> merged;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("bus.z3d"), merged));
  EXPECT_EQ(merged->TriangleCount(), 4);
  EXPECT_EQ(merged->VertexCount(), 3);  // default switches weld the equal corners
  // The name clashes of the first conversion went into its report only, and nothing reached the
  // recorded reports.
  EXPECT_TRUE(reports.All.empty());
}

TEST(ConvertXToZ3d, ExchangesTheAxesInTheWrittenFile) {
  TempFolder folder;
  auto root = Parse(Triangle());
  ConvertOptions options;  // the defaults: z up
  ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("t.x"), options));
  std::unique_ptr<TX2Z3D_Mesh> mesh;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("t.z3d"), mesh));
  // The default XFileZUp exchanges y and z, so corner 2 at (0, 1, 0) is stored as (0, 0, 1) and
  // the default normal (0, 0, 1) as (0, 1, 0). Triangle 0,1,2 is stored as 0,2,1, keeping its
  // winding in the mirrored axes.
  EXPECT_EQ(mesh->Vertices[2].Position.y, 0.0f);
  EXPECT_EQ(mesh->Vertices[2].Position.z, 1.0f);
  EXPECT_EQ(mesh->Vertices[0].Normal.y, 1.0f);  // (0, 0, 1) in the X file
  EXPECT_EQ(mesh->Triangles[0].Indices[1], 2);
}

// Every separate file whose name comes out the same as an earlier one's (spelt the same, a
// name that becomes the same once made fit for a file, or differing only in letter case)
// keeps the first mesh and names the clash.
TEST(ConvertXToZ3d, SeparateFilesOfTheSameNameKeepTheFirstMeshAndNameTheClash) {
  struct Case {
    const char* Frames[2];
    const char* Written;
    const char* Problem;
  };
  // The first mesh written under a file name wins. The problem text names the mesh left out, or
  // says it has no named frame, and for a clash of letter case only it gives both spellings of the
  // path.
  const Case cases[] = {
      {{"b", "b"},
       "bus_b.z3d",
       "The mesh \"b\" was not written: its file \"FOLDER/bus_b.z3d\" is already the file of the mesh "
       "\"b\"."},
      {{"", ""},
       "bus_.z3d",
       "A mesh without a named frame was not written: its file \"FOLDER/bus_.z3d\" is already the file of a "
       "mesh without a named frame."},
      {{"a_x", "a\\x"},
       "bus_a_x.z3d",
       "The mesh \"a\\x\" was not written: its file \"FOLDER/bus_a_x.z3d\" is already the file of the mesh "
       "\"a_x\"."},
      {{"B", "b"},
       "bus_B.z3d",
       "The mesh \"b\" was not written: its file \"FOLDER/bus_b.z3d\" differs only in letter case from "
       "\"FOLDER/bus_B.z3d\" (the mesh \"B\")."},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    RecordedReports reports;
    // The first mesh has one triangle, the second two.
    const std::string meshes[2] = {
        Triangle(),
        "Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 2;\r\n 3;0,1,2;,\r\n 3;0,2,1;;\r\n}\r\n"};
    std::string text;
    for (int k = 0; k < 2; ++k) {
      const std::string frame = c.Frames[k];
      // An empty frame name puts the mesh at top level, outside any frame.
      text += frame.empty() ? meshes[k] : "Frame " + frame + " {\r\n" + meshes[k] + "}\r\n";
    }
    auto root = Parse(text);
    ConvertOptions options = NoSwitches();
    options.SeparateFiles = true;
    TConvertReport report;
    ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("bus.x"), options, &report));
    EXPECT_EQ(report.WrittenFiles, (std::vector<std::string>{folder.Path(c.Written)})) << c.Written;
    EXPECT_EQ(report.FailedFiles.size(), 1u);
    std::string problem = c.Problem;
    // The real problem text holds the full path of the temporary folder, so each FOLDER/ in the
    // expected text is replaced by that path.
    for (size_t at = problem.find("FOLDER/"); at != std::string::npos; at = problem.find("FOLDER/"))
      problem.replace(at, 7, folder.Path(""));
    EXPECT_EQ(report.Problems, (std::vector<std::string>{problem}));
    std::unique_ptr<TX2Z3D_Mesh> written;
    ASSERT_TRUE(LoadZ3dFile(folder.Path(c.Written), written));
    EXPECT_EQ(written->TriangleCount(), 1) << c.Written;
  }
}

TEST(ConvertXToZ3d, FailsWithoutObjectsAndWritesAnEmptyFileWithoutMeshes) {
  TempFolder folder;
  // A null root and a root parsed from no templates both fail, and neither leaves a .z3d behind.
  EXPECT_FALSE(ConvertXToZ3d(nullptr, folder.Path("a.x"), ConvertOptions{}));
  auto empty = Parse("");
  EXPECT_FALSE(ConvertXToZ3d(empty.get(), folder.Path("a.x"), ConvertOptions{}));
  EXPECT_FALSE(FileExists(folder.Path("a.z3d")));

  // Written as the format says, and said: the empty file may have replaced a good one.
  auto frameOnly = Parse("Frame Lonely {\r\n}\r\n");
  TConvertReport report;
  ASSERT_TRUE(ConvertXToZ3d(frameOnly.get(), folder.Path("a.x"), ConvertOptions{}, &report));
  std::unique_ptr<TX2Z3D_Mesh> mesh;
  ASSERT_TRUE(LoadZ3dFile(folder.Path("a.z3d"), mesh));
  EXPECT_EQ(mesh->VertexCount(), 0);
  EXPECT_TRUE(report.HeldNoMesh);
  EXPECT_EQ(report.Problems, (std::vector<std::string>{"\"" + folder.Path("a.x") +
                                                       "\" holds no mesh: the .z3d written is empty."}));

  // In separate mode there is no mesh to name a file after, so nothing is written and the problem
  // says so instead.
  ConvertOptions separate;
  separate.SeparateFiles = true;
  TConvertReport separateReport;
  ASSERT_TRUE(ConvertXToZ3d(frameOnly.get(), folder.Path("b.x"), separate, &separateReport));
  EXPECT_TRUE(separateReport.WrittenFiles.empty());
  EXPECT_EQ(separateReport.Problems,
            (std::vector<std::string>{"\"" + folder.Path("b.x") + "\" holds no mesh: no .z3d was written."}));

  auto withMesh = Parse(Triangle());
  TConvertReport meshReport;
  // A file that holds a mesh leaves HeldNoMesh clear and adds no problem.
  ASSERT_TRUE(ConvertXToZ3d(withMesh.get(), folder.Path("c.x"), ConvertOptions{}, &meshReport));
  EXPECT_FALSE(meshReport.HeldNoMesh);
  EXPECT_TRUE(meshReport.Problems.empty());
}

TEST(ConvertXToZ3d, RefusesAMergeOverTheLimitsAndWritesNothing) {
  // Two meshes of 33000 corners each: 66000 before welding.
  std::string faces;
  // Every face but the last ends with a comma, and the last with the double semicolon that closes
  // the list. 11000 faces of 3 corners make 33000 corners.
  for (int k = 0; k < 11000; ++k) faces += k + 1 < 11000 ? "3;0,1,2;,\r\n" : "3;0,1,2;;\r\n";
  std::string mesh = "Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 11000;\r\n" + faces + "}\r\n";
  auto root = Parse(mesh + mesh);
  TempFolder folder;
  TConvertReport report;
  // The merge is refused on its corner count before welding, even though the default switches
  // weld. No file is made, and the error names the 66000.
  EXPECT_FALSE(ConvertXToZ3d(root.get(), folder.Path("big.x"), ConvertOptions{}, &report));
  EXPECT_NE(report.Error.find("66000 vertices"), std::string::npos) << report.Error;
  EXPECT_FALSE(FileExists(folder.Path("big.z3d")));

  // One such mesh is within the limits.
  auto one = Parse(mesh);
  // 33000 is below 65536, so one such mesh passes the same check.
  EXPECT_TRUE(ConvertXToZ3d(one.get(), folder.Path("one.x"), ConvertOptions{}));
}

TEST(ConvertXToZ3d, ASingleMeshOverTheLimitIsWeldedBeforeTheWriterDecides) {
  std::string faces;
  // 23000 faces give 69000 corners, more than a file can hold, but they are all copies of the same
  // three corners.
  for (int k = 0; k < 23000; ++k) faces += k + 1 < 23000 ? "3;0,1,2;,\r\n" : "3;0,1,2;;\r\n";
  auto root = Parse("Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 23000;\r\n" + faces + "}\r\n");
  TempFolder folder;
  RecordedReports reports;
  ConvertOptions options;
  // A single mesh is not checked before welding. With default welding it shrinks to its three
  // distinct corners and is written, and nothing is reported.
  ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("welded.x"), options));
  EXPECT_TRUE(FileExists(folder.Path("welded.z3d")));
  EXPECT_TRUE(reports.All.empty());

  // Unwelded, 69000 corners do not fit: the writer refuses and reports it.
  options.OptimizeVertices = false;
  TConvertReport report;
  // ConvertXToZ3d still returns true. The writer's refusal becomes a Z3dWrite report and a failed
  // file, not a conversion error.
  ASSERT_TRUE(ConvertXToZ3d(root.get(), folder.Path("raw.x"), options, &report));
  EXPECT_FALSE(FileExists(folder.Path("raw.z3d")));
  ASSERT_EQ(reports.All.size(), 1u);
  EXPECT_EQ(reports.All[0].Topic, ReportTopic::Z3dWrite);
  EXPECT_EQ(report.FailedFiles.size(), 1u);
}

TEST(ConvertXToZ3d, GuardsEveryIndexOfTheFile) {
  struct Case {
    const char* File;
    bool Ok;
    const char* ErrorPart;
  };
  // short_lists.x converts. Its empty ErrorPart is found at position 0 of any error text, so the
  // second check passes.
  const Case cases[] = {
      {"broken/bad_vertex_index.x", false, "names the vertex 7"},
      {"broken/negative_material.x", false, "material number -1"},
      {"broken/bad_material_index.x", false,
       "Face 1 of a mesh without a named frame names the material 4, but the mesh has 1 materials."},
      {"broken/bad_normal_index.x", false,
       "Face 0 of a mesh without a named frame names the normal 5, but the mesh has 1 normals."},
      {"broken/short_lists.x", true, ""},
  };
  for (const Case& c : cases) {
    auto root = Load(c.File);
    // Whatever the switches: dropping unused materials must not hide a missing one.
    for (bool optimize : {false, true}) {
      ConvertOptions options = NoSwitches();
      options.OptimizeMaterials = optimize;
      options.OptimizeVertices = optimize;
      options.AllNormalsUp = optimize;
      std::vector<TZ3dOutput> outputs;
      TConvertReport report;
      EXPECT_EQ(PrepareZ3dOutputs(root.get(), "x.x", options, outputs, report), c.Ok) << c.File;
      EXPECT_NE(report.Error.find(c.ErrorPart), std::string::npos) << report.Error;
    }
  }
  // Nothing is written for a refused file.
  TempFolder folder;
  auto refused = Load("broken/bad_material_index.x");
  TConvertReport refusedReport;
  EXPECT_FALSE(ConvertXToZ3d(refused.get(), folder.Path("m.x"), ConvertOptions{}, &refusedReport));
  EXPECT_FALSE(FileExists(folder.Path("m.z3d")));
  // Short lists: normals and coordinates fall back to defaults.
  auto root = Load("broken/short_lists.x");
  auto mesh = ConvertOne(*root, NoSwitches());
  ASSERT_EQ(mesh->VertexCount(), 6);
  EXPECT_EQ(mesh->Vertices[3].Normal.z, 1.0f);    // face 1 has no normal indices
  EXPECT_EQ(mesh->Vertices[2].TexCoord.x, 0.0f);  // vertex 2 has no coordinates
  EXPECT_EQ(mesh->Vertices[1].TexCoord.x, 1.0f);
  EXPECT_EQ(mesh->Triangles[1].MaterialIndex, 0);  // no entry for face 1
  std::vector<TZ3dOutput> outputs;
  TConvertReport report;
  // Short lists produce warnings rather than an error, and this file yields three.
  PrepareZ3dOutputs(root.get(), "x.x", NoSwitches(), outputs, report);
  EXPECT_EQ(report.Warnings.size(), 3u);
}

}  // namespace

}  // namespace zarv::engine
