// Shared helpers of the mesh format tests: temporary folders, fixtures, small meshes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/foundation/namespaces.h"
#include "engine/meshformats/z3d_mesh.h"
#include "platform/fs/content_path.h"

namespace zarv::engine {

// ZARV_TESTDATA_DIR is a macro supplied at build time.
inline std::string TestDataPath(const std::string& name) {
  return std::string(ZARV_TESTDATA_DIR) + "/" + name;
}

inline std::string ReadTestFile(const std::string& path) {
  std::string bytes;
  // A failed read is recorded as a non-fatal test failure, and whatever is in `bytes` is still
  // returned.
  EXPECT_TRUE(platform::ReadFileBytes(path, bytes)) << path;
  return bytes;
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder() {
    // The process id and a per-process counter keep folders apart between objects and between
    // concurrent test runs. The remove_all clears anything left by an earlier run that had the
    // same id.
    static int counter = 0;
    path_ = std::filesystem::temp_directory_path() /
            ("zarv_meshformats_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    // The error_code overload keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  std::string Path(const std::string& name) const { return (path_ / name).string(); }
  std::string Folder() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

// By default the normal points along +z and the texture coordinates are zero.
inline TX2Z3D_Vertex MakeVertex(float x, float y, float z, float nx = 0, float ny = 0, float nz = 1,
                                float u = 0, float v = 0) {
  TX2Z3D_Vertex vertex;
  vertex.Position = {x, y, z};
  vertex.Normal = {nx, ny, nz};
  vertex.TexCoord = {u, v};
  return vertex;
}

inline TX2Z3D_Triangle MakeTriangle(int a, int b, int c, int material = 0) {
  TX2Z3D_Triangle t;
  t.Indices[0] = a;
  t.Indices[1] = b;
  t.Indices[2] = c;
  t.MaterialIndex = material;
  return t;
}

}  // namespace zarv::engine
