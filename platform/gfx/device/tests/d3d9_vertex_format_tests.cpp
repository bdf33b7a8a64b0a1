/*
 * Tests that DescribeFvf reports where each part of a D3D9 flexible vertex format lies, and that
 * it refuses formats it cannot draw. The first test runs a table of formats through it and checks
 * the size, each part's byte offset (-1 when the part is absent), the number and dimensions of
 * texture coordinate sets, and whether the vertices are pretransformed. The second test checks
 * that a refused format returns false and leaves the caller's layout untouched.
 */
#include "platform/gfx/device/d3d9_vertex_format.h"

#include <gtest/gtest.h>

namespace zarv::platform {

namespace {

// One row of the table: the flexible vertex format and the layout DescribeFvf should give for it.
// The offsets are in bytes and are -1 when the format has no such part.
struct LayoutCase {
  const char* Name;
  DWORD Fvf;
  UINT Size;
  int Normal;
  int Diffuse;
  int Specular;
  UINT TexCount;
  int FirstTexCoord;
  UINT FirstTexDimensions;
  bool Transformed;
};

TEST(VertexFormat, DescribesWhereEachPartLies) {
  const LayoutCase cases[] = {
      {"position only", D3DFVF_XYZ, 12, -1, -1, -1, 0, -1, 0, false},
      {"mesh vertex", D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1, 32, 12, -1, -1, 1, 24, 2, false},
      {"point size before colours", D3DFVF_XYZ | D3DFVF_PSIZE | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 24, -1, 16,
       20, 0, -1, 0, false},
      {"screen space", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1, 28, -1, 16, -1, 1, 20, 2, true},
      {"three-dimensional coordinates", D3DFVF_XYZ | D3DFVF_TEX1 | D3DFVF_TEXCOORDSIZE3(0), 24, -1, -1, -1, 1,
       12, 3, false},
      {"one-dimensional coordinates", D3DFVF_XYZ | D3DFVF_TEX2 | D3DFVF_TEXCOORDSIZE1(0), 24, -1, -1, -1, 2,
       12, 1, false},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.Name);
    FvfLayout layout;
    ASSERT_TRUE(DescribeFvf(c.Fvf, &layout));
    EXPECT_EQ(layout.Size, c.Size);
    // Position leads every format in the table, so its offset is 0 in every case.
    EXPECT_EQ(layout.Position, 0);
    EXPECT_EQ(layout.Normal, c.Normal);
    EXPECT_EQ(layout.Diffuse, c.Diffuse);
    EXPECT_EQ(layout.Specular, c.Specular);
    EXPECT_EQ(layout.TexCount, c.TexCount);
    EXPECT_EQ(layout.TexCoord[0], c.FirstTexCoord);
    EXPECT_EQ(layout.TexDimensions[0], c.FirstTexDimensions);
    EXPECT_EQ(layout.Transformed, c.Transformed);
  }
}

TEST(VertexFormat, RefusesFormatsItDoesNotDraw) {
  const DWORD refused[] = {
      0x006,               // blend weights
      0x4002,              // XYZW
      D3DFVF_XYZ | 0xF00,  // more than eight coordinate sets
  };
  for (DWORD fvf : refused) {
    FvfLayout layout;
    // The sentinel 99 shows whether DescribeFvf wrote to the layout before refusing the format.
    layout.Size = 99;
    EXPECT_FALSE(DescribeFvf(fvf, &layout)) << fvf;
    EXPECT_EQ(layout.Size, 99u) << "a refused format leaves the layout as it was";
  }
}

}  // namespace

}  // namespace zarv::platform
