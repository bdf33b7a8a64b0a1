/*
 * Reads and writes the binary z3d mesh format: a 16-bit magic, an 8-bit version, then sections
 * each led by a one-byte tag. ByteReader reads little-endian values and throws Z3dEndOfData when
 * the data runs out; ReadZ3dBytes catches that and turns it into a report, while ReadSections
 * fills the mesh section by section. Writing first asks CheckWritable whether every count, index
 * and name fits, then ByteWriter appends vertices, triangles, materials, transform and, only when
 * there are bones, the bone section, with XFileZUp exchanging y and z throughout. LoadZ3dFile and
 * SaveZ3dFile add the file access and logging.
 */
#include "engine/meshformats/z3d_file.h"

#include <bit>
#include <cerrno>
#include <cstring>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "platform/fs/content_folders.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

// ---- reading ----

struct Z3dEndOfData {};

class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool AtEnd() const { return pos_ >= bytes_.size(); }

  // A count of records of at least `minimumSize` bytes each; a count the rest of the
  // data cannot hold ends the reading before anything is made for it.
  int Count(size_t minimumSize) {
    // The product is taken in size_t: 1000 vertices at 32 bytes need 32000 bytes left, or the
    // reading ends here before anything is reserved.
    int count = U16();
    Need(count * minimumSize);
    return count;
  }

  uint8_t U8() {
    // Every read calls Need before touching bytes_, so pos_ never passes the end and the
    // subtraction in Need cannot wrap.
    Need(1);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }

  uint16_t U16() {
    Need(2);
    // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
    uint16_t value = static_cast<uint16_t>(static_cast<uint8_t>(bytes_[pos_]) |
                                           (static_cast<uint8_t>(bytes_[pos_ + 1]) << 8));
    pos_ += 2;
    return value;
  }

  float F32() {
    Need(4);
    uint32_t bits = 0;
    // Starting at the last byte puts the first byte into the lowest eight bits, so the float is
    // read little-endian.
    for (int i = 3; i >= 0; --i) bits = (bits << 8) | static_cast<uint8_t>(bytes_[pos_ + i]);
    pos_ += 4;
    return std::bit_cast<float>(bits);
  }

  std::string ShortString() {
    // One length byte, so at most 255 characters, followed by the raw bytes without a terminator.
    size_t length = U8();
    Need(length);
    std::string text(bytes_.substr(pos_, length));
    pos_ += length;
    return text;
  }

 private:
  void Need(size_t count) const {
    if (bytes_.size() - pos_ < count) throw Z3dEndOfData{};
  }

  std::string_view bytes_;
  size_t pos_ = 0;
};

void ReadVector3(ByteReader& in, Vector3f& v) {
  v.x = in.F32();
  v.y = in.F32();
  v.z = in.F32();
}

// 32 bytes per vertex: position, normal and texture coordinates as eight floats. A repeated
// section replaces the earlier vertices.
void ReadVertices(ByteReader& in, TX2Z3D_Mesh& mesh) {
  int count = in.Count(32);
  mesh.Vertices.clear();
  mesh.Vertices.reserve(count);
  for (int i = 0; i < count; ++i) {
    TX2Z3D_Vertex vertex;
    ReadVector3(in, vertex.Position);
    ReadVector3(in, vertex.Normal);
    vertex.TexCoord.x = in.F32();
    vertex.TexCoord.y = in.F32();
    mesh.Vertices.push_back(vertex);
  }
}

void ReadTriangles(ByteReader& in, TX2Z3D_Mesh& mesh) {
  int count = in.Count(8);
  mesh.Triangles.clear();
  mesh.Triangles.reserve(count);
  for (int i = 0; i < count; ++i) {
    TX2Z3D_Triangle triangle;
    for (int32_t& index : triangle.Indices) index = in.U16();
    triangle.MaterialIndex = in.U16();
    mesh.Triangles.push_back(triangle);
  }
}

void ReadColor(ByteReader& in, ColorValue4f& color, bool withAlpha) {
  color.r = in.F32();
  color.g = in.F32();
  color.b = in.F32();
  if (withAlpha) color.a = in.F32();
}

// 45 bytes is the smallest material: eleven floats plus the length byte of an empty texture name.
// Specular and emissive keep the default material's alpha.
void ReadMaterials(ByteReader& in, TX2Z3D_Mesh& mesh) {
  int count = in.Count(45);
  mesh.Materials.assign(count, TX2Z3D_Material{});
  for (TX2Z3D_Material& material : mesh.Materials) {
    ReadColor(in, material.Diffuse, true);
    ReadColor(in, material.Specular, false);
    ReadColor(in, material.Emissive, false);
    material.Power = in.F32();
    material.TextureFileName = in.ShortString();
  }
}

// Sixteen floats, row by row, with no count, so this section always has the same size.
void ReadTransform(ByteReader& in, TX2Z3D_Mesh& mesh) {
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) mesh.Transform.At(row, col) = in.F32();
}

// A bone needs at least its name length byte and 16-bit entry count, each entry a 16-bit vertex
// index and a float.
void ReadBones(ByteReader& in, TX2Z3D_Mesh& mesh) {
  int count = in.Count(3);
  mesh.Bones.assign(count, TX2Z3D_Weights{});
  for (TX2Z3D_Weights& bone : mesh.Bones) {
    bone.BoneName = in.ShortString();
    int entries = in.Count(6);
    bone.VertexIndices.assign(entries, 0);
    bone.Weights.assign(entries, 0.0f);
    for (int k = 0; k < entries; ++k) {
      bone.VertexIndices[k] = in.U16();
      bone.Weights[k] = in.F32();
    }
  }
}

void ReadSections(ByteReader& in, TX2Z3D_Mesh& mesh) {
  // Sections may come in any order and repeat; the loop ends only when the data is used up, and a
  // section cut short throws out of it.
  while (!in.AtEnd()) {
    switch (in.U8()) {
      case Z3dTagVertices:
        ReadVertices(in, mesh);
        break;
      case Z3dTagTriangles:
        ReadTriangles(in, mesh);
        break;
      case Z3dTagMaterials:
        ReadMaterials(in, mesh);
        break;
      case Z3dTagTransform:
        ReadTransform(in, mesh);
        break;
      case Z3dTagBones:
        ReadBones(in, mesh);
        break;
      default:
        break;  // a stray byte between sections is passed over
    }
  }
}

// The reader's own message; the file's name is added by whoever read the bytes from a file.
TReport BytesNotRead(const char* message) {
  // The empty path and 0 leave the file fields blank; LoadZ3dFile adds the path through
  // ReadFailure.
  return {ReportTopic::Z3dRead, ReportSeverity::Error, "", 0, message};
}

TReport ReadFailure(std::string_view path, const std::string& message) {
  return {ReportTopic::Z3dRead, ReportSeverity::Error, std::string(path), 0,
          std::string(Z3dReadText) + message};
}

// ---- writing ----

class ByteWriter {
 public:
  explicit ByteWriter(std::string& bytes) : bytes_(bytes) {}

  void U8(uint8_t value) { bytes_.push_back(static_cast<char>(value)); }

  // Writes only the low 16 bits of the value; CheckWritable bounds counts and indices by
  // Z3dMaxCount before any writing.
  void U16(uint32_t value) {
    bytes_.push_back(static_cast<char>(value & 0xFF));
    bytes_.push_back(static_cast<char>((value >> 8) & 0xFF));
  }

  void F32(float value) {
    uint32_t bits = std::bit_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
  }

  void ShortString(const std::string& text) {
    // The length is cut to 8 bits; CheckWritable limits names to Z3dMaxNameLength first.
    U8(static_cast<uint8_t>(text.size()));
    bytes_.append(text);
  }

 private:
  std::string& bytes_;
};

bool FitsCount(size_t count) {
  return count <= static_cast<size_t>(Z3dMaxCount);
}
bool FitsIndex(int32_t index) {
  return index >= 0 && index <= Z3dMaxCount;
}

std::string TooMany(size_t count, const char* what) {
  return "The mesh has " + IntToStr(static_cast<long long>(count)) + " " + what +
         "; a z3d file holds at most " + IntToStr(Z3dMaxCount) + ".";
}

// The reason the format cannot hold the mesh, or "" when it can.
std::string CheckWritable(const TX2Z3D_Mesh& mesh) {
  // Only the first failing check is reported.
  if (!FitsCount(mesh.Vertices.size())) return TooMany(mesh.Vertices.size(), "vertices");
  if (!FitsCount(mesh.Triangles.size())) return TooMany(mesh.Triangles.size(), "triangles");
  if (!FitsCount(mesh.Materials.size())) return TooMany(mesh.Materials.size(), "materials");
  if (!FitsCount(mesh.Bones.size())) return TooMany(mesh.Bones.size(), "bones");
  for (size_t t = 0; t < mesh.Triangles.size(); ++t) {
    const TX2Z3D_Triangle& triangle = mesh.Triangles[t];
    bool fits = FitsIndex(triangle.Indices[0]) && FitsIndex(triangle.Indices[1]) &&
                FitsIndex(triangle.Indices[2]) && FitsIndex(triangle.MaterialIndex);
    if (!fits)
      return "Triangle " + IntToStr(static_cast<long long>(t)) + " has an index outside 0 to " +
             IntToStr(Z3dMaxCount) + ".";
  }
  for (const TX2Z3D_Material& material : mesh.Materials)
    if (material.TextureFileName.size() > Z3dMaxNameLength)
      return "The texture name \"" + material.TextureFileName + "\" is longer than " +
             IntToStr(Z3dMaxNameLength) + " bytes.";
  for (const TX2Z3D_Weights& bone : mesh.Bones) {
    if (bone.BoneName.size() > Z3dMaxNameLength)
      return "The bone name \"" + bone.BoneName + "\" is longer than " + IntToStr(Z3dMaxNameLength) +
             " bytes.";
    // WriteBones reads VertexIndices at the positions of Weights, so both lists must be equally
    // long.
    if (bone.VertexIndices.size() != bone.Weights.size())
      return "The bone \"" + bone.BoneName + "\" has " +
             IntToStr(static_cast<long long>(bone.VertexIndices.size())) + " vertex indices but " +
             IntToStr(static_cast<long long>(bone.Weights.size())) + " weights.";
    if (!FitsCount(bone.Weights.size()))
      return "The bone \"" + bone.BoneName + "\" has " +
             IntToStr(static_cast<long long>(bone.Weights.size())) + " entries; a z3d file holds at most " +
             IntToStr(Z3dMaxCount) + ".";
  }
  return "";
}

// With zUp, y and z of positions and normals change places; texture coordinates are written
// unchanged.
void WriteVertices(ByteWriter& out, const TX2Z3D_Mesh& mesh, bool zUp) {
  out.U8(Z3dTagVertices);
  out.U16(static_cast<uint32_t>(mesh.Vertices.size()));
  for (const TX2Z3D_Vertex& v : mesh.Vertices) {
    out.F32(v.Position.x);
    out.F32(zUp ? v.Position.z : v.Position.y);
    out.F32(zUp ? v.Position.y : v.Position.z);
    out.F32(v.Normal.x);
    out.F32(zUp ? v.Normal.z : v.Normal.y);
    out.F32(zUp ? v.Normal.y : v.Normal.z);
    out.F32(v.TexCoord.x);
    out.F32(v.TexCoord.y);
  }
}

// With the axes exchanged the second and third corners swap, so the winding stays right.
void WriteTriangles(ByteWriter& out, const TX2Z3D_Mesh& mesh, bool zUp) {
  out.U8(Z3dTagTriangles);
  out.U16(static_cast<uint32_t>(mesh.Triangles.size()));
  for (const TX2Z3D_Triangle& t : mesh.Triangles) {
    out.U16(static_cast<uint32_t>(t.Indices[0]));
    out.U16(static_cast<uint32_t>(zUp ? t.Indices[2] : t.Indices[1]));
    out.U16(static_cast<uint32_t>(zUp ? t.Indices[1] : t.Indices[2]));
    out.U16(static_cast<uint32_t>(t.MaterialIndex));
  }
}

void WriteMaterials(ByteWriter& out, const TX2Z3D_Mesh& mesh) {
  out.U8(Z3dTagMaterials);
  out.U16(static_cast<uint32_t>(mesh.Materials.size()));
  for (const TX2Z3D_Material& m : mesh.Materials) {
    for (float value : {m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a, m.Specular.r, m.Specular.g,
                        m.Specular.b, m.Emissive.r, m.Emissive.g, m.Emissive.b, m.Power})
      out.F32(value);
    out.ShortString(m.TextureFileName);
  }
}

// Exchanging y and z on both sides of the matrix: rows and columns in the order 1, 3, 2, 4.
void WriteTransform(ByteWriter& out, const TX2Z3D_Mesh& mesh, bool zUp) {
  // With zUp, row 1 column 0 is written from At(2, 0), and row 1 column 1 from At(2, 2).
  static constexpr int Straight[4] = {0, 1, 2, 3};
  static constexpr int Exchanged[4] = {0, 2, 1, 3};
  const int* order = zUp ? Exchanged : Straight;
  out.U8(Z3dTagTransform);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) out.F32(mesh.Transform.At(order[row], order[col]));
}

void WriteBones(ByteWriter& out, const TX2Z3D_Mesh& mesh) {
  out.U8(Z3dTagBones);
  out.U16(static_cast<uint32_t>(mesh.Bones.size()));
  for (const TX2Z3D_Weights& bone : mesh.Bones) {
    out.ShortString(bone.BoneName);
    out.U16(static_cast<uint32_t>(bone.Weights.size()));
    for (size_t k = 0; k < bone.Weights.size(); ++k) {
      out.U16(bone.VertexIndices[k]);
      out.F32(bone.Weights[k]);
    }
  }
}

TReport WriteFailure(std::string_view path, const std::string& reason) {
  // An empty reason leaves the fixed text without a trailing blank.
  std::string text = Z3dWriteText;
  if (!reason.empty()) text += " " + reason;
  return {ReportTopic::Z3dWrite, ReportSeverity::Error, std::string(path), 0, text};
}

}  // namespace

TStatus ReadZ3dBytes(std::string_view bytes, TX2Z3D_Mesh& mesh) {
  ByteReader in(bytes);
  try {
    // Any version above Z3dVersion is refused; equal or older ones are read with the same section
    // layout.
    if (in.U16() != Z3dMagic) return BytesNotRead(Z3dErrorBadMagic);
    if (in.U8() > Z3dVersion) return BytesNotRead(Z3dErrorTooNew);
    // The mesh is filled in place without clearing, so sections absent from the data keep what the
    // mesh already held.
    ReadSections(in, mesh);
  } catch (const Z3dEndOfData&) {
    return BytesNotRead(Z3dErrorEndOfFile);
  }
  return {};
}

TResult<std::string> WriteZ3dBytes(const TX2Z3D_Mesh& mesh, bool xFileZUp) {
  const std::string refusal = CheckWritable(mesh);
  if (!refusal.empty()) return TReport{ReportTopic::Z3dWrite, ReportSeverity::Error, "", 0, refusal};
  std::string bytes;
  // An estimate: 3 header bytes, 3 per section tag and count, 32 per vertex, 8 per triangle, 64
  // per material, 65 for the tagged transform; the string grows past it.
  bytes.reserve(3 + 3 + mesh.Vertices.size() * 32 + 3 + mesh.Triangles.size() * 8 + 3 +
                mesh.Materials.size() * 64 + 65 + 3);
  ByteWriter out(bytes);
  out.U16(Z3dMagic);
  out.U8(Z3dVersion);
  WriteVertices(out, mesh, xFileZUp);
  WriteTriangles(out, mesh, xFileZUp);
  WriteMaterials(out, mesh);
  WriteTransform(out, mesh, xFileZUp);
  if (!mesh.Bones.empty()) WriteBones(out, mesh);
  return bytes;
}

TStatus LoadZ3dFile(std::string_view path, std::unique_ptr<TX2Z3D_Mesh>& mesh) {
  return LoadZ3dFile(WorkingFolderLookup(), path, mesh);
}

TStatus LoadZ3dFile(const TContentFolders& folders, std::string_view path,
                    std::unique_ptr<TX2Z3D_Mesh>& mesh) {
  std::string bytes;
  if (!folders.ReadFileBytes(path, bytes)) {
    // errno is read right after the failed read, before FileExists or logging can change it; 0
    // becomes EIO so the message carries a number.
    int error = errno;
    std::string message = folders.FileExists(path) ? "E/A-Fehler " + IntToStr(error != 0 ? error : EIO)
                                                   : std::string(Z3dErrorFileNotFound);
    WriteLog("The file \"" + std::string(path) + "\" could not be loaded!", LogLevel::Error);
    return ReadFailure(path, message);
  }
  // The target pointer must be empty; this is checked only after the bytes were read, so a missing
  // file is reported first.
  if (mesh) return ReadFailure(path, Z3dErrorMeshNotEmpty);
  mesh = std::make_unique<TX2Z3D_Mesh>();
  if (const TStatus read = ReadZ3dBytes(bytes, *mesh); !read) return ReadFailure(path, read.Report().Reason);
  return {};
}

TStatus SaveZ3dFile(const TX2Z3D_Mesh& mesh, std::string_view path, const ConvertOptions& options) {
  // A refusal from CheckWritable is logged with its reason and nothing is written; a failed file
  // write returns a report without a reason.
  const TResult<std::string> bytes = WriteZ3dBytes(mesh, options.XFileZUp);
  if (!bytes) {
    const std::string& reason = bytes.Report().Reason;
    WriteLog("The z3d file \"" + std::string(path) + "\" was not written: " + reason, LogLevel::Error);
    return WriteFailure(path, reason);
  }
  if (!WriteFileBytes(path, bytes.Value())) {
    WriteLog("The z3d file \"" + std::string(path) + "\" could not be written!", LogLevel::Error);
    return WriteFailure(path, "");
  }
  return {};
}

}  // namespace zarv::engine
