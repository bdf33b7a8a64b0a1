#include "engine/meshformats/z3d_mesh.h"

TX2Z3D_Mesh::TX2Z3D_Mesh() : Transform(IdentityMatrix) {}
