// The switches of one X-to-z3d conversion, in the order the converter window lists them.
#pragma once

namespace zarv::engine {

struct ConvertOptions {
  bool SeparateFiles = false;            // one file per X mesh instead of one merged file
  bool OptimizeMaterials = true;         // drop materials that no triangle uses
  bool OptimizeVertices = true;          // weld vertices equal in all eight values
  bool SubmeshLocalPosAsGlobal = false;  // keep mesh-space positions, store the identity
  bool RemoveSpecular = true;            // a pure white specular colour becomes black
  bool XFileZUp = true;                  // exchange y and z on output
  bool AllNormalsUp = false;             // every normal becomes (0, 0, 1) in X space
};

}  // namespace zarv::engine
