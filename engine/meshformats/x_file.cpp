/*
 * Reads the text of an .x file into a tree in one forward pass and writes that tree back as
 * details text. ParseXText reads the header, then ReadStructure scans tokens; for each recognised
 * keyword at the current object's depth it creates an object, links it under the current one,
 * hands it to the root's AllObjects and lets its ParseBody read the body through the same
 * TXTextReader. An EXMalformedNumber thrown anywhere in that walk ends it, and ParseXText records
 * in the root why and where. DescribeTreeInPieces walks the finished tree depth first and asks
 * each object's Describe for its lines.
 */
#include "engine/meshformats/x_file.h"

#include <algorithm>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/meshformats/x_text_reader.h"
#include "platform/fs/content_path.h"
#include "platform/fs/file_view.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// Stop sets for ReadUntil: each names the characters that end a value, and the reader consumes the
// stop character it ends at.
constexpr TXStopSet ToOpenBrace("{");
constexpr TXStopSet ToComma(",");
constexpr TXStopSet ToSemicolon(";");
constexpr TXStopSet ToCommaOrSemicolon(",;");
constexpr TXStopSet ToQuote("\"");
constexpr TXStopSet ToCloseBrace("}");
// Tabs are not in this set, so in "Frame<tab>Name {" the token is "Frame<tab>Name" and is no
// keyword.
constexpr TXStopSet TokenEnd(" {}\r\n");

const char* const CrLf = "\r\n";
// Separates the numbers of a matrix row, a vector or a coordinate pair in the details text.
const char* const Sep = " | ";

// ---- details text ----

// Fixed-point with the decimal separator the details text is asked for.
std::string Fixed(float value, int decimals, char decimalSeparator) {
  return FloatToStrFixed(value, decimals, decimalSeparator);
}

std::string Int(long long value) {
  return IntToStr(value);
}

// Row `row` of the matrix as four values with five decimals each, joined by Sep.
std::string JoinRow(const Matrix4f& m, int row, char decimalSeparator) {
  std::string text;
  for (int col = 0; col < 4; ++col) {
    if (col > 0) text += Sep;
    text += Fixed(m.At(row, col), 5, decimalSeparator);
  }
  return text;
}

// ---- reading the bodies ----

void ReadMatrix16(TXTextReader& reader, Matrix4f& matrix) {
  // Fills the matrix row by row (k = 6 goes to row 1, column 2). With skipLeading, a separator
  // with nothing before it is passed over instead of being read as an empty value, which
  // ParseXFloat would reject.
  for (int k = 0; k < 16; ++k)
    matrix.At(k / 4, k % 4) = reader.ReadFloat(k < 15 ? ToComma : ToSemicolon, true);
}

// The fewest characters an entry takes: a vector "0;0;0;", a face "0;", an index or a
// material number "0,", a pair of texture coordinates "0;0;", a skin entry "0,0,".
constexpr int VectorChars = 6;
constexpr int FaceChars = 2;
constexpr int NumberChars = 2;
constexpr int PairChars = 4;

void ReadVectorList(TXTextReader& reader, std::vector<Vector3f>& vectors) {
  // A count too large for the remaining text throws here, before the list is cleared or anything
  // is reserved.
  const int32_t count = reader.ReadCount(ToSemicolon, VectorChars);
  // Sized once from the count, without clearing what is written next; a malformed
  // number still leaves the list at its counted length, the rest zero.
  vectors.clear();
  vectors.reserve(count);
  Vector3f current{0, 0, 0};
  bool partlyRead = false;
  try {
    // Each entry is x;y;z; followed by a comma, or by a semicolon after the last one; Skip
    // consumes that separator.
    for (int32_t i = 0; i < count; ++i) {
      current = Vector3f{0, 0, 0};
      // Set before the first coordinate, so a failure inside this vector keeps the coordinates
      // already read.
      partlyRead = true;
      current.x = reader.ReadFloat(ToSemicolon);
      current.y = reader.ReadFloat(ToSemicolon);
      current.z = reader.ReadFloat(ToSemicolon);
      vectors.push_back(current);
      partlyRead = false;
      reader.Skip(ToCommaOrSemicolon);
    }
  } catch (const EXMalformedNumber&) {
    // Example: count 3 and a bad y in the second vector leave the first vector, then {x, 0, 0},
    // then one zero vector added by resize.
    if (partlyRead) vectors.push_back(current);
    vectors.resize(count, Vector3f{0, 0, 0});
    throw;
  }
}

// When a malformed number stops the reading, the list keeps the length its count gave
// it: the face being read is filled up with zeros to its index count, and the faces
// not reached are added empty.
void ReadFaceList(TXTextReader& reader, TXFaceList& faces) {
  faces.clear();
  const int32_t count = reader.ReadCount(ToSemicolon, FaceChars);
  faces.Reserve(count);
  int32_t face = 0;
  int32_t corners = 0;
  int32_t read = 0;
  try {
    for (face = 0; face < count; ++face) {
      corners = 0;
      read = 0;
      faces.AddFace();
      // A face reads as corners;i,i,i; so the corner count ends at a semicolon, the last index at
      // the closing semicolon, and Skip then takes the comma or semicolon between faces. Example:
      // "3;0,1,2;," adds one face with 0, 1, 2.
      corners = reader.ReadCount(ToSemicolon, NumberChars);
      for (read = 0; read < corners; ++read) faces.AddIndex(reader.ReadInt(ToCommaOrSemicolon));
      reader.Skip(ToCommaOrSemicolon);
    }
  } catch (const EXMalformedNumber&) {
    // AddFace has already run for the face being read, so that face is padded here and only the
    // faces after it are added, empty.
    for (; read < corners; ++read) faces.AddIndex(0);
    for (++face; face < count; ++face) faces.AddFace();
    throw;
  }
}

// ---- the structure loop ----

std::unique_ptr<TXData_Obj> CreateForKeyword(std::string_view token) {
  // Keywords are 4 to 20 characters; anything else is no keyword.
  if (token.size() < 4 || token.size() > 20) return nullptr;
  // The size check keeps the lowered copy within these 21 bytes; only the ASCII capitals are
  // folded.
  char lower[21];
  for (size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view word(lower, token.size());
  if (word == "frame") return std::make_unique<TXData_Frame>();
  if (word == "frametransformmatrix") return std::make_unique<TXData_FrameTransformMatrix>();
  if (word == "mesh") return std::make_unique<TXData_Mesh>();
  if (word == "meshnormals") return std::make_unique<TXData_MeshNormals>();
  if (word == "meshtexturecoords") return std::make_unique<TXData_MeshTextureCoords>();
  if (word == "meshmateriallist") return std::make_unique<TXData_MeshMaterialList>();
  if (word == "material") return std::make_unique<TXData_Material>();
  if (word == "texturefilename") return std::make_unique<TXData_TextureFilename>();
  if (word == "skinweights") return std::make_unique<TXData_SkinWeights>();
  if (word == "template") return std::make_unique<TXData_Template>();
  return nullptr;
}

void ReadHeader(TXTextReader& reader, std::string_view text, TXFileData& root) {
  // The header is the first 17 characters, e.g. "xof 0303txt 0032": magic, major and minor
  // version, format and float size at fixed 1-based positions.
  std::string_view header = text.substr(0, 17);
  auto chars = [&](size_t from, size_t to) {  // 1-based, inclusive; empty when too short
    return header.size() < to ? std::string_view() : header.substr(from - 1, to - from + 1);
  };
  root.IsText = chars(1, 4) == "xof " && chars(9, 12) == "txt ";
  // Set before the versions are parsed, so a malformed version stops the reading just past the
  // header. A text shorter than 8 characters has an empty version field, which ParseXInt rejects.
  reader.SetPosition(header.size());
  root.MajorVersion = static_cast<uint16_t>(ParseXInt(TrimXValue(chars(5, 6))));
  root.MinorVersion = static_cast<uint16_t>(ParseXInt(TrimXValue(chars(7, 8))));
  // Any float size field other than "0064", a missing one included, leaves Float64 false.
  root.Float64 = chars(13, 16) == "0064";
}

void ReadStructure(TXTextReader& reader, TXFileData& root) {
  // depth counts open braces; objectDepth is the depth of the innermost recognised object. They
  // differ only inside an unrecognised object, whose nested keywords are ignored until its closing
  // brace brings depth back.
  int depth = 0;
  int objectDepth = 0;
  TXData_Obj* current = &root;
  std::string_view token;
  while (!reader.AtEnd() && depth >= 0) {
    char stop = reader.ReadUntil(TokenEnd, token);
    std::unique_ptr<TXData_Obj> object;
    // Example: inside a Frame (depth 1 = objectDepth 1), "AnimationSet {" is no keyword, so its
    // brace raises depth to 2, a Mesh inside it is not created, and its "}" only lowers depth back
    // to 1.
    if (depth == objectDepth) object = CreateForKeyword(TrimXValue(token));
    if (object) {
      TXData_Obj* created = object.get();
      created->Parent = current;
      current->Children.push_back(created);
      // Ownership passes to the root before the body is read, so an object whose body throws stays
      // owned and in the tree with what it read.
      root.AllObjects.push_back(std::move(object));
      // Each ParseBody consumes the object's opening brace itself, which is why depth is raised
      // here and not by the brace check below.
      created->ParseBody(reader);
      // A template body is read up to its closing brace, so it neither opens a level nor becomes
      // the current object.
      if (created->Kind != TXDataKind::Template) {
        current = created;
        ++objectDepth;
        ++depth;
      }
      continue;
    }
    if (stop == '{') {
      ++depth;
    } else if (stop == '}') {
      // A brace at the current object's own depth closes that object. A stray '}' at the top sets
      // current to null and depth to -1, and the loop ends before current is used again.
      if (depth == objectDepth) {
        --objectDepth;
        current = current->Parent;
      }
      --depth;
    }
  }
}

}  // namespace

// ---- TXData_Obj and its classes ----

std::string TXData_Obj::Describe(const std::string& indent, char) const {
  return indent + "+ Gen Obj.";
}
void TXData_Obj::ParseBody(TXTextReader&) {}

std::string TXFileData::Describe(const std::string& i, char) const {
  // E.g. "+ File Data: " and, on the next line, "  Version: 3.3".
  return i + "+ File Data: " + CrLf + i + "  Version: " + Int(MajorVersion) + "." + Int(MinorVersion);
}

std::string TXData_Frame::Describe(const std::string& i, char) const {
  return i + "+ Frame" + CrLf + i + "  Name: " + Name;
}

void TXData_Frame::ParseBody(TXTextReader& reader) {
  // The name is everything up to the opening brace, trimmed of blanks and quotes, and empty for an
  // unnamed frame; the brace is consumed here.
  Name = std::string(reader.ReadValue(ToOpenBrace));
}

std::string TXData_FrameTransformMatrix::Describe(const std::string& i, char decimalSeparator) const {
  std::string text =
      i + "+ FrameTransformMatrix" + CrLf + i + "  Matrix: " + JoinRow(Matrix, 0, decimalSeparator);
  // Ten blanks match the width of "  Matrix: ", so all four rows line up.
  for (int row = 1; row < 4; ++row) text += CrLf + i + "          " + JoinRow(Matrix, row, decimalSeparator);
  return text;
}

void TXData_FrameTransformMatrix::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  ReadMatrix16(reader, Matrix);
}

std::string TXData_Mesh::DescribeAs(const std::string& i, char decimalSeparator, const char* title,
                                    const char* listTitle) const {
  // The counts given are vectors and faces, not indices; the ")" closes the list title passed in.
  std::string text = i + title + CrLf + i + listTitle + Int(static_cast<long long>(Vertices.size())) + ")";
  for (const Vector3f& v : Vertices)
    text += CrLf + i + "  " + Fixed(v.x, 5, decimalSeparator) + Sep + Fixed(v.y, 5, decimalSeparator) + Sep +
            Fixed(v.z, 5, decimalSeparator);
  text += CrLf + i + "  Indices: (Count = " + Int(static_cast<long long>(Faces.size())) + ")";
  for (size_t f = 0; f < Faces.size(); ++f) {
    text += CrLf + i + "  " + Int(static_cast<long long>(f)) + ": ";
    // Each index is followed by "; ", so face 0 holding 0, 1, 2 reads "0: 0; 1; 2; ".
    for (int32_t index : Faces[f]) text += Int(index) + "; ";
  }
  return text;
}

std::string TXData_Mesh::Describe(const std::string& i, char decimalSeparator) const {
  return DescribeAs(i, decimalSeparator, "+ Mesh", "  Vertices: (Count = ");
}

// MeshNormals has no ParseBody of its own, so normals and their faces are read by this same code
// into Vertices and Faces.
void TXData_Mesh::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  ReadVectorList(reader, Vertices);
  ReadFaceList(reader, Faces);
}

std::string TXData_MeshNormals::Describe(const std::string& i, char decimalSeparator) const {
  return DescribeAs(i, decimalSeparator, "+ MeshNormals", "  Normals: (Count = ");
}

std::string TXData_MeshTextureCoords::Describe(const std::string& i, char decimalSeparator) const {
  std::string text =
      i + "+ MeshTextureCoords: (Count = " + Int(static_cast<long long>(TexCoords.size())) + ")";
  for (const Vector2f& uv : TexCoords)
    text += CrLf + i + "  " + Fixed(uv.x, 5, decimalSeparator) + Sep + Fixed(uv.y, 5, decimalSeparator);
  return text;
}

void TXData_MeshTextureCoords::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  int32_t count = reader.ReadCount(ToSemicolon, PairChars);
  // Sized before reading, so a malformed value leaves the counted length, with zeros after the
  // last value read.
  TexCoords.assign(count, Vector2f{});
  for (Vector2f& uv : TexCoords) {
    // Each pair is u;v; followed by a comma or the final semicolon, which Skip consumes.
    uv.x = reader.ReadFloat(ToSemicolon);
    uv.y = reader.ReadFloat(ToSemicolon);
    reader.Skip(ToCommaOrSemicolon);
  }
}

std::string TXData_MeshMaterialList::Describe(const std::string& i, char) const {
  std::string text = i + "+ MeshMaterialList" + CrLf + i +
                     "  MaterialList: (Count = " + Int(static_cast<long long>(FaceMaterials.size())) + ")";
  for (int32_t material : FaceMaterials) text += CrLf + i + "  " + Int(material);
  return text;
}

// The material count is not kept: the materials are the nested Material objects.
void TXData_MeshMaterialList::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  reader.Skip(ToSemicolon);
  // Then the face count, each entry needing at least "0,"; each material number ends at a comma,
  // the last at a semicolon.
  int32_t count = reader.ReadCount(ToSemicolon, NumberChars);
  FaceMaterials.assign(count, 0);
  for (int32_t& material : FaceMaterials) material = reader.ReadInt(ToCommaOrSemicolon);
}

std::string TXData_Material::Describe(const std::string& i, char decimalSeparator) const {
  return i + "+ Material" + CrLf + i + "  Diffuse:  R = " + Fixed(Diffuse.r, 3, decimalSeparator) +
         "; G = " + Fixed(Diffuse.g, 3, decimalSeparator) + "; B = " + Fixed(Diffuse.b, 3, decimalSeparator) +
         "; A = " + Fixed(Diffuse.a, 3, decimalSeparator) + CrLf + i +
         "  Specular: R = " + Fixed(Specular.r, 3, decimalSeparator) +
         "; G = " + Fixed(Specular.g, 3, decimalSeparator) +
         "; B = " + Fixed(Specular.b, 3, decimalSeparator) + CrLf + i +
         "  Emissive: R = " + Fixed(Emissive.r, 3, decimalSeparator) +
         "; G = " + Fixed(Emissive.g, 3, decimalSeparator) +
         "; B = " + Fixed(Emissive.b, 3, decimalSeparator) + CrLf + i +
         "  Power = " + Fixed(Power, 3, decimalSeparator);
}

// Four colour values and an empty field, the power, then twice three values and an
// empty field.
void TXData_Material::ParseBody(TXTextReader& reader) {
  // The material's name is whatever precedes its opening brace, trimmed, and may be empty.
  Name = std::string(reader.ReadValue(ToOpenBrace));
  Diffuse.r = reader.ReadFloat(ToSemicolon);
  Diffuse.g = reader.ReadFloat(ToSemicolon);
  Diffuse.b = reader.ReadFloat(ToSemicolon);
  Diffuse.a = reader.ReadFloat(ToSemicolon);
  reader.Skip(ToSemicolon);
  Power = reader.ReadFloat(ToSemicolon);
  Specular.r = reader.ReadFloat(ToSemicolon);
  Specular.g = reader.ReadFloat(ToSemicolon);
  Specular.b = reader.ReadFloat(ToSemicolon);
  reader.Skip(ToSemicolon);
  Emissive.r = reader.ReadFloat(ToSemicolon);
  Emissive.g = reader.ReadFloat(ToSemicolon);
  Emissive.b = reader.ReadFloat(ToSemicolon);
  reader.Skip(ToSemicolon);
}

std::string TXData_TextureFilename::Describe(const std::string& i, char) const {
  return i + "+ Texture: \"" + FileName + "\"";
}

void TXData_TextureFilename::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  // Past the brace comes the quoted name: skip to the opening quote, keep everything up to the
  // closing one, then pass the semicolon after it.
  reader.Skip(ToQuote);
  std::string_view name;
  reader.ReadUntil(ToQuote, name);
  FileName = std::string(name);
  reader.Skip(ToSemicolon);
}

std::string TXData_SkinWeights::Describe(const std::string& i, char decimalSeparator) const {
  std::string text = i + "+ SkinWeights" + CrLf + i + "  Name: " + Name + CrLf + i +
                     "  Weights: (Count = " + Int(static_cast<long long>(Weights.size())) + ")";
  for (size_t k = 0; k < Weights.size(); ++k)
    text += CrLf + i + "  " + Int(k < VertexIndices.size() ? VertexIndices[k] : 0) + ": " +
            Fixed(Weights[k], 5, decimalSeparator);
  return text;
}

void TXData_SkinWeights::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  // The bone name ends at its semicolon; TrimXValue strips the quotes around it.
  Name = std::string(reader.ReadValue(ToSemicolon));
  // Each entry needs at least an index and a weight, "0," twice.
  int32_t count = reader.ReadCount(ToSemicolon, PairChars);
  VertexIndices.assign(count, 0);
  // Both arrays take the count's length before reading, so a malformed value leaves zeros in the
  // rest; all indices come first, then all weights.
  Weights.assign(count, 0.0f);
  for (uint16_t& index : VertexIndices) index = static_cast<uint16_t>(reader.ReadInt(ToCommaOrSemicolon));
  for (float& weight : Weights) weight = reader.ReadFloat(ToCommaOrSemicolon);
  Matrix4f offset;  // read and not kept
  // Consumed so that the structure loop resumes after the offset matrix.
  ReadMatrix16(reader, offset);
}

std::string TXData_Template::Describe(const std::string&, char) const {
  // A template has no details; DescribeTreeInPieces still sends its CR LF, so it shows as an empty
  // line.
  return "";
}

void TXData_Template::ParseBody(TXTextReader& reader) {
  reader.Skip(ToOpenBrace);
  // The closing brace is consumed here, so the structure loop never sees a brace of the template.
  reader.Skip(ToCloseBrace);
}

// ---- entry points ----

namespace {

// Lines end in LF, CR LF or a lone CR.
size_t LineOfOffset(std::string_view text, size_t offset) {
  size_t line = 1;
  // An offset past the text counts the breaks of the whole text.
  const size_t end = std::min(offset, text.size());
  for (size_t i = 0; i < end; ++i) {
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  }
  return line;
}

}  // namespace

void ParseXText(std::string_view text, TXFileData& root) {
  TXTextReader reader(text);
  try {
    ReadHeader(reader, text, root);
    ReadStructure(reader, root);
  } catch (const EXMalformedNumber& error) {
    // Only malformed numbers are caught; the reader then stands just past the stop character of
    // the rejected value.
    root.StopReason = error.what();
    root.StopOffset = reader.Position();
    root.StopLine = LineOfOffset(text, root.StopOffset);
  }
}

bool LoadXFile(std::string_view path, std::unique_ptr<TXFileData>& root) {
  // Replaced first, so even a file that cannot be opened leaves a new, empty tree.
  root = std::make_unique<TXFileData>();
  // Mapped, not copied: the text is read once, straight from the system's cache.
  TFileView text;
  if (!text.Open(path)) {
    WriteLog("The file \"" + std::string(path) + "\" could not be loaded!", LogLevel::Error);
    return false;
  }
  // Everything the tree keeps is copied into std::string values, so it does not point into the
  // mapped bytes.
  ParseXText(text.Bytes(), *root);
  // A stopped reading is only a warning: the partial tree is kept and the call still returns true.
  if (!root->StopReason.empty())
    WriteLog("In \"" + std::string(path) + "\" the reading stopped at character " +
                 IntToStr(static_cast<long long>(root->StopOffset)) + ": " + root->StopReason,
             LogLevel::Warning);
  return true;
}

// Depth first without recursion, so a deeply nested file cannot exhaust the stack.
bool DescribeTreeInPieces(const TXData_Obj& object, const std::string& indent,
                          const std::function<bool(std::string_view text)>& take, char decimalSeparator) {
  struct Pending {
    const TXData_Obj* Object;
    size_t Level;
  };
  // Each entry holds the unclamped level, so the note comes before the first object deeper than
  // MaxDescribedLevel.
  std::vector<Pending> stack{{&object, 0}};
  bool noted = false;
  while (!stack.empty()) {
    // Copied before pop_back, which would destroy an element a reference pointed to.
    const Pending next = stack.back();
    stack.pop_back();
    // Example: with MaxDescribedLevel 32, an object at level 40 gets the base indent plus 64
    // blanks, as at level 32.
    const size_t level = std::min(next.Level, MaxDescribedLevel);
    const std::string objectIndent = indent + std::string(2 * level, ' ');
    if (next.Level > MaxDescribedLevel && !noted) {
      noted = true;
      if (!take(CrLf + objectIndent + "(objects nested deeper than " +
                Int(static_cast<long long>(MaxDescribedLevel)) + " levels are shown at the indent of level " +
                Int(static_cast<long long>(MaxDescribedLevel)) + ")"))
        return false;
    }
    if (!take(CrLf + next.Object->Describe(objectIndent, decimalSeparator))) return false;
    const std::vector<TXData_Obj*>& children = next.Object->Children;
    // Pushed last to first, so the first child is popped next: file order, each subtree before its
    // next sibling.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      stack.push_back({*child, next.Level + 1});
  }
  return true;
}

void DescribeTree(const TXData_Obj& object, std::string& text, const std::string& indent,
                  char decimalSeparator) {
  DescribeTreeInPieces(
      object, indent,
      [&](std::string_view piece) {
        // Never stops the walk, so the text of the whole tree is appended.
        text.append(piece);
        return true;
      },
      decimalSeparator);
}

}  // namespace zarv::engine
