// The .x text reader: the subset of the DirectX text format the converter needs, as a
// tree of typed data objects.
//
// Ten templates are understood (keywords matched without regard to case): Frame,
// FrameTransformMatrix, Mesh, MeshMaterialList, Material, TextureFilename, MeshNormals,
// MeshTextureCoords, SkinWeights and template declarations. Every other data object is
// skipped with everything nested in it, and references to named objects are skipped,
// not resolved. A keyword is only recognised at the brace depth of the innermost
// recognised object and only when a blank, brace or line end follows it.
//
// The reader is a single forward pass over the whole text. A value that does not parse
// as a number ends the reading: the objects built so far stay in the tree (the object
// being read keeps the values read before the error, its arrays the length their count
// gave them) and the load still succeeds. Binary and compressed files are not rejected;
// their body is scanned as text.
//
// Limits of the accepted input: counts must be 0 or more, and a count the rest of the
// text cannot hold (each entry needs a few characters) is malformed at once, so no
// array is ever sized beyond a small multiple of the file; floats must lie within the
// float range.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/geometry.h"
#include "engine/foundation/numbers.h"

namespace zarv::engine {

class TXTextReader;

// The faces of a mesh: each face a list of 32-bit signed indices, any length. Kept in
// one flat array (a big mesh has tens of thousands of small faces).
class TXFaceList {
 public:
  size_t size() const { return starts_.size() - 1; }
  bool empty() const { return size() == 0; }
  std::span<const int32_t> operator[](size_t face) const {
    return {indices_.data() + starts_[face], starts_[face + 1] - starts_[face]};
  }
  // The number of indices of all faces together.
  size_t IndexCount() const { return indices_.size(); }

  void clear() {
    starts_.assign(1, 0);
    indices_.clear();
  }
  void Reserve(size_t faces) { starts_.reserve(faces + 1); }
  // Starts a new, empty last face; AddIndex appends to it.
  void AddFace() { starts_.push_back(indices_.size()); }
  void AddIndex(int32_t index) {
    indices_.push_back(index);
    ++starts_.back();
  }
  void AddFace(std::initializer_list<int32_t> indices) {
    AddFace();
    for (int32_t index : indices) AddIndex(index);
  }

 private:
  std::vector<size_t> starts_{0};  // face f holds indices_[starts_[f] ... starts_[f + 1])
  std::vector<int32_t> indices_;
};

enum class TXDataKind {
  Generic,
  FileData,
  Frame,
  FrameTransformMatrix,
  Mesh,
  MeshNormals,
  MeshTextureCoords,
  MeshMaterialList,
  Material,
  TextureFilename,
  SkinWeights,
  Template
};

class TXData_Obj {
 public:
  explicit TXData_Obj(TXDataKind kind = TXDataKind::Generic) : Kind(kind) {}
  virtual ~TXData_Obj() = default;
  TXData_Obj(const TXData_Obj&) = delete;
  TXData_Obj& operator=(const TXData_Obj&) = delete;

  // The details text of this object alone, each line starting with `indent`.
  virtual std::string Describe(const std::string& indent, char decimalSeparator) const;
  // Reads the body from the position after the keyword's stop character.
  virtual void ParseBody(TXTextReader& reader);

  // The first child of the given class, or nullptr.
  template <class T>
  T* FirstChild() const {
    for (TXData_Obj* child : Children)
      if (child->Kind == T::ClassKind) return static_cast<T*>(child);
    return nullptr;
  }

  const TXDataKind Kind;
  TXData_Obj* Parent = nullptr;       // the enclosing recognised object; none for the root
  std::vector<TXData_Obj*> Children;  // owned by the root, in file order
};

class TXFileData : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::FileData;
  TXFileData() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;

  bool IsText = false;
  uint16_t MajorVersion = 0;
  uint16_t MinorVersion = 0;
  bool Float64 = false;
  // Every recognised object of the file in file order; the root owns them.
  std::vector<std::unique_ptr<TXData_Obj>> AllObjects;
  // Why the reading stopped before the end of the text ("" when it did not), and where.
  std::string StopReason;
  size_t StopOffset = 0;
  size_t StopLine = 0;  // 1-based line of StopOffset (0 when the reading did not stop)
};

class TXData_Frame : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::Frame;
  TXData_Frame() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::string Name;
};

class TXData_FrameTransformMatrix : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::FrameTransformMatrix;
  TXData_FrameTransformMatrix() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  Matrix4f Matrix;
};

class TXData_Mesh : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::Mesh;
  TXData_Mesh() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::vector<Vector3f> Vertices;
  TXFaceList Faces;

 protected:
  TXData_Mesh(TXDataKind kind) : TXData_Obj(kind) {}
  std::string DescribeAs(const std::string& indent, char decimalSeparator, const char* title,
                         const char* listTitle) const;
};

// Same layout as a mesh: Normals in place of Vertices, FaceNormals in place of Faces.
class TXData_MeshNormals : public TXData_Mesh {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::MeshNormals;
  TXData_MeshNormals() : TXData_Mesh(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;

  std::vector<Vector3f>& Normals = Vertices;
  TXFaceList& FaceNormals = Faces;
};

class TXData_MeshTextureCoords : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::MeshTextureCoords;
  TXData_MeshTextureCoords() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::vector<Vector2f> TexCoords;
};

class TXData_MeshMaterialList : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::MeshMaterialList;
  TXData_MeshMaterialList() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::vector<int32_t> FaceMaterials;
};

class TXData_Material : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::Material;
  TXData_Material() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::string Name;
  ColorValue4f Diffuse;
  ColorValue4f Specular;  // alpha stays 0
  ColorValue4f Emissive;  // alpha stays 0
  float Power = 0;
};

class TXData_TextureFilename : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::TextureFilename;
  TXData_TextureFilename() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::string FileName;  // exactly as between the quotes
};

class TXData_SkinWeights : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::SkinWeights;
  TXData_SkinWeights() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;

  std::string Name;                     // the bone frame's name
  std::vector<uint16_t> VertexIndices;  // larger indices keep their low 16 bits
  std::vector<float> Weights;
};

// A template declaration: read and dropped, a leaf of the tree.
class TXData_Template : public TXData_Obj {
 public:
  static constexpr TXDataKind ClassKind = TXDataKind::Template;
  TXData_Template() : TXData_Obj(ClassKind) {}
  std::string Describe(const std::string& indent, char decimalSeparator) const override;
  void ParseBody(TXTextReader& reader) override;
};

// Replaces `root` with a new tree read from the file. Returns false when the file
// cannot be read (`root` then holds a new, empty tree); true otherwise, also when
// malformed text ended the reading early. The decimal separator is '.' while the file
// is read and is restored on every path.
bool LoadXFile(std::string_view path, std::unique_ptr<TXFileData>& root);

// Reads the text of an .x file into `root`, which should be new.
void ParseXText(std::string_view text, TXFileData& root);

// Appends CR LF and the details text of `object`, then the same for each descendant
// with the indent two blanks longer, down to MaxDescribedLevel: deeper objects keep that
// level's indent, and a note says so before the first of them. Without the bound the text
// of a deeply nested file would grow with the square of its depth (4,000 nested frames
// made 32 MB of blanks). Numbers are written with decimalSeparator.
void DescribeTree(const TXData_Obj& object, std::string& text, const std::string& indent,
                  char decimalSeparator = ContentDecimalSeparator);

inline constexpr size_t MaxDescribedLevel = 32;

// The walk of DescribeTree, an object at a time: `take` gets each object's CR LF and
// text (and the note). The walk stops when `take` returns false; then so does this.
bool DescribeTreeInPieces(const TXData_Obj& object, const std::string& indent,
                          const std::function<bool(std::string_view text)>& take,
                          char decimalSeparator = ContentDecimalSeparator);

}  // namespace zarv::engine
