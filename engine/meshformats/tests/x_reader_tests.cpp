/*
 * Tests the text reader for .x files at every layer: the ReadUntil scanner, number parsing, the
 * header, block structure, block bodies, failure handling and the DescribeTree report. Most tests
 * prepend a text header to a literal body and parse it with Parse. They then check the flat
 * AllObjects list in file order, shown as one letter per object by Kinds, and the Parent and
 * Children links. Others load fixture files through LoadXFile, some of them deliberately broken. A
 * broken input never throws out of the reader; it ends the reading, sets StopReason and keeps what
 * was built so far.
 */
#include <gtest/gtest.h>

#include "engine/foundation/numbers.h"
#include "engine/meshformats/tests/test_helpers.h"
#include "engine/meshformats/x_file.h"
#include "engine/meshformats/x_text_reader.h"

namespace zarv::engine {

namespace {

// Per the header test, 03 and 02 are the major and minor versions, txt marks text, and 0032
// (rather than 0064) leaves Float64 false. The line ends in CR LF, which matters because comments
// end only at a carriage return.
const std::string TextHeader = "xof 0302txt 0032\r\n";

// The result of ParseXText is not checked; failures show up through StopReason and the tree.
std::unique_ptr<TXFileData> Parse(const std::string& body, const std::string& header = TextHeader) {
  auto root = std::make_unique<TXFileData>();
  ParseXText(header + body, *root);
  return root;
}

// The classes of the root's objects in file order, one letter each.
std::string Kinds(const TXFileData& root) {
  std::string text;
  for (const auto& object : root.AllObjects) {
    // Classes without a letter here become '?', so an unexpected object shows in the string
    // instead of vanishing.
    switch (object->Kind) {
      case TXDataKind::Frame:
        text += 'F';
        break;
      case TXDataKind::FrameTransformMatrix:
        text += 'X';
        break;
      case TXDataKind::Mesh:
        text += 'M';
        break;
      case TXDataKind::MeshNormals:
        text += 'N';
        break;
      case TXDataKind::MeshTextureCoords:
        text += 'T';
        break;
      case TXDataKind::MeshMaterialList:
        text += 'L';
        break;
      case TXDataKind::Material:
        text += 'm';
        break;
      case TXDataKind::TextureFilename:
        text += 't';
        break;
      case TXDataKind::SkinWeights:
        text += 'S';
        break;
      case TXDataKind::Template:
        text += 'P';
        break;
      default:
        text += '?';
        break;
    }
  }
  return text;
}

// Copies a face span into a vector so EXPECT_EQ can compare and print it.
std::vector<int32_t> Indices(std::span<const int32_t> face) {
  return {face.begin(), face.end()};
}

TEST(ReadUntil, StopsAtTheFirstStopCharacterAndReturnsIt) {
  struct Case {
    const char* Text;
    const char* Stops;
    bool SkipLeading;
    char Result;
    const char* Read;
    size_t Position;
  };
  // Result is the stop character found, or '#' when the text ends first. Position lies just past
  // the stop. For example, "abc;def" reads "abc" and leaves Position at 4. With SkipLeading,
  // leading stop characters are passed over first: ";,;x;" reads "x" and stops at 5. A "//"
  // comment is skipped only up to the '\r', so the "\r\n" is still read. With a bare '\n', the
  // comment runs to the end and gives '#'. A lone '/' is ordinary text.
  const Case cases[] = {
      {"abc;def", ";", false, ';', "abc", 4},
      {"abc", ";", false, '#', "abc", 3},
      {";;x;", ";", false, ';', "", 1},
      {";,;x;", ",;", true, ';', "x", 5},
      {";;", ";", true, ';', "", 2},
      {"a // b;c\r\nd;", ";", false, ';', "a \r\nd", 12},
      {"a // b;c\nd;", ";", false, '#', "a ", 11},
      {"a/b/;", ";", false, ';', "a/b/", 5},
      {" \t x\r\n;", ";", false, ';', " \t x\r\n", 7},
      {"//only", ";", true, '#', "", 6},
  };
  for (const Case& c : cases) {
    TXTextReader reader(c.Text);
    std::string_view read;
    TXStopSet stops(c.Stops);
    EXPECT_EQ(reader.ReadUntil(stops, read, c.SkipLeading), c.Result) << c.Text;
    EXPECT_EQ(read, c.Read) << c.Text;
    EXPECT_EQ(reader.Position(), c.Position) << c.Text;
  }
}

TEST(XNumbers, AcceptDecimalPointsAndExponentsOnly) {
  struct Case {
    const char* Text;
    bool Ok;
    float Value;
  };
  // Exponents and a bare trailing or leading point are accepted. An underflow such as 1e-60 gives
  // 0, but a value beyond float range (1e39) throws. Commas, hex, nan, inf, inner blanks and a
  // bare sign or point all throw.
  const Case cases[] = {
      {"1.5", true, 1.5f}, {"-.25", true, -0.25f},  {"+3", true, 3},    {"2.", true, 2},
      {"1e3", true, 1000}, {"1.5E-1", true, 0.15f}, {"1e-60", true, 0}, {"0,5", false, 0},
      {"", false, 0},      {".", false, 0},         {"1e", false, 0},   {"nan", false, 0},
      {"inf", false, 0},   {"1e39", false, 0},      {"0x10", false, 0}, {"1 2", false, 0},
      {"-", false, 0},
  };
  for (const Case& c : cases) {
    if (c.Ok) {
      EXPECT_EQ(ParseXFloat(c.Text), c.Value) << c.Text;
    } else {
      EXPECT_THROW(ParseXFloat(c.Text), EXMalformedNumber) << c.Text;
    }
  }
  EXPECT_EQ(ParseXInt("-12"), -12);
  EXPECT_EQ(ParseXInt("+7"), 7);
  EXPECT_THROW(ParseXInt("$10"), EXMalformedNumber);
  // One past INT32_MAX throws, while INT32_MIN itself parses.
  EXPECT_THROW(ParseXInt("2147483648"), EXMalformedNumber);
  EXPECT_THROW(ParseXInt("1.0"), EXMalformedNumber);
  // The whole 32-bit range and nothing beyond it, whatever the leading zeros.
  EXPECT_EQ(ParseXInt("2147483647"), 2147483647);
  EXPECT_EQ(ParseXInt("-2147483648"), INT32_MIN);
  // Leading zeros do not count toward overflow.
  EXPECT_EQ(ParseXInt("+000000000000000000042"), 42);
  EXPECT_EQ(ParseXInt("-0"), 0);
  for (const char* bad : {"", "-", "+", "-2147483649", "99999999999999999999999", "1 2", "+-1", "12a"})
    EXPECT_THROW(ParseXInt(bad), EXMalformedNumber) << bad;
  // Blanks, tabs and line ends are stripped, and then the surrounding quotes.
  EXPECT_EQ(TrimXValue(" \t\"name\"\r\n"), "name");
}

TEST(XHeader, ReadsTheFourFields) {
  auto text = Parse("", "xof 0302txt 0064\r\n");
  EXPECT_TRUE(text->IsText);
  EXPECT_EQ(text->MajorVersion, 3);
  EXPECT_EQ(text->MinorVersion, 2);
  EXPECT_TRUE(text->Float64);

  // A "bin" header clears IsText, yet the body is still read as text.
  auto other = Parse("Frame A {\r\n}\r\n", "xof 0303bin 0032\r\n");
  EXPECT_FALSE(other->IsText);
  EXPECT_FALSE(other->Float64);
  EXPECT_EQ(other->MinorVersion, 3);
  EXPECT_EQ(Kinds(*other), "F");  // the body is still scanned as text

  // A non-digit in the version yields no objects even though a frame follows.
  auto broken = Parse("", "xof 0x02txt 0032\r\nFrame A {}");
  EXPECT_EQ(broken->AllObjects.size(), 0u);
  EXPECT_FALSE(broken->StopReason.empty());

  // A header shorter than its fields sets StopReason and leaves IsText false.
  auto tiny = Parse("", "xof");
  EXPECT_FALSE(tiny->IsText);
  EXPECT_FALSE(tiny->StopReason.empty());
}

TEST(XStructure, KeywordsIgnoreCaseButNeedABlankBraceOrLineEnd) {
  // The tab after FrAmE does not count as a separator, so block C is skipped as unknown together
  // with the Mesh inside it, which is why Kinds shows only A and B.
  auto root =
      Parse("FRAME A {\r\n frame B {\r\n }\r\n}\r\nFrAmE\tC {\r\n Mesh {\r\n 0;;\r\n 0;;\r\n }\r\n}\r\n");
  EXPECT_EQ(Kinds(*root), "FF");
  auto& a = static_cast<TXData_Frame&>(*root->AllObjects[0]);
  EXPECT_EQ(a.Name, "A");
  EXPECT_EQ(a.Parent, root.get());
  ASSERT_EQ(a.Children.size(), 1u);
  EXPECT_EQ(static_cast<TXData_Frame*>(a.Children[0])->Name, "B");
}

TEST(XStructure, AKeywordDirectlyBeforeItsBraceReadsItsNameUpToTheNextBrace) {
  // The name is everything from after the brace up to the next brace, so the inner keyword becomes
  // part of the first frame's name.
  auto root = Parse("Frame{\r\n Frame Inner {\r\n }\r\n}\r\nFrame After {\r\n}\r\n");
  ASSERT_GE(root->AllObjects.size(), 1u);
  auto& first = static_cast<TXData_Frame&>(*root->AllObjects[0]);
  EXPECT_EQ(first.Name, "Frame Inner");
}

TEST(XStructure, SkipsUnknownBlocksWithEverythingInThem) {
  // AnimationSet and XSkinMeshHeader are unknown, so their Mesh and Frame Hidden are skipped with
  // them. Seen is still a child of F.
  auto root = Parse(
      "AnimationSet Walk {\r\n Mesh {\r\n 1;\r\n 0;0;0;;\r\n 0;;\r\n }\r\n}\r\n"
      "Frame F {\r\n XSkinMeshHeader {\r\n 1;\r\n Frame Hidden {\r\n }\r\n }\r\n Frame Seen {\r\n "
      "}\r\n}\r\n");
  EXPECT_EQ(Kinds(*root), "FF");
  EXPECT_EQ(static_cast<TXData_Frame&>(*root->AllObjects[1]).Name, "Seen");
  EXPECT_EQ(root->AllObjects[1]->Parent, root->AllObjects[0].get());
}

TEST(XStructure, TemplatesAreLeavesAndReferencesAddNothing) {
  // The template is read as a leaf without its body. The "{Shared}" reference creates no object,
  // so the material list has no children. The top-level material hangs from the root, which gets
  // three children.
  auto root = Parse(
      "template Frame {\r\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\r\n [...]\r\n}\r\n"
      "Material Shared {\r\n 1;1;1;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n}\r\n"
      "Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 1;\r\n 3;0,1,2;;\r\n"
      " MeshMaterialList {\r\n  1;\r\n  1;\r\n  0;;\r\n  {Shared}\r\n }\r\n}\r\n");
  EXPECT_EQ(Kinds(*root), "PmML");
  EXPECT_EQ(root->Children.size(), 3u);
  EXPECT_TRUE(root->AllObjects[0]->Children.empty());
  EXPECT_EQ(root->AllObjects[1]->Parent, root.get());
  EXPECT_TRUE(root->AllObjects[3]->Children.empty());
}

TEST(XStructure, AnUnmatchedClosingBraceEndsTheReading) {
  // A closing brace with no block open stops the reading, so Late is never reached.
  auto root = Parse("}\r\nFrame Late {\r\n}\r\n");
  EXPECT_TRUE(root->AllObjects.empty());
}

TEST(XStructure, CommentsHideBracesAndKeywordsOnlyUpToTheCarriageReturn) {
  // The braces in both comments are hidden, and the line after each comment is read again. With
  // LF-only line ends, the first comment swallows the rest of the text.
  auto root = Parse("// Frame Hidden { {\r\nFrame Seen { // }\r\n}\r\n");
  EXPECT_EQ(Kinds(*root), "F");
  EXPECT_EQ(static_cast<TXData_Frame&>(*root->AllObjects[0]).Name, "Seen");

  auto lf = Parse("// a comment\nFrame Lost {\n}\n");
  EXPECT_TRUE(lf->AllObjects.empty());
}

TEST(XBodies, ReadTheUsualExporterLayout) {
  std::unique_ptr<TXFileData> root;
  // The fixture holds a frame with its matrix and one mesh carrying normals, texture coordinates
  // and a material list with one textured material. The material's parent is the list, and the
  // list's parent is the mesh.
  ASSERT_TRUE(LoadXFile(TestDataPath("cube.x"), root));
  EXPECT_EQ(Kinds(*root), "FXMNTLmt");
  EXPECT_TRUE(root->StopReason.empty());
  auto& mesh = static_cast<TXData_Mesh&>(*root->AllObjects[2]);
  ASSERT_EQ(mesh.Vertices.size(), 8u);
  EXPECT_EQ(mesh.Vertices[6].x, 1.0f);
  ASSERT_EQ(mesh.Faces.size(), 6u);
  EXPECT_EQ(Indices(mesh.Faces[5]), (std::vector<int32_t>{0, 4, 7, 3}));
  auto& normals = static_cast<TXData_MeshNormals&>(*root->AllObjects[3]);
  EXPECT_EQ(normals.Normals.size(), 6u);
  EXPECT_EQ(Indices(normals.FaceNormals[4]), (std::vector<int32_t>{4, 4, 4, 4}));
  auto& coords = static_cast<TXData_MeshTextureCoords&>(*root->AllObjects[4]);
  EXPECT_EQ(coords.TexCoords[3].x, 1.0f);
  EXPECT_EQ(coords.TexCoords[3].y, 1.0f);
  auto& list = static_cast<TXData_MeshMaterialList&>(*root->AllObjects[5]);
  EXPECT_EQ(list.FaceMaterials, std::vector<int32_t>(6, 0));
  auto& material = static_cast<TXData_Material&>(*root->AllObjects[6]);
  EXPECT_EQ(material.Name, "Grey");
  EXPECT_EQ(material.Diffuse.r, 0.5f);
  EXPECT_EQ(material.Diffuse.a, 1.0f);
  EXPECT_EQ(material.Power, 20.0f);
  EXPECT_EQ(material.Specular.g, 1.0f);
  EXPECT_EQ(material.Specular.a, 0.0f);
  EXPECT_EQ(static_cast<TXData_TextureFilename&>(*root->AllObjects[7]).FileName, "cube.bmp");
  EXPECT_EQ(material.Parent, &list);
  EXPECT_EQ(list.Parent, &mesh);
}

TEST(XBodies, FrameMatrixValuesFillRowByRow) {
  // Sixteen values fill m11 to m44 row by row: the second value lands in m12 and the fifth in m21.
  auto root = Parse(
      "Frame F {\r\n FrameTransformMatrix {\r\n 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16;;\r\n }\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "FX");
  auto& matrix = static_cast<TXData_FrameTransformMatrix&>(*root->AllObjects[1]).Matrix;
  EXPECT_EQ(matrix.m12, 2.0f);
  EXPECT_EQ(matrix.m21, 5.0f);
  EXPECT_EQ(matrix.m44, 16.0f);
}

TEST(XBodies, SkinWeightsKeepTheLow16BitsOfTheirIndices) {
  // 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
  auto root = Parse(
      "Mesh {\r\n 0;\r\n 0;\r\n SkinWeights {\r\n  \"Bone01\";\r\n  2;\r\n  70000,\r\n  3;\r\n  0.25,\r\n  "
      "0.75;\r\n"
      "  1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;\r\n }\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "MS");
  auto& skin = static_cast<TXData_SkinWeights&>(*root->AllObjects[1]);
  EXPECT_EQ(skin.Name, "Bone01");
  EXPECT_EQ(skin.VertexIndices, (std::vector<uint16_t>{4464, 3}));
  EXPECT_EQ(skin.Weights, (std::vector<float>{0.25f, 0.75f}));
}

TEST(XBodies, OnlyNestedMaterialsCountNotTheMaterialCount) {
  // The list declares five materials but nests one, and only the nested block becomes a child.
  auto root = Parse(
      "Mesh {\r\n 0;\r\n 0;\r\n MeshMaterialList {\r\n  5;\r\n  0;;\r\n"
      "  Material {\r\n   1;0;0;1;;\r\n   0;\r\n   0;0;0;;\r\n   0;0;0;;\r\n  }\r\n }\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "MLm");
  EXPECT_EQ(root->AllObjects[1]->Children.size(), 1u);
}

TEST(XBodies, TextureNamesKeepTheirBlanks) {
  // Only the quotes and the blanks outside them are removed, so the leading and inner blanks of
  // the name survive.
  auto root = Parse(
      "Material {\r\n 1;1;1;1;;\r\n 0;\r\n 0;0;0;;\r\n 0;0;0;;\r\n TextureFilename {\r\n \" my "
      "tex.bmp\";\r\n }\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "mt");
  EXPECT_EQ(static_cast<TXData_TextureFilename&>(*root->AllObjects[1]).FileName, " my tex.bmp");
}

TEST(XFailures, AMalformedNumberEndsTheReadingAndKeepsTheTree) {
  std::unique_ptr<TXFileData> root;
  ASSERT_TRUE(LoadXFile(TestDataPath("broken/cut_in_vertices.x"), root));
  EXPECT_EQ(Kinds(*root), "FM");
  auto& mesh = static_cast<TXData_Mesh&>(*root->AllObjects[1]);
  EXPECT_EQ(mesh.Vertices.size(), 0u);  // 300 vertices cannot fit in the text that is left
  EXPECT_FALSE(root->StopReason.empty());

  // The count of 4 sizes the vertex list up front. The 'x' in the second vector stops the reading
  // there, so earlier values stay, later ones stay zero, and Frame G is never read.
  auto partial = Parse(
      "Frame F {\r\n Mesh {\r\n  4;\r\n  1;2;3;,\r\n  4;5;x;,\r\n  7;8;9;,\r\n  1;1;1;;\r\n }\r\n}\r\nFrame "
      "G {}\r\n");
  ASSERT_EQ(Kinds(*partial), "FM");
  auto& kept = static_cast<TXData_Mesh&>(*partial->AllObjects[1]);
  ASSERT_EQ(kept.Vertices.size(), 4u);  // the count's length
  EXPECT_EQ(kept.Vertices[0].z, 3.0f);
  EXPECT_EQ(kept.Vertices[1].y, 5.0f);
  EXPECT_EQ(kept.Vertices[1].z, 0.0f);
  EXPECT_EQ(kept.Vertices[2].x, 0.0f);
}

TEST(XFailures, AFaceListStoppedInAFaceKeepsItsLengths) {
  // The second face keeps its declared length of 4, with 2 read before the 'x' and zeros after it.
  // The faces after it stay empty.
  auto root = Parse(
      "Mesh {\r\n 3;\r\n 0;0;0;,\r\n 1;0;0;,\r\n 0;1;0;;\r\n 4;\r\n 3;0,1,2;,\r\n 4;2,x,0,1;,\r\n "
      "3;0,1,2;,\r\n 3;0,1,2;;\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "M");
  auto& mesh = static_cast<TXData_Mesh&>(*root->AllObjects[0]);
  ASSERT_EQ(mesh.Faces.size(), 4u);
  EXPECT_EQ(Indices(mesh.Faces[0]), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Indices(mesh.Faces[1]), (std::vector<int32_t>{2, 0, 0, 0}));
  EXPECT_TRUE(mesh.Faces[2].empty());
  EXPECT_TRUE(mesh.Faces[3].empty());
}

TEST(XFailures, BrokenFilesLoadWithoutHarm) {
  // Every broken fixture still loads with true and a root.
  const char* files[] = {
      "broken/bad_vertex_index.x", "broken/cut_in_vertices.x", "broken/huge_count.x",
      "broken/decimal_comma.x",    "broken/short_header.x",    "broken/negative_material.x",
      "broken/short_lists.x",      "broken/unbalanced.x",      "broken/binary_header.x"};
  for (const char* file : files) {
    std::unique_ptr<TXFileData> root;
    EXPECT_TRUE(LoadXFile(TestDataPath(file), root)) << file;
    ASSERT_NE(root, nullptr);
  }
  // A vertex count too large for the rest of the file reads no vertices and records a stop reason.
  std::unique_ptr<TXFileData> huge;
  LoadXFile(TestDataPath("broken/huge_count.x"), huge);
  EXPECT_EQ(static_cast<TXData_Mesh&>(*huge->AllObjects[0]).Vertices.size(), 0u);
  EXPECT_FALSE(huge->StopReason.empty());
}

TEST(XFailures, ACountTheTextCanJustHoldIsRead) {
  // Two vectors in the fewest characters, the last one ending with the text.
  auto root = Parse("Mesh {\r\n2;1;2;3;,4;5;6");
  ASSERT_EQ(Kinds(*root), "M");
  auto& mesh = static_cast<TXData_Mesh&>(*root->AllObjects[0]);
  ASSERT_EQ(mesh.Vertices.size(), 2u);
  EXPECT_EQ(mesh.Vertices[1].z, 6.0f);
  // One character less and the count cannot be satisfied.
  auto shorter = Parse("Mesh {\r\n2;1;2;3;,4;5");
  EXPECT_EQ(static_cast<TXData_Mesh&>(*shorter->AllObjects[0]).Vertices.size(), 0u);
}

TEST(XFailures, AMissingFileLeavesANewEmptyRoot) {
  // MajorVersion is set so the test can see that a failed load replaces the root with a new one.
  auto root = std::make_unique<TXFileData>();
  root->MajorVersion = 9;
  EXPECT_FALSE(LoadXFile(TestDataPath("no_such.x"), root));
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->MajorVersion, 0);
  EXPECT_TRUE(root->AllObjects.empty());
}

TEST(XFailures, NumbersAreReadWithADecimalPointOnly) {
  // The same pointer is reused across three loads. Neither the comma file nor the missing file may
  // leave anything behind that changes how cube.x's numbers are read.
  std::unique_ptr<TXFileData> root;
  LoadXFile(TestDataPath("broken/decimal_comma.x"), root);
  LoadXFile(TestDataPath("no_such.x"), root);
  LoadXFile(TestDataPath("cube.x"), root);
  EXPECT_EQ(static_cast<TXData_Material&>(*root->AllObjects[6]).Diffuse.r, 0.5f);
}

TEST(DescribeTree, WritesTheDetailsText) {
  // The template, the frame's matrix and every mesh part appear, so each object kind's report form
  // is checked.
  auto root = Parse(
      "template Mesh {\r\n <x>\r\n}\r\n"
      "Frame Box {\r\n FrameTransformMatrix {\r\n 1,0,0,0,0,1,0,0,0,0,1,0,2.5,0,-1,1;;\r\n }\r\n"
      " Mesh {\r\n  2;\r\n  0;0;0;,\r\n  1.25;0;0;;\r\n  1;\r\n  3;0,1,1;;\r\n"
      "  MeshNormals {\r\n   1;\r\n   0;1;0;;\r\n   1;\r\n   3;0,0,0;;\r\n  }\r\n"
      "  MeshTextureCoords {\r\n   1;\r\n   0.5;1;;\r\n  }\r\n"
      "  MeshMaterialList {\r\n   1;\r\n   1;\r\n   0;;\r\n   Material {\r\n    1;0.5;0.25;1;;\r\n    8;\r\n "
      "   1;1;1;;\r\n    0;0;0;;\r\n"
      "    TextureFilename {\r\n     \"a.bmp\";\r\n    }\r\n   }\r\n  }\r\n"
      "  SkinWeights {\r\n   \"Bone\";\r\n   1;\r\n   0;\r\n   1;\r\n   "
      "1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1;;\r\n  }\r\n"
      " }\r\n}\r\n");
  ASSERT_EQ(Kinds(*root), "PFXMNTLmtS");
  std::string text;
  // The third argument is the outermost indent, and each level adds two blanks. Every line starts
  // with CR LF. Vectors and matrices print five decimals, and colours and power print three. A
  // template writes only an empty line.
  DescribeTree(*root, text, " ");
  const std::string expected =
      "\r\n + File Data: \r\n   Version: 3.2"
      "\r\n"  // the template's empty line
      "\r\n   + Frame\r\n     Name: Box"
      "\r\n     + FrameTransformMatrix\r\n       Matrix: 1.00000 | 0.00000 | 0.00000 | 0.00000"
      "\r\n               0.00000 | 1.00000 | 0.00000 | 0.00000"
      "\r\n               0.00000 | 0.00000 | 1.00000 | 0.00000"
      "\r\n               2.50000 | 0.00000 | -1.00000 | 1.00000"
      "\r\n     + Mesh\r\n       Vertices: (Count = 2)\r\n       0.00000 | 0.00000 | 0.00000"
      "\r\n       1.25000 | 0.00000 | 0.00000\r\n       Indices: (Count = 1)\r\n       0: 0; 1; 1; "
      "\r\n       + MeshNormals\r\n         Normals: (Count = 1)\r\n         0.00000 | 1.00000 | 0.00000"
      "\r\n         Indices: (Count = 1)\r\n         0: 0; 0; 0; "
      "\r\n       + MeshTextureCoords: (Count = 1)\r\n         0.50000 | 1.00000"
      "\r\n       + MeshMaterialList\r\n         MaterialList: (Count = 1)\r\n         0"
      "\r\n         + Material\r\n           Diffuse:  R = 1.000; G = 0.500; B = 0.250; A = 1.000"
      "\r\n           Specular: R = 1.000; G = 1.000; B = 1.000\r\n           Emissive: R = 0.000; G = "
      "0.000; B = 0.000"
      "\r\n           Power = 8.000"
      "\r\n           + Texture: \"a.bmp\""
      "\r\n       + SkinWeights\r\n         Name: Bone\r\n         Weights: (Count = 1)\r\n         0: "
      "1.00000";
  EXPECT_EQ(text, expected);

  std::string regional;
  // An optional decimal separator replaces the point in every number.
  DescribeTree(*root->AllObjects[3]->Children[1], regional, "", ',');
  EXPECT_EQ(regional, "\r\n+ MeshTextureCoords: (Count = 1)\r\n  0,50000 | 1,00000");
}

TEST(DescribeTree, SurvivesDeepNesting) {
  std::string body;
  // The frames are never closed, yet all 3000 are read.
  for (int k = 0; k < 3000; ++k) body += "Frame F {\r\n";
  auto root = Parse(body);
  EXPECT_EQ(root->AllObjects.size(), 3000u);
  std::string text;
  DescribeTree(*root, text, " ");
  // The lower bound shows every frame is written; the upper one keeps the output linear in depth,
  // since beyond 32 levels the indent stops at 1 + 2 × 32 blanks.
  EXPECT_GT(text.size(), 3000u * 20);
  // Linear in the depth: the indent stops growing, and a note says where.
  EXPECT_LT(text.size(), 3000u * 200);
  const std::string note = "(objects nested deeper than 32 levels are shown at the indent of level 32)";
  const size_t at = text.find(note);
  ASSERT_NE(at, std::string::npos);
  // The note appears exactly once, not once per deeper frame.
  EXPECT_EQ(text.find(note, at + 1), std::string::npos);
  EXPECT_NE(text.find("\r\n" + std::string(1 + 2 * 32, ' ') + "+ Frame"), std::string::npos);
  EXPECT_EQ(text.find(std::string(1 + 2 * 33, ' ') + "+ Frame"), std::string::npos);
}

// Up to the bound the indent grows two blanks a level, with no note.
TEST(DescribeTree, IndentsEveryLevelUpToTheBound) {
  std::string body;
  // With exactly MaxDescribedLevel frames, the deepest one sits at the bound and is still indented
  // in full.
  for (size_t k = 0; k < MaxDescribedLevel; ++k) body += "Frame F {\r\n";
  auto root = Parse(body);
  std::string text;
  DescribeTree(*root, text, " ");
  EXPECT_EQ(text.find("nested deeper"), std::string::npos);
  EXPECT_NE(text.find("\r\n" + std::string(1 + 2 * MaxDescribedLevel, ' ') + "+ Frame"), std::string::npos);
}

}  // namespace

}  // namespace zarv::engine
