/*
 * Renders the string value of each of a model's text textures into a Direct3D texture, using a
 * bitmap font supplied by the host program. DrawTextTexture reads the string variable and
 * allocates a cleared 32-bit pixel buffer. When the font is found, DrawTextPixels splits the text
 * at "@", centres the lines vertically, places each line with TextLineStartX and has CopyGlyph
 * stamp its glyphs. The buffer is copied into a new managed texture, and the smaller mip levels
 * are filtered from the first. RefreshTextTextures picks the textures to redraw by comparing each
 * variable with the string last recorded in TextTextureStrings.
 */
#include "engine/objects/model/text_texture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "engine/foundation/log.h"
#include "engine/foundation/namespaces.h"
#include "engine/objects/model/compl_obj_inst.h"
#include "platform/gfx/d3dx/d3dx_texture.h"

namespace zarv::engine {

using namespace zarv::platform;

// Linear search with an exact, case-sensitive comparison. The first font of a duplicated name
// wins, and a context without a font list gives none.
const TOFT* FindHostFont(const TContentContext& content, std::string_view name) {
  if (!content.HostFontList) return nullptr;
  for (const TOFT& font : *content.HostFontList) {
    if (font.Name == name) return &font;
  }
  return nullptr;
}

int32_t GlyphIndexFor(const TOFT& font, char c) {
  if (font.Glyphs.empty()) return -1;
  const auto find = [&](char wanted) -> int32_t {
    for (size_t i = 0; i < font.Glyphs.size(); ++i) {
      if (font.Glyphs[i].Character == wanted) return static_cast<int32_t>(i);
    }
    return -1;
  };
  int32_t index = find(c);
  // The only fallback is upper case, so a font holding 'A' but not 'a' draws 'a' as 'A'. Any other
  // missing character gets glyph 0, which is why -1 appears only for an empty table.
  if (index < 0) index = find(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return index < 0 ? 0 : index;
}

namespace {

int32_t GlyphWidth(const TOFT& font, char c) {
  const int32_t index = GlyphIndexFor(font, c);
  // A negative width counts as 0, so one bad glyph cannot shrink a line's width sum.
  return index < 0 ? 0 : std::max(font.Glyphs[static_cast<size_t>(index)].Width, 0);
}

// Rounds down to a multiple of grid, negative values included.
int32_t SnapToGrid(int32_t x, uint16_t grid) {
  // Grids of 0 and 1 leave the value alone. For x = -5 and grid 4 the remainder is ((-5 % 4) + 4)
  // % 4 = 3 and the result is -8, where x - x % 4 would give -4.
  if (grid < 2) return x;
  const int32_t step = grid;
  const int32_t remainder = ((x % step) + step) % step;
  return x - remainder;
}

// The glyph boundary nearest the middle of the line, by centring mode 3, 4 or 5.
float CentreBoundary(const TOFT& font, std::string_view line, int32_t lineWidth, uint8_t align) {
  // Walks the glyphs, adding spacing before every glyph but the first, until the running width
  // plus half a spacing reaches the middle. That glyph's right edge (after) and left edge (before)
  // each sit half a spacing into the gap. With spacing 2 and three glyphs 10 wide, the line is 34
  // wide and the middle is 17; the second glyph gives sum 22, after 23 and before 11. Mode 4 takes
  // 23, mode 5 takes 11, and mode 3 takes the nearer one, which on a tie (6 against 6) is before.
  const float halfSpacing = static_cast<float>(font.Spacing) / 2.0f;
  const float middle = static_cast<float>(lineWidth) / 2.0f;
  float sum = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const int32_t width = GlyphWidth(font, line[i]);
    sum += static_cast<float>(width) + (i > 0 ? static_cast<float>(font.Spacing) : 0.0f);
    if (sum + halfSpacing >= middle) {
      const float after = sum + halfSpacing;
      const float before = after - static_cast<float>(font.Spacing) - static_cast<float>(width);
      if (align == 4) return after;
      if (align == 5) return before;
      return std::fabs(after - middle) < std::fabs(before - middle) ? after : before;
    }
  }
  // An empty line has no boundary and gives 0.
  return 0;
}

}  // namespace

int32_t TextLineWidth(const TOFT& font, std::string_view line) {
  int32_t width = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    // Widths 10, 10 and 10 with spacing 2 give 10 + 12 + 12 = 34.
    width += GlyphWidth(font, line[i]) + (i > 0 ? font.Spacing : 0);
  }
  return width;
}

int32_t TextLineStartX(const TOFT& font, std::string_view line, int32_t width, uint8_t align, uint16_t grid) {
  const int32_t lineWidth = TextLineWidth(font, line);
  int32_t x = 0;
  // Mode 1 aligns the line left and mode 2 aligns it right against width. Modes 3 to 5 put the
  // chosen glyph boundary on the texture's middle, and any other mode centres the whole line.
  // Modes 1 and 2 are not clamped at 0.
  switch (align) {
    case 1:
      x = 0;
      break;
    case 2:
      x = width - lineWidth;
      break;
    case 3:
    case 4:
    case 5:
      // width / 2 is an integer division done before the conversion, so width 101 gives 50; with
      // the boundary 11 from the example above, the line starts at 39.
      x = std::max(0, static_cast<int32_t>(static_cast<float>(width / 2) -
                                           CentreBoundary(font, line, lineWidth, align)));
      break;
    default:
      x = std::max(0, (width - lineWidth) / 2);
      break;
  }
  // Snapping comes after alignment, so a centred line can move left by up to grid - 1 pixels.
  return SnapToGrid(x, grid);
}

// Always yields at least one line. "" gives one empty line, "A@B" gives A and B, and a trailing
// "@" adds an empty last line that still takes a line's height when drawn.
std::vector<std::string> SplitTextLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    const size_t at = text.find('@', start);
    lines.emplace_back(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return lines;
}

namespace {

void CopyGlyph(const TOFT& font, const TOFTTex& layout, const TOFTGlyph& glyph, int32_t x, int32_t y,
               std::vector<uint32_t>& pixels) {
  // The layout's fixed RGB colour, used unless the layout asks for the font's own colours.
  const uint32_t fixedColour =
      (static_cast<uint32_t>(layout.Red) << 16) | (static_cast<uint32_t>(layout.Green) << 8) | layout.Blue;
  // Source and target are clipped separately, so a glyph lying partly outside the texture or past
  // the font bitmap draws only its valid part.
  for (int32_t row = 0; row < font.GlyphHeight; ++row) {
    const int32_t sourceY = glyph.TopRow + row;
    const int32_t targetY = y + row;
    if (sourceY < 0 || sourceY >= font.BitmapHeight || targetY < 0 || targetY >= layout.Height) continue;
    for (int32_t column = 0; column < glyph.Width; ++column) {
      const int32_t sourceX = glyph.Column + column;
      const int32_t targetX = x + column;
      if (sourceX < 0 || sourceX >= font.BitmapWidth || targetX < 0 || targetX >= layout.Width) continue;
      const size_t source =
          static_cast<size_t>(sourceY) * static_cast<size_t>(font.BitmapWidth) + static_cast<size_t>(sourceX);
      // An alpha bitmap shorter than BitmapWidth x BitmapHeight only skips the missing pixels.
      if (source >= font.AlphaBitmap.size()) continue;
      // Alpha comes from the low byte, which is the blue channel of an 0xAARRGGBB pixel.
      const uint32_t alpha = font.AlphaBitmap[source] & 0xFF;
      uint32_t colour = fixedColour;
      if (layout.FontColours)
        colour = source < font.ColourBitmap.size() ? font.ColourBitmap[source] & 0xFFFFFF : 0;
      // The pixel is overwritten, not blended, so where glyphs overlap the later glyph wins.
      pixels[static_cast<size_t>(targetY) * static_cast<size_t>(layout.Width) +
             static_cast<size_t>(targetX)] = (alpha << 24) | colour;
    }
  }
}

}  // namespace

void DrawTextPixels(const TOFT& font, const TOFTTex& layout, std::string_view text,
                    std::vector<uint32_t>& pixels) {
  // The empty-table check makes GlyphIndexFor below return 0 or more, which the glyph lookup
  // relies on. A buffer smaller than the layout is left untouched.
  if (layout.Width <= 0 || layout.Height <= 0 || font.Glyphs.empty()) return;
  if (pixels.size() < static_cast<size_t>(layout.Width) * static_cast<size_t>(layout.Height)) return;
  const std::vector<std::string> lines = SplitTextLines(text);
  // Centres the block of lines vertically: height 64 with two 16-pixel lines starts at y = 16. A
  // block taller than the texture starts above 0 and is clipped.
  int32_t y = (layout.Height - static_cast<int32_t>(lines.size()) * font.GlyphHeight) / 2;
  for (const std::string& line : lines) {
    int32_t x = TextLineStartX(font, line, layout.Width, layout.Align, layout.Grid);
    for (const char c : line) {
      const TOFTGlyph& glyph = font.Glyphs[static_cast<size_t>(GlyphIndexFor(font, c))];
      CopyGlyph(font, layout, glyph, x, y, pixels);
      // Advances by glyph width plus spacing, the same measure TextLineWidth uses, so the
      // alignment computed above matches what is drawn.
      x += std::max(glyph.Width, 0) + font.Spacing;
    }
    y += font.GlyphHeight;
  }
}

// ---------------------------------------------------------------------------------------
// The instance's text textures

void TComplObjInst::RefreshTextTextures(bool all) {
  if (!Model) return;
  // Stops at the shorter of the model's text-texture list and the instance's string list. With all
  // false, a texture is redrawn only when its variable index is valid and the value differs from
  // the recorded string. With all true every texture is attempted, and DrawTextTexture drops
  // invalid indices itself.
  for (size_t n = 0; n < Model->TextTextures.size() && n < TextTextureStrings.size(); ++n) {
    const int32_t stringVar = Model->TextTextures[n].StringVar;
    const bool known = stringVar >= 0 && static_cast<size_t>(stringVar) < StringValues.size();
    if (!all && (!known || StringValues[static_cast<size_t>(stringVar)] == TextTextureStrings[n])) continue;
    DrawTextTexture(n);
  }
}

void TComplObjInst::DrawTextTexture(size_t n) {
  const TOFTTex& layout = Model->TextTextures[n];
  // The variable index is checked before the string is read.
  if (layout.StringVar < 0 || static_cast<size_t>(layout.StringVar) >= StringValues.size()) return;
  const std::string& text = StringValues[static_cast<size_t>(layout.StringVar)];
  // The string is recorded before the device and size checks. A texture that cannot be drawn now
  // is therefore not retried by RefreshTextTextures(false) until the value changes.
  TextTextureStrings[n] = text;
  if (!Context || !Context->D3DDevice) return;
  IDirect3DDevice9* device = Context->D3DDevice;
  D3DCAPS9 caps;
  // A size that is not positive or exceeds the device's texture limits is refused before any
  // texture is created.
  device->GetDeviceCaps(&caps);
  if (layout.Width <= 0 || layout.Height <= 0 || static_cast<DWORD>(layout.Width) > caps.MaxTextureWidth ||
      static_cast<DWORD>(layout.Height) > caps.MaxTextureHeight) {
    WriteLog("Text texture " + std::to_string(n) + " has an unusable size " + std::to_string(layout.Width) +
                 " x " + std::to_string(layout.Height) + " and is skipped!",
             LogLevel::Warning);
    return;
  }
  ComPtr<IDirect3DTexture9> texture;
  HRESULT result =
      device->CreateTexture(static_cast<UINT>(layout.Width), static_cast<UINT>(layout.Height), 0, 0,
                            D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.ReleaseAndGetAddressOf(), nullptr);
  LogD3DError(result, "Refresh OFTs: CreateTexture", LogLevel::Error);
  if (FAILED(result) || !texture) return;
  // Zeroed pixels are transparent black, so without a matching host font the texture stays fully
  // transparent.
  std::vector<uint32_t> pixels(static_cast<size_t>(layout.Width) * static_cast<size_t>(layout.Height), 0);
  if (const TOFT* font = FindHostFont(Model->Content(), layout.FontName))
    DrawTextPixels(*font, layout, text, pixels);
  D3DLOCKED_RECT locked;
  result = texture->LockRect(0, &locked, nullptr, 0);
  LogD3DError(result, "Refresh OFTs: LockRect", LogLevel::Error);
  if (FAILED(result)) return;
  // Copies row by row because the locked pitch may be larger than Width x 4 bytes.
  for (int32_t row = 0; row < layout.Height; ++row) {
    std::memcpy(
        static_cast<uint8_t*>(locked.pBits) + static_cast<size_t>(row) * static_cast<size_t>(locked.Pitch),
        pixels.data() + static_cast<size_t>(row) * static_cast<size_t>(layout.Width),
        static_cast<size_t>(layout.Width) * 4);
  }
  texture->UnlockRect(0);
  // Builds the smaller mip levels from the drawn level 0.
  D3DXFilterTexture(texture.Get(), nullptr, 0, D3DX_DEFAULT);
  // Replaces slot n's previous texture; every earlier return keeps the old one.
  TextTextureObjects[n] = texture;
  WriteLog("Refresh OFTs: Ende", LogLevel::Information);
}

}  // namespace zarv::engine
