/*
 * Builds an empty mesh whose Transform starts as the identity matrix.
 */
#include "engine/meshformats/z3d_mesh.h"

namespace zarv::engine {

TX2Z3D_Mesh::TX2Z3D_Mesh() : Transform(IdentityMatrix) {}

}  // namespace zarv::engine
