// Writing meshes in the DirectX text format.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/fs/content_path.h"
#include "platform/gfx/d3dx/d3dx_mesh.h"
#include "platform/gfx/d3dx/d3dx_texture.h"

namespace zarv::platform {

namespace {

// Written into the DeclData header as the type and usage of its single element, whose usage index
// is 1.
constexpr DWORD DeclTypeFloat2 = 1;
constexpr DWORD DeclUsageTexCoord = 5;

// Six decimals with '.', whatever the locale; never "nan" or "inf", which no reader takes.
std::string Number(float value) {
  if (!std::isfinite(value)) value = 0;
  char buffer[64];
  // Fixed notation with six decimals ignores the locale, so 0.5f becomes "0.500000"; even the
  // largest float takes 39 digits plus sign, point and decimals, which fits the 64-byte buffer.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
  return std::string(buffer, result.ptr);
}

std::string Integer(uint64_t value) {
  return std::to_string(value);
}

float ReadFloat(const uint8_t* p) {
  float value;
  std::memcpy(&value, p, 4);
  return value;
}

// Items of a list are separated by "," and the list ends with ";".
const char* ListEnd(size_t index, size_t count) {
  // With count 3, indices 0 and 1 get "," and index 2 gets ";".
  return index + 1 == count ? ";" : ",";
}

// Writes the vertex count, then reads `components` floats at `offset` inside each vertex's stride,
// each ending in ";", so a position line reads like "1.000000;0.000000;2.000000;,".
void WriteVectors(std::string& out, const ID3DXMesh& mesh, int offset, int components) {
  const FvfLayout& layout = mesh.VertexLayout();
  const DWORD count = mesh.GetNumVertices();
  out += "  " + Integer(count) + ";\n";
  for (DWORD i = 0; i < count; ++i) {
    const uint8_t* vertex = mesh.VertexData() + static_cast<size_t>(i) * layout.Size + offset;
    out += "  ";
    for (int c = 0; c < components; ++c) out += Number(ReadFloat(vertex + 4 * c)) + ";";
    out += ListEnd(i, count);
    out += "\n";
  }
}

// Every face is written as a triangle of three 16-bit indices, "3;a,b,c;" plus the list separator.
void WriteFaces(std::string& out, const ID3DXMesh& mesh) {
  const DWORD count = mesh.GetNumFaces();
  const uint16_t* indices = mesh.IndexData();
  out += "  " + Integer(count) + ";\n";
  for (DWORD f = 0; f < count; ++f) {
    out += "  3;" + Integer(indices[f * 3]) + "," + Integer(indices[f * 3 + 1]) + "," +
           Integer(indices[f * 3 + 2]) + ";" + ListEnd(f, count) + "\n";
  }
}

// Fields go in the order the text format expects: diffuse RGBA, power, specular RGB, emissive RGB,
// with ";;" closing each colour; ambient is not written.
void WriteMaterial(std::string& out, const D3DMATERIAL9& m, const char* textureFile) {
  out += "  Material {\n";
  out += "   " + Number(m.Diffuse.r) + ";" + Number(m.Diffuse.g) + ";" + Number(m.Diffuse.b) + ";" +
         Number(m.Diffuse.a) + ";;\n";
  out += "   " + Number(m.Power) + ";\n";
  out += "   " + Number(m.Specular.r) + ";" + Number(m.Specular.g) + ";" + Number(m.Specular.b) + ";;\n";
  out += "   " + Number(m.Emissive.r) + ";" + Number(m.Emissive.g) + ";" + Number(m.Emissive.b) + ";;\n";
  if (textureFile && *textureFile) {
    std::string name;
    for (const char* c = textureFile; *c; ++c) {
      if (*c == '"') continue;  // a quote would end the string early
      name += *c;
    }
    out += "   TextureFilename {\n    \"" + name + "\";\n   }\n";
  }
  out += "  }\n";
}

void WriteMaterialList(std::string& out, const ID3DXMesh& mesh, const D3DXMATERIAL* materials,
                       DWORD numMaterials) {
  const DWORD faces = mesh.GetNumFaces();
  const DWORD* attributes = mesh.AttributeData();
  DWORD highest = 0;
  for (DWORD f = 0; f < faces; ++f) highest = std::max(highest, attributes[f]);
  // The count is at least the highest attribute plus one, so every face refers to a written
  // material: two caller materials and a highest attribute of 3 give four, the last two plain.
  // With no faces the highest stays 0, giving one material.
  const DWORD materialCount =
      materials && numMaterials > 0 ? std::max(numMaterials, highest + 1) : highest + 1;
  out += " MeshMaterialList {\n";
  out += "  " + Integer(materialCount) + ";\n";
  out += "  " + Integer(faces) + ";\n";
  for (DWORD f = 0; f < faces; ++f) out += "  " + Integer(attributes[f]) + ListEnd(f, faces) + "\n";
  D3DMATERIAL9 plain;
  // Attributes beyond the caller's materials are written with this white diffuse material.
  plain.Diffuse = {1, 1, 1, 1};
  for (DWORD i = 0; i < materialCount; ++i) {
    if (materials && i < numMaterials) {
      WriteMaterial(out, materials[i].MatD3D, materials[i].pTextureFilename);
    } else {
      WriteMaterial(out, plain, nullptr);
    }
  }
  out += " }\n";
}

// The one DeclData element is a float pair, so the data holds two DWORDs per vertex, each float
// written as its raw 32-bit pattern in decimal; 1.0f becomes 1065353216.
void WriteSecondTexCoords(std::string& out, const ID3DXMesh& mesh) {
  const FvfLayout& layout = mesh.VertexLayout();
  const DWORD count = mesh.GetNumVertices();
  out += " DeclData {\n";
  out += "  1;\n";
  out += "  " + Integer(DeclTypeFloat2) + ";0;" + Integer(DeclUsageTexCoord) + ";1;;\n";
  out += "  " + Integer(static_cast<uint64_t>(count) * 2) + ";\n";
  for (DWORD i = 0; i < count; ++i) {
    const uint8_t* vertex = mesh.VertexData() + static_cast<size_t>(i) * layout.Size + layout.TexCoord[1];
    out += "  " + Integer(std::bit_cast<uint32_t>(ReadFloat(vertex))) + "," +
           Integer(std::bit_cast<uint32_t>(ReadFloat(vertex + 4))) + ListEnd(i, count) + "\n";
  }
  out += " }\n";
}

}  // namespace

HRESULT WriteMeshAsXText(ID3DXMesh* mesh, const D3DXMATERIAL* materials, DWORD numMaterials,
                         std::string* text) {
  if (!mesh || !text) return D3DERR_INVALIDCALL;
  const FvfLayout& layout = mesh->VertexLayout();
  std::string& out = *text;
  out = "xof 0303txt 0032\n\nMesh {\n";
  // Positions and faces come first and are always written; the text replaces whatever `text` held.
  WriteVectors(out, *mesh, layout.Position, 3);
  WriteFaces(out, *mesh);
  if (layout.Normal >= 0) {
    out += "\n MeshNormals {\n";
    WriteVectors(out, *mesh, layout.Normal, 3);
    // Normals are per vertex, so the normal faces repeat the vertex indices.
    WriteFaces(out, *mesh);
    out += " }\n";
  }
  // A texture set with fewer than two dimensions is left out rather than padded.
  if (layout.TexCount >= 1 && layout.TexDimensions[0] >= 2) {
    out += "\n MeshTextureCoords {\n";
    WriteVectors(out, *mesh, layout.TexCoord[0], 2);
    out += " }\n";
  }
  out += "\n";
  // The material list is written even without caller materials, so each face keeps its attribute.
  WriteMaterialList(out, *mesh, materials, numMaterials);
  // The second coordinates go into DeclData after the material list, inside the same Mesh block.
  if (layout.TexCount >= 2 && layout.TexDimensions[1] >= 2) {
    out += "\n";
    WriteSecondTexCoords(out, *mesh);
  }
  out += "}\n";
  return D3D_OK;
}

HRESULT D3DXSaveMeshToXA(LPCSTR filename, ID3DXMesh* mesh, const DWORD* /*adjacency*/,
                         const D3DXMATERIAL* materials, const D3DXEFFECTINSTANCE* /*effectInstances*/,
                         DWORD numMaterials, DWORD format) {
  if (!filename || !mesh) return D3DERR_INVALIDCALL;
  // Only the low four bits select the file format; any other value fails before anything is
  // written.
  if ((format & 0xF) != D3DXF_FILEFORMAT_TEXT) {
    SetD3DXLastErrorText("D3DXSaveMeshToX: only the text format is written");
    return D3DERR_INVALIDCALL;
  }
  std::string text;
  // The whole text is built in memory first, so a formatting failure leaves the file untouched.
  HRESULT hr = WriteMeshAsXText(mesh, materials, numMaterials, &text);
  if (FAILED(hr)) return hr;
  if (!WriteFileBytes(filename, text)) {
    SetD3DXLastErrorText(std::string(filename) + ": file could not be written");
    return E_FAIL;
  }
  return D3D_OK;
}

}  // namespace zarv::platform
