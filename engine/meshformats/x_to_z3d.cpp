/*
 * Turns a parsed .x tree into z3d meshes and files. BuildZ3dMesh walks one X mesh: BakeFrames
 * multiplies the frame matrices above it, every face corner becomes its own vertex, faces are
 * fanned into triangles that must name a held material, and CopyMaterials and CopyBones add the
 * rest, with default-filled corners counted and reported once per mesh. PrepareZ3dOutputs builds
 * every mesh before anything else, so one malformed mesh fails the whole file, then welds, drops
 * and names separate outputs or merges them into one. ConvertXToZ3d writes the prepared outputs
 * and refuses any whose path repeats an earlier one regardless of case.
 */
#include "engine/meshformats/x_to_z3d.h"

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/foundation/numbers.h"
#include "engine/foundation/strings.h"
#include "engine/meshformats/mesh_operations.h"
#include "engine/meshformats/z3d_file.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

using namespace zarv::platform;

namespace {

std::string Int(long long value) {
  return IntToStr(value);
}

// M = M(innermost frame) x ... x M(outermost frame); the innermost named frame names
// the mesh.
Matrix4f BakeFrames(const TXData_Mesh& xMesh, std::string& name) {
  Matrix4f m = IdentityMatrix;
  // The walk starts at the mesh's parent and moves outwards, so each product puts the next outer
  // frame on the right: for a mesh in frame A inside frame B, m ends as M(A) x M(B). Parents that
  // are not frames, and frames without a FrameTransformMatrix child, add nothing.
  for (const TXData_Obj* object = xMesh.Parent; object != nullptr; object = object->Parent) {
    if (object->Kind != TXDataKind::Frame) continue;
    const auto& frame = static_cast<const TXData_Frame&>(*object);
    // Only an empty name is filled, so the innermost frame with a non-empty name wins; the caller
    // passes the freshly reset mesh's name.
    if (name.empty()) name = frame.Name;
    if (const auto* matrix = frame.FirstChild<TXData_FrameTransformMatrix>())
      D3DXMatrixMultiply(&m, &m, &matrix->Matrix);
  }
  return m;
}

TX2Z3D_Material ConvertMaterial(const TXData_Material& x, const ConvertOptions& options) {
  TX2Z3D_Material material;
  material.Diffuse = x.Diffuse;
  // White means r, g and b each exactly 1.0; with RemoveSpecular such a material keeps the
  // Specular of a default TX2Z3D_Material. Specular and emissive are stored with alpha 0.
  bool whiteSpecular = x.Specular.r == 1.0f && x.Specular.g == 1.0f && x.Specular.b == 1.0f;
  if (!(options.RemoveSpecular && whiteSpecular))
    material.Specular = {x.Specular.r, x.Specular.g, x.Specular.b, 0};
  material.Emissive = {x.Emissive.r, x.Emissive.g, x.Emissive.b, 0};
  material.Power = x.Power;
  if (const auto* texture = x.FirstChild<TXData_TextureFilename>())
    material.TextureFileName = texture->FileName;
  return material;
}

void CopyMaterials(const TXData_MeshMaterialList* list, const ConvertOptions& options, TX2Z3D_Mesh& mesh) {
  // One white, opaque material, so material 0, which every face of a list-less mesh uses, exists;
  // MaterialCountOf answers 1 for this case to match.
  if (list == nullptr) {
    TX2Z3D_Material plain;
    plain.Diffuse = {1, 1, 1, 1};
    mesh.Materials.push_back(plain);
    return;
  }
  // Only Material children are copied, in child order, which is the order the face material
  // numbers index.
  for (const TXData_Obj* child : list->Children)
    if (child->Kind == TXDataKind::Material)
      mesh.Materials.push_back(ConvertMaterial(static_cast<const TXData_Material&>(*child), options));
}

// The materials CopyMaterials gives: the list's Material children, or the one plain
// material of a mesh without a list. Materials only referenced by name are not counted.
size_t MaterialCountOf(const TXData_MeshMaterialList* list) {
  if (list == nullptr) return 1;
  size_t count = 0;
  for (const TXData_Obj* child : list->Children)
    if (child->Kind == TXDataKind::Material) ++count;
  return count;
}

void CopyBones(const TXData_Mesh& xMesh, TX2Z3D_Mesh& mesh) {
  for (const TXData_Obj* child : xMesh.Children) {
    if (child->Kind != TXDataKind::SkinWeights) continue;
    const auto& weights = static_cast<const TXData_SkinWeights&>(*child);
    mesh.Bones.push_back(TX2Z3D_Weights{weights.Name, weights.VertexIndices, weights.Weights});
  }
}

// Counts of the corners that fell back to a default, reported once per mesh.
struct CornerFallbacks {
  size_t MissingNormals = 0;
  size_t MissingTexCoords = 0;
  size_t MissingMaterials = 0;
};

std::string MeshLabel(const TX2Z3D_Mesh& mesh) {
  return mesh.Name.empty() ? std::string("a mesh without a named frame") : "the mesh \"" + mesh.Name + "\"";
}

void ReportFallbacks(const CornerFallbacks& fallbacks, const TX2Z3D_Mesh& mesh,
                     std::vector<std::string>* warnings) {
  // A count of 0 is silent; any other count becomes one sentence, logged as a warning and also
  // appended to `warnings` when the caller gave a list.
  auto note = [&](size_t count, const std::string& what) {
    if (count == 0) return;
    std::string text = "In " + MeshLabel(mesh) + " " + Int(static_cast<long long>(count)) + " " + what;
    WriteLog(text, LogLevel::Warning);
    if (warnings) warnings->push_back(text);
  };
  note(fallbacks.MissingNormals, "corners have no valid normal index and get the normal (0, 0, 1).");
  note(fallbacks.MissingTexCoords, "corners name a vertex without texture coordinates and get (0, 0).");
  note(fallbacks.MissingMaterials, "faces have no entry in the material list and get material 0.");
}

// A face the mesh cannot hold: the conversion of the file stops.
TReport MalformedMesh(std::string reason) {
  return {ReportTopic::Message, ReportSeverity::Error, "", 0, std::move(reason)};
}

}  // namespace

TStatus BuildZ3dMesh(const TXData_Mesh& xMesh, const ConvertOptions& options, TX2Z3D_Mesh& mesh,
                     std::vector<std::string>* warnings) {
  // The reset drops anything a reused mesh held and leaves Name empty for BakeFrames to fill.
  mesh = TX2Z3D_Mesh();
  const Matrix4f m = BakeFrames(xMesh, mesh.Name);
  // With SubmeshLocalPosAsGlobal the stored transform, and the one applied to positions below, is
  // the identity. The normal matrix is the baked m with its translation row cleared, so directions
  // turn but do not move.
  mesh.Transform = options.SubmeshLocalPosAsGlobal ? IdentityMatrix : m;
  Matrix4f normalMatrix = m;
  normalMatrix.m41 = normalMatrix.m42 = normalMatrix.m43 = 0;

  const auto* normals = xMesh.FirstChild<TXData_MeshNormals>();
  const auto* texCoords = xMesh.FirstChild<TXData_MeshTextureCoords>();
  const auto* materialList = xMesh.FirstChild<TXData_MeshMaterialList>();
  const size_t vertexCount = xMesh.Vertices.size();
  const size_t materialCount = MaterialCountOf(materialList);
  CornerFallbacks fallbacks;

  // Exactly one vertex per corner is added. Triangles are reserved for corners / 3 + 1, enough for
  // an all-triangle mesh; 10 quads have 40 corners and reserve 14 for 20 triangles, and the vector
  // grows past that.
  const size_t corners = xMesh.Faces.IndexCount();
  mesh.Vertices.reserve(corners);
  mesh.Triangles.reserve(corners / 3 + 1);

  // Corners share X vertices and normals: each is transformed once.
  std::vector<Vector3f> positions(vertexCount);
  for (size_t v = 0; v < vertexCount; ++v) positions[v] = TransformPoint(xMesh.Vertices[v], mesh.Transform);
  std::vector<Vector3f> turnedNormals;
  // Under AllNormalsUp no file normal is ever used, so none is turned. Each turned normal is
  // normalised again, as the frame matrices may scale.
  if (normals != nullptr && !options.AllNormalsUp) {
    turnedNormals.resize(normals->Normals.size());
    for (size_t n = 0; n < turnedNormals.size(); ++n) {
      Vector3f turned = TransformPoint(normals->Normals[n], normalMatrix);
      D3DXVec3Normalize(&turnedNormals[n], &turned);
    }
  }

  for (size_t f = 0; f < xMesh.Faces.size(); ++f) {
    const std::span<const int32_t> face = xMesh.Faces[f];
    const int32_t first = mesh.VertexCount();
    for (size_t k = 0; k < face.size(); ++k) {
      const int32_t v = face[k];
      if (v < 0 || static_cast<size_t>(v) >= vertexCount) {
        return MalformedMesh("Face " + Int(static_cast<long long>(f)) + " of " + MeshLabel(mesh) +
                             " names the vertex " + Int(v) + ", but the mesh has " +
                             Int(static_cast<long long>(vertexCount)) + " vertices.");
      }
      TX2Z3D_Vertex vertex;
      vertex.Position = positions[v];
      vertex.Normal = Vector3f{0, 0, 1};
      // n stays 0 when the mesh has no normals or the corner has no entry; it is kept in Spare[1]
      // beside the X vertex number in Spare[0].
      int32_t n = 0;
      if (normals != nullptr) {
        const auto& faceNormals = normals->FaceNormals;
        // A corner is known only if its face and position k both appear in the normals' face
        // lists; a short list counts a fallback rather than failing. A known index is
        // range-checked even under AllNormalsUp, so a bad normal index fails the mesh either way.
        const bool known = f < faceNormals.size() && k < faceNormals[f].size();
        n = known ? faceNormals[f][k] : 0;
        if (known && (n < 0 || static_cast<size_t>(n) >= normals->Normals.size())) {
          return MalformedMesh("Face " + Int(static_cast<long long>(f)) + " of " + MeshLabel(mesh) +
                               " names the normal " + Int(n) + ", but the mesh has " +
                               Int(static_cast<long long>(normals->Normals.size())) + " normals.");
        }
        if (!options.AllNormalsUp) {
          if (known)
            vertex.Normal = turnedNormals[n];
          else
            ++fallbacks.MissingNormals;
        }
      }
      // Texture coordinates are looked up by X vertex number, not by corner; a vertex past the end
      // of the list keeps the vertex's default TexCoord.
      if (texCoords != nullptr) {
        if (static_cast<size_t>(v) < texCoords->TexCoords.size())
          vertex.TexCoord = texCoords->TexCoords[v];
        else
          ++fallbacks.MissingTexCoords;
      }
      vertex.Spare[0] = v;
      vertex.Spare[1] = n;
      mesh.Vertices.push_back(vertex);
    }
    // A face of fewer than 3 corners keeps its vertices but adds no triangle, and its material is
    // neither read nor checked.
    if (face.size() < 3) continue;
    int32_t material = 0;
    if (materialList != nullptr) {
      if (f < materialList->FaceMaterials.size())
        material = materialList->FaceMaterials[f];
      else
        ++fallbacks.MissingMaterials;
    }
    // The range is checked first so that a negative number is reported as out of range rather than
    // as a missing material.
    if (material < 0 || material > 65535) {
      return MalformedMesh("Face " + Int(static_cast<long long>(f)) + " of " + MeshLabel(mesh) +
                           " has the material number " + Int(material) + ", outside 0 to 65535.");
    }
    // A triangle must point at a material the file holds, or the z3d file is unusable.
    if (static_cast<size_t>(material) >= materialCount) {
      return MalformedMesh("Face " + Int(static_cast<long long>(f)) + " of " + MeshLabel(mesh) +
                           " names the material " + Int(material) + ", but the mesh has " +
                           Int(static_cast<long long>(materialCount)) + " materials.");
    }
    // Fan around the first corner: corners 10, 11, 12, 13 give (10, 11, 12) and (10, 12, 13); n
    // corners give n - 2 triangles.
    for (size_t k = 1; k + 1 < face.size(); ++k) {
      TX2Z3D_Triangle triangle;
      triangle.Indices[0] = first;
      triangle.Indices[1] = first + static_cast<int32_t>(k);
      triangle.Indices[2] = first + static_cast<int32_t>(k) + 1;
      triangle.MaterialIndex = material;
      mesh.Triangles.push_back(triangle);
    }
  }
  // Materials are added only after all faces, so the material check above relies on
  // MaterialCountOf counting exactly what CopyMaterials pushes.
  CopyMaterials(materialList, options, mesh);
  CopyBones(xMesh, mesh);
  ReportFallbacks(fallbacks, mesh, warnings);
  return {};
}

std::string Z3dOutputBase(std::string_view xPath) {
  return ChangeFileExt(xPath, "");
}

// An empty mesh name contributes an empty part, so every unnamed mesh gets base + "_.z3d"; the
// second such output is refused as a clash in ConvertXToZ3d.
std::string MeshNameForFile(const std::string& meshName) {
  std::string name = meshName;
  SanitizeFileName(name, '_', false);
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 32) c = '_';
  return name;
}

bool PrepareZ3dOutputs(const TXFileData* root, std::string_view xPath, const ConvertOptions& options,
                       std::vector<TZ3dOutput>& outputs, TConvertReport& report) {
  outputs.clear();
  if (root == nullptr || root->AllObjects.empty()) {
    report.Error = "The X file holds no objects.";
    return false;
  }
  std::vector<std::unique_ptr<TX2Z3D_Mesh>> meshes;
  // Objects other than meshes are skipped; a file with objects but no mesh is no failure and goes
  // on with an empty list.
  for (const auto& object : root->AllObjects) {
    if (object->Kind != TXDataKind::Mesh) continue;
    auto mesh = std::make_unique<TX2Z3D_Mesh>();
    const TStatus built =
        BuildZ3dMesh(static_cast<const TXData_Mesh&>(*object), options, *mesh, &report.Warnings);
    if (!built) {
      report.Error = built.Report().Reason;
      return false;
    }
    meshes.push_back(std::move(mesh));
  }
  report.HeldNoMesh = meshes.empty();

  const std::string base = Z3dOutputBase(xPath);
  // Separate meshes are welded before unused materials are dropped, and each path is base + "_" +
  // mesh name + ".z3d".
  if (options.SeparateFiles) {
    for (auto& mesh : meshes) {
      if (options.OptimizeVertices) WeldIdenticalVertices(*mesh);
      if (options.OptimizeMaterials) DropUnusedMaterials(*mesh);
      std::string path = base + "_" + MeshNameForFile(mesh->Name) + ".z3d";
      outputs.push_back(TZ3dOutput{std::move(path), std::move(mesh)});
    }
    return true;
  }

  std::unique_ptr<TX2Z3D_Mesh> single;
  // A single mesh is moved over unchanged; zero meshes, like several, go through MergeMeshes into
  // a fresh mesh.
  if (meshes.size() == 1) {
    single = std::move(meshes.front());
  } else {
    single = std::make_unique<TX2Z3D_Mesh>();
    if (!MergeMeshes(meshes, *single)) {
      size_t vertices = 0, triangles = 0, materials = 0;
      for (const auto& mesh : meshes) {
        vertices += mesh->Vertices.size();
        triangles += mesh->Triangles.size();
        materials += mesh->Materials.size();
      }
      report.Error = "The meshes together have " + Int(static_cast<long long>(vertices)) + " vertices, " +
                     Int(static_cast<long long>(triangles)) + " triangles and " +
                     Int(static_cast<long long>(materials)) +
                     " materials; one z3d file holds at most 65535 of each.";
      return false;
    }
  }
  // The merged mesh drops unused materials before welding, the reverse of the separate-files
  // order.
  if (options.OptimizeMaterials) DropUnusedMaterials(*single);
  if (options.OptimizeVertices) WeldIdenticalVertices(*single);
  outputs.push_back(TZ3dOutput{base + ".z3d", std::move(single)});
  return true;
}

namespace {

// The first output whose file is the same as this one's where letter case is ignored
// (the simulator's file systems), also when it is spelt the same; nullptr otherwise.
const TZ3dOutput* EarlierOutputOfTheSameName(const std::vector<TZ3dOutput>& outputs, size_t index) {
  // Only earlier outputs are compared, so the first of a clashing group is written and each later
  // one is refused.
  for (size_t j = 0; j < index; ++j)
    if (SameTextNoCase(outputs[j].Path, outputs[index].Path)) return &outputs[j];
  return nullptr;
}

std::string CapitalFirst(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// Why a later output is not written over an earlier one's file.
std::string OutputClashText(const TZ3dOutput& later, const TZ3dOutput& earlier) {
  const std::string head =
      CapitalFirst(MeshLabel(*later.Mesh)) + " was not written: its file \"" + later.Path + "\" ";
  if (later.Path == earlier.Path) return head + "is already the file of " + MeshLabel(*earlier.Mesh) + ".";
  return head + "differs only in letter case from \"" + earlier.Path + "\" (" + MeshLabel(*earlier.Mesh) +
         ").";
}

// The file's note when it gave no mesh: the merged output is an empty z3d, separate files
// give none.
std::string NoMeshText(std::string_view xPath, const TConvertReport& result, bool separateFiles) {
  const std::string head = "\"" + std::string(xPath) + "\" holds no mesh: ";
  if (separateFiles) return head + "no .z3d was written.";
  return head + (result.WrittenFiles.empty() ? "no .z3d was written." : "the .z3d written is empty.");
}

}  // namespace

bool ConvertXToZ3d(const TXFileData* root, std::string_view xPath, const ConvertOptions& options,
                   TConvertReport* report) {
  // Without a caller's report a local one collects the results, so the rest never checks for null.
  TConvertReport local;
  TConvertReport& result = report ? *report : local;
  std::vector<TZ3dOutput> outputs;
  if (!PrepareZ3dOutputs(root, xPath, options, outputs, result)) {
    WriteLog("\"" + std::string(xPath) + "\" was not converted: " + result.Error, LogLevel::Error);
    return false;
  }
  // A refused or failed output does not stop the loop, and the result stays true once preparation
  // succeeded.
  for (size_t i = 0; i < outputs.size(); ++i) {
    const TZ3dOutput& output = outputs[i];
    if (const TZ3dOutput* earlier = EarlierOutputOfTheSameName(outputs, i)) {
      result.FailedFiles.push_back(output.Path);
      result.Problems.push_back(OutputClashText(output, *earlier));
      WriteLog(result.Problems.back(), LogLevel::Error);
      continue;
    }
    // SaveZ3dFile has already logged the failure; its report is passed to the user and the path is
    // recorded as failed.
    if (const TStatus saved = SaveZ3dFile(*output.Mesh, output.Path, options)) {
      result.WrittenFiles.push_back(output.Path);
    } else {
      ReportToUser(saved.Report());
      result.FailedFiles.push_back(output.Path);
      result.Problems.push_back("\"" + output.Path + "\" could not be written.");
    }
  }
  if (result.HeldNoMesh) {
    result.Problems.push_back(NoMeshText(xPath, result, options.SeparateFiles));
    WriteLog(result.Problems.back(), LogLevel::Warning);
  }
  return true;
}

}  // namespace zarv::engine
