// Text textures: the value of a string variable drawn in a bitmap font into a texture of
// the model. The fonts come from the host program; the editor hands in none, so its text
// textures stay empty.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/objects/model/compl_obj.h"

namespace zarv::engine {

// One glyph of a bitmap font: where it sits in the font bitmaps and how wide it is.
struct TOFTGlyph {
  char Character = 0;
  int32_t Column = 0;
  int32_t TopRow = 0;
  int32_t Width = 0;
};

// A bitmap font: a glyph table over a colour bitmap and an alpha bitmap of the same size
// (32-bit pixels, rows top down).
struct TOFT {
  std::string Name;
  std::vector<TOFTGlyph> Glyphs;
  int32_t GlyphHeight = 0;
  int32_t Spacing = 0;
  int32_t BitmapWidth = 0;
  int32_t BitmapHeight = 0;
  std::vector<uint32_t> ColourBitmap;  // 0xAARRGGBB
  std::vector<uint32_t> AlphaBitmap;   // the blue channel is the alpha
};

// The font of that exact name in the host's list (the content context's HostFontList), or
// none.
const TOFT* FindHostFont(const TContentContext& content, std::string_view name);
// The glyph that draws c: its own, else that of its upper-case form, else glyph 0; -1
// for a font without glyphs.
int32_t GlyphIndexFor(const TOFT& font, char c);
// The glyph widths of the line plus the spacing between consecutive glyphs.
int32_t TextLineWidth(const TOFT& font, std::string_view line);
// Where a line starts in a texture `width` pixels wide, by alignment mode and grid.
int32_t TextLineStartX(const TOFT& font, std::string_view line, int32_t width, uint8_t align, uint16_t grid);
// The lines of a text ("@" breaks a line).
std::vector<std::string> SplitTextLines(std::string_view text);
// Draws the text into pixels (width x height, rows top down, 0xAARRGGBB), clipped; the
// pixels are left as they are where no glyph lands.
void DrawTextPixels(const TOFT& font, const TOFTTex& layout, std::string_view text,
                    std::vector<uint32_t>& pixels);

}  // namespace zarv::engine
