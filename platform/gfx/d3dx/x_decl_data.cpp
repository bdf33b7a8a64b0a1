#include "platform/gfx/d3dx/x_decl_data.h"

#include <algorithm>
#include <bit>
#include <charconv>

namespace zarv::platform {

namespace {

constexpr uint32_t DeclTypeFloat2 = 1;
constexpr uint32_t DeclUsageTexCoord = 5;
constexpr uint32_t SecondSetUsageIndex = 1;
// D3DDECLTYPE_FLOAT16_4; D3DDECLTYPE_UNUSED and beyond hold no data.
constexpr uint32_t LastDeclType = 16;
// DWORDs of one value of each D3DDECLTYPE.
constexpr uint32_t DeclTypeDwords[LastDeclType + 1] = {1, 2, 3, 4, 1, 1, 1, 2, 1, 1, 2, 1, 2, 1, 1, 1, 2};
// MAXD3DDECLLENGTH: a declaration has no more elements than this.
constexpr uint32_t MaxDeclElements = 64;
// Deeper nesting than this is no .x file; the pass gives up instead of following it.
constexpr size_t MaxNesting = 256;
// The importer keeps this many colour sets per mesh; the tag set needs one of them.
constexpr uint32_t ImporterColourSets = 8;
// Source vertex numbers travel as floats, which hold whole numbers exactly up to here.
constexpr uint64_t MaxTaggedVertices = uint64_t{1} << 24;
// The green, blue and alpha of every tag colour: no file's vertex colour looks like this.
constexpr float TagGreen = -1.0f;
constexpr float TagBlue = -2.0f;
constexpr float TagAlpha = -3.0f;

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDelimiter(char c) {
  return c == '{' || c == '}' || c == ',' || c == ';';
}

bool IsSeparator(std::string_view token) {
  return token == "," || token == ";";
}

// Numbers and strings: the members of a data object, as opposed to the names of child objects.
bool IsValue(std::string_view token) {
  if (token.empty()) return false;
  const char c = token.front();
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == '"';
}

bool IsWord(std::string_view token) {
  return !token.empty() && !IsDelimiter(token.front()) && !IsValue(token);
}

// Tokens of a text .x file split the way Assimp's own parser splits them: runs of
// characters between white space and the delimiters { } , ; with "//" and "#" comments
// starting at a token. Strings are one token from quote to quote.
class XTextReader {
 public:
  XTextReader(std::string_view text, size_t start) : Text(text), At(std::min(start, text.size())) {}

  // The next token; empty at the end of the text.
  std::string_view Next() {
    SkipSpaceAndComments();
    if (At >= Text.size()) return {};
    const size_t start = At;
    const char c = Text[At];
    if (IsDelimiter(c)) {
      ++At;
    } else if (c == '"') {
      const size_t close = Text.find('"', At + 1);
      At = close == std::string_view::npos ? Text.size() : close + 1;
    } else {
      while (At < Text.size() && !IsSpace(Text[At]) && !IsDelimiter(Text[At])) ++At;
    }
    return Text.substr(start, At - start);
  }

  std::string_view Peek() {
    const size_t saved = At;
    const std::string_view token = Next();
    At = saved;
    return token;
  }

  // Just past the last token taken.
  size_t Offset() const { return At; }

 private:
  void SkipSpaceAndComments() {
    while (At < Text.size()) {
      const char c = Text[At];
      if (IsSpace(c)) {
        ++At;
      } else if (c == '#' || (c == '/' && At + 1 < Text.size() && Text[At + 1] == '/')) {
        while (At < Text.size() && Text[At] != '\n' && Text[At] != '\r') ++At;
      } else {
        return;
      }
    }
  }

  std::string_view Text;
  size_t At;
};

void SkipSeparators(XTextReader& reader, int most) {
  for (int i = 0; i < most && IsSeparator(reader.Peek()); ++i) reader.Next();
}

// An unsigned decimal DWORD and up to `separators` separators after it. Anything else
// is left to the caller, so that a "}" still closes its object.
bool ReadDword(XTextReader& reader, uint32_t* value, int separators = 2) {
  const std::string_view token = reader.Peek();
  if (token.empty() || token.front() < '0' || token.front() > '9') return false;
  const auto result = std::from_chars(token.data(), token.data() + token.size(), *value);
  if (result.ec != std::errc() || result.ptr != token.data() + token.size()) return false;
  reader.Next();
  SkipSeparators(reader, separators);
  return true;
}

// A number whose value the pass does not need (a position coordinate).
bool SkipNumber(XTextReader& reader) {
  const std::string_view token = reader.Next();
  if (!IsValue(token) || token.front() == '"') return false;
  SkipSeparators(reader, 2);
  return true;
}

std::string Decimal(uint64_t value) {
  return std::to_string(value);
}

std::string MeshWarning(size_t meshIndex, const std::string& reason) {
  return "DeclData block of mesh " + Decimal(meshIndex + 1) + " ignored: " + reason;
}

// What one DeclData block declares and, when usable, the second coordinates it holds.
struct DeclDataBlock {
  int SecondSetOffset = -1;  // in DWORDs from the start of a vertex; -1 when absent
  uint32_t SecondSetType = 0;
  uint32_t Stride = 0;  // DWORDs per vertex
  uint32_t DwordCount = 0;
  std::vector<D3DXVECTOR2> Coords;
};

class XDeclDataScanner {
 public:
  XDeclDataScanner(std::string_view text, size_t start) : Reader(text, start) {}

  // False when the structure of the file cannot be followed.
  bool Run(XDeclDataScan& scan);

 private:
  struct OpenObject {
    bool IsMesh = false;
    size_t Mesh = 0;
  };

  bool SkipToClosingBrace();
  bool ReadObjectHeader();
  bool ReadMeshMembers(XMeshSecondTexCoords& mesh);
  void ReadDeclData(XDeclDataScan& scan, const OpenObject* parent);
  std::string ReadDeclDataMembers(const XMeshSecondTexCoords* mesh, DeclDataBlock& block);
  std::string ReadDeclDataValues(const XMeshSecondTexCoords* mesh, DeclDataBlock& block);

  XTextReader Reader;
  uint64_t VertexTotal = 0;
};

// Past the "}" that closes the object the reader is in (templates, references and
// blocks given up on).
bool XDeclDataScanner::SkipToClosingBrace() {
  size_t depth = 1;
  for (;;) {
    const std::string_view token = Reader.Next();
    if (token.empty()) return false;
    if (token == "{") ++depth;
    if (token == "}" && --depth == 0) return true;
  }
}

// The optional name and GUID of a data object, and its "{".
bool XDeclDataScanner::ReadObjectHeader() {
  for (int i = 0; i < 3; ++i) {
    const std::string_view token = Reader.Next();
    if (token == "{") return true;
    if (token.empty() || IsDelimiter(token.front())) return false;
  }
  return false;
}

// The vertex count, positions and faces that open a Mesh object. The face list ends
// where Assimp stops reading it: one separator after the last index and one more at most.
bool XDeclDataScanner::ReadMeshMembers(XMeshSecondTexCoords& mesh) {
  if (!ReadDword(Reader, &mesh.VertexCount)) return false;
  for (uint64_t i = 0; i < uint64_t{3} * mesh.VertexCount; ++i) {
    if (!SkipNumber(Reader)) return false;
  }
  uint32_t faceCount = 0;
  if (!ReadDword(Reader, &faceCount)) return false;
  for (uint32_t f = 0; f < faceCount; ++f) {
    uint32_t cornerCount = 0;
    if (!ReadDword(Reader, &cornerCount)) return false;
    for (uint32_t c = 0; c < cornerCount; ++c) {
      uint32_t index = 0;
      if (!ReadDword(Reader, &index, f + 1 == faceCount && c + 1 == cornerCount ? 2 : 1)) return false;
    }
    if (f + 1 < faceCount) SkipSeparators(Reader, 1);
  }
  mesh.TagAt = Reader.Offset();
  mesh.FirstVertex = static_cast<uint32_t>(std::min(VertexTotal, MaxTaggedVertices));
  VertexTotal += mesh.VertexCount;
  return true;
}

// The element list and the DWORD count; an empty text when they are sound.
std::string XDeclDataScanner::ReadDeclDataMembers(const XMeshSecondTexCoords* mesh, DeclDataBlock& block) {
  uint32_t elementCount = 0;
  if (!ReadDword(Reader, &elementCount)) return "its element count is not a number";
  if (elementCount > MaxDeclElements) return "it declares " + Decimal(elementCount) + " vertex elements";
  for (uint32_t e = 0; e < elementCount; ++e) {
    uint32_t element[4];  // Type, Method, Usage, UsageIndex
    for (uint32_t& field : element) {
      if (!ReadDword(Reader, &field)) return "vertex element " + Decimal(e + 1) + " is incomplete";
    }
    const uint32_t type = element[0];
    if (type > LastDeclType)
      return "vertex element " + Decimal(e + 1) + " has the unknown type " + Decimal(type);
    if (element[2] == DeclUsageTexCoord && element[3] == SecondSetUsageIndex) {
      if (block.SecondSetOffset >= 0) return "it has two elements for the second texture coordinates";
      block.SecondSetOffset = static_cast<int>(block.Stride);
      block.SecondSetType = type;
    }
    block.Stride += DeclTypeDwords[type];
  }
  if (!ReadDword(Reader, &block.DwordCount)) return "its DWORD count is not a number";
  if (mesh && block.SecondSetOffset >= 0 && block.DwordCount != uint64_t{block.Stride} * mesh->VertexCount) {
    return "it holds " + Decimal(block.DwordCount) + " DWORDs where " + Decimal(mesh->VertexCount) +
           " vertices of " + Decimal(block.Stride) + " DWORDs need " +
           Decimal(uint64_t{block.Stride} * mesh->VertexCount);
  }
  return {};
}

// The data DWORDs up to the closing "}", keeping the second coordinates when they can be used.
std::string XDeclDataScanner::ReadDeclDataValues(const XMeshSecondTexCoords* mesh, DeclDataBlock& block) {
  const bool keep = mesh && block.SecondSetOffset >= 0 && block.SecondSetType == DeclTypeFloat2;
  const auto offset = static_cast<uint32_t>(std::max(block.SecondSetOffset, 0));
  for (uint32_t i = 0; i < block.DwordCount; ++i) {
    const std::string_view next = Reader.Peek();
    if (next.empty() || next == "}")
      return "its data ends after " + Decimal(i) + " of " + Decimal(block.DwordCount) + " DWORDs";
    uint32_t value = 0;
    if (!ReadDword(Reader, &value)) return "DWORD " + Decimal(i + 1) + " of its data is not a DWORD";
    if (!keep) continue;
    const uint32_t within = i % block.Stride;
    if (within == offset) block.Coords.push_back({std::bit_cast<float>(value), 0});
    if (within == offset + 1) block.Coords.back().y = std::bit_cast<float>(value);
  }
  if (Reader.Peek() != "}") return "it holds more data than its " + Decimal(block.DwordCount) + " DWORDs";
  Reader.Next();
  return {};
}

void XDeclDataScanner::ReadDeclData(XDeclDataScan& scan, const OpenObject* parent) {
  XMeshSecondTexCoords* mesh = parent && parent->IsMesh ? &scan.Meshes[parent->Mesh] : nullptr;
  DeclDataBlock block;
  std::string problem = ReadDeclDataMembers(mesh, block);
  if (problem.empty()) problem = ReadDeclDataValues(mesh, block);
  if (!problem.empty()) SkipToClosingBrace();
  if (!mesh) {
    scan.Warnings.push_back("DeclData block outside a mesh ignored");
    return;
  }
  const size_t meshIndex = parent->Mesh;
  if (!problem.empty()) {
    scan.Warnings.push_back(MeshWarning(meshIndex, problem));
  } else if (block.SecondSetOffset < 0) {
    // Nothing this loader reads: the mesh keeps its other data without a second set.
  } else if (block.SecondSetType != DeclTypeFloat2) {
    scan.Warnings.push_back(MeshWarning(meshIndex, "its second texture coordinates are of type " +
                                                       Decimal(block.SecondSetType) + ", not FLOAT2"));
  } else if (!mesh->Coords.empty()) {
    scan.Warnings.push_back(MeshWarning(meshIndex, "the mesh has second texture coordinates already"));
  } else {
    mesh->Coords = std::move(block.Coords);
  }
}

bool XDeclDataScanner::Run(XDeclDataScan& scan) {
  std::vector<OpenObject> open;
  for (;;) {
    const std::string_view token = Reader.Next();
    if (token.empty()) return true;
    if (token == "}") {
      if (!open.empty()) open.pop_back();
      continue;
    }
    if (token == "{") {  // a reference to a named object
      if (!SkipToClosingBrace()) return false;
      continue;
    }
    if (!IsWord(token)) continue;  // members of the object the reader is in
    if (token == "template") {
      if (!ReadObjectHeader() || !SkipToClosingBrace()) return false;
      continue;
    }
    if (!ReadObjectHeader() || open.size() >= MaxNesting) return false;
    const OpenObject* parent = open.empty() ? nullptr : &open.back();
    if (token == "Mesh") {
      XMeshSecondTexCoords mesh;
      if (!ReadMeshMembers(mesh)) return false;
      scan.Meshes.push_back(std::move(mesh));
      open.push_back({true, scan.Meshes.size() - 1});
    } else if (token == "DeclData") {
      ReadDeclData(scan, parent);
    } else {
      if (token == "MeshVertexColors" && parent && parent->IsMesh) ++scan.Meshes[parent->Mesh].ColourSets;
      open.push_back({});
    }
  }
}

bool IsTextXFile(std::string_view file) {
  return file.size() >= 16 && file.substr(0, 4) == "xof " && file.substr(8, 4) == "txt ";
}

// Where Assimp starts reading: the line after the 16-byte header.
size_t FirstLineEnd(std::string_view file) {
  const size_t end = file.find_first_of("\r\n", 16);
  return end == std::string_view::npos ? file.size() : end + 1;
}

void DropAllCoords(XDeclDataScan& scan) {
  for (XMeshSecondTexCoords& mesh : scan.Meshes) mesh.Coords.clear();
}

// Meshes whose colour sets are full cannot take the tag set; numbers beyond a float's
// whole numbers cannot be carried.
void CheckTaggable(XDeclDataScan& scan) {
  uint64_t total = 0;
  for (const XMeshSecondTexCoords& mesh : scan.Meshes) total += mesh.VertexCount;
  if (total > MaxTaggedVertices) {
    if (scan.HasSecondTexCoords())
      scan.Warnings.push_back("DeclData blocks ignored: the file has too many vertices");
    DropAllCoords(scan);
    return;
  }
  for (size_t i = 0; i < scan.Meshes.size(); ++i) {
    XMeshSecondTexCoords& mesh = scan.Meshes[i];
    if (mesh.ColourSets + 1 <= ImporterColourSets) continue;
    mesh.Tagged = false;
    if (mesh.Coords.empty()) continue;
    mesh.Coords.clear();
    scan.Warnings.push_back(MeshWarning(i, "the mesh has too many vertex colour sets to be matched"));
  }
}

void AppendTagSet(std::string& out, const XMeshSecondTexCoords& mesh) {
  out += "\nMeshVertexColors {\n" + Decimal(mesh.VertexCount) + ";\n";
  for (uint32_t v = 0; v < mesh.VertexCount; ++v) {
    out += Decimal(v) + ";" + Decimal(uint64_t{mesh.FirstVertex} + v) + ".0;-1.0;-2.0;-3.0;;";
    out += v + 1 == mesh.VertexCount ? ";\n" : ",\n";
  }
  out += "}\n";
}

}  // namespace

bool XDeclDataScan::HasSecondTexCoords() const {
  return std::any_of(Meshes.begin(), Meshes.end(),
                     [](const XMeshSecondTexCoords& mesh) { return !mesh.Coords.empty(); });
}

XDeclDataScan ScanXDeclData(std::string_view file) {
  XDeclDataScan scan;
  if (file.find("DeclData") == std::string_view::npos) return scan;
  if (!IsTextXFile(file)) {
    scan.Warnings.push_back("DeclData blocks ignored: they are read from text files only");
    return scan;
  }
  XDeclDataScanner scanner(file, FirstLineEnd(file));
  if (!scanner.Run(scan)) {
    DropAllCoords(scan);
    scan.Warnings.push_back("DeclData blocks ignored: the structure of the file could not be followed");
    return scan;
  }
  CheckTaggable(scan);
  return scan;
}

std::string TagSourceVertices(std::string_view file, const XDeclDataScan& scan) {
  std::string out;
  size_t copied = 0;
  for (const XMeshSecondTexCoords& mesh : scan.Meshes) {
    if (!mesh.Tagged || mesh.TagAt < copied || mesh.TagAt > file.size()) continue;
    out.append(file.substr(copied, mesh.TagAt - copied));
    copied = mesh.TagAt;
    AppendTagSet(out, mesh);
  }
  out.append(file.substr(copied));
  return out;
}

bool SourceVertexOfTag(float r, float g, float b, float a, uint32_t* sourceVertex) {
  if (g != TagGreen || b != TagBlue || a != TagAlpha) return false;
  if (!(r >= 0) || r >= static_cast<float>(MaxTaggedVertices) ||
      r != static_cast<float>(static_cast<uint32_t>(r)))
    return false;
  *sourceVertex = static_cast<uint32_t>(r);
  return true;
}

const D3DXVECTOR2* FindSecondTexCoord(const XDeclDataScan& scan, uint32_t sourceVertex) {
  auto after = std::upper_bound(
      scan.Meshes.begin(), scan.Meshes.end(), sourceVertex,
      [](uint32_t vertex, const XMeshSecondTexCoords& mesh) { return vertex < mesh.FirstVertex; });
  if (after == scan.Meshes.begin()) return nullptr;
  const XMeshSecondTexCoords& mesh = *(after - 1);
  const uint32_t within = sourceVertex - mesh.FirstVertex;
  if (within >= mesh.VertexCount || within >= mesh.Coords.size()) return nullptr;
  return &mesh.Coords[within];
}

}  // namespace zarv::platform
