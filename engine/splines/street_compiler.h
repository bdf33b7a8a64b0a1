// The street compiler: a street cross-section described as a list of lanes, sidewalks and
// grass strips (left to right, with a marker for the centre line) becomes a spline
// definition file (.sli) with height profiles, textures, textured profiles with kerb faces,
// and paths.
//
// Street file keywords (whole line, case-sensitive; every other line is skipped):
//   [sidewalk]   texture, texture length, u right, u left, width, height, path u,
//                path u width, two numbers that are read and not used
//   [lane]       texture, texture length, u right, u left, mirror ("1"), width, height,
//                path u, path u width
//   [grassstrip] texture, texture length, u right, u left, full width, height, one number
//                that is read and not used
//   [middle]     the centre line lies between the strips read so far and the next ones
//
// Errors are shown through the prompt seam (error icon): files that cannot be opened or
// created, value lines that are not numbers, and strips whose numbers would write an
// infinite or undefined value (texture length 0, or a path on a strip whose u left equals
// its u right); nothing is written then.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/report.h"

namespace zarv::engine {

struct TLane {
  std::string Texture;
  int32_t TextureIndex = 0;
  float TextureLength = 0;
  bool Mirrored = false;
  bool HasKerb = false;
  float ULeft = 0;
  float URight = 0;
  float Width = 0;
  float Height = 0;
  bool HasPath = false;
  float PathU = 0;
  float PathUWidth = 0;
  bool Backward = false;
  bool IsSidewalk = false;
  float XLeft = 0;
  float XRight = 0;
  float PathX = 0;
};

struct TStreetHeight {
  float XLeft = 0;
  float XRight = 0;
  float Height = 0;
};

struct TStreet {
  std::vector<TLane> Lanes;
  std::vector<std::string> TextureNames;
  std::vector<TStreetHeight> StreetHeights;
  int32_t MiddleIndex = -1;
};

// Reads the street file; false after the open-error or read-error dialog.
bool LoadStreet(TStreet& street, std::string_view fileName);
// The same from memory; fileName only names the file in the read-error dialog.
bool LoadStreetFromText(TStreet& street, std::string_view fileName, std::string_view text);

// Fills TextureNames (distinct names, exact comparison, in order of first use) and every
// TextureIndex. Always true.
bool CollectTextures(TStreet& street);
// Lateral positions of the strips and their paths, and the runs of equal height. Always true.
bool LayoutStreet(TStreet& street);

// The text of the spline definition, lines ending in CR LF; a StreetCompile report with the
// message when a strip would write an infinite or undefined number.
TResult<std::string> SplineText(const TStreet& street);
// Writes SplineText to fileName (replacing an existing file); false after an error dialog.
bool WriteSpline(std::string_view fileName, const TStreet& street);

// The whole compile of one street file, as the street tool's compile command runs it:
// load, collect textures, lay out, write next to the input with the extension ".sli".
// A file without any strip is an error (NoStreetErrorText), and so is an output that is
// the street file itself, by any name or link (OutputIsInputErrorText); nothing is written then.
bool CompileStreetFile(TStreet& street, std::string_view fileName);
std::string NoStreetErrorText(std::string_view fileName);
std::string OutputIsInputErrorText(std::string_view outputName);

// "The file \"<name>\" could not be loaded!"
std::string StreetOpenErrorText(std::string_view fileName);
// "The file \"<name>\" could not be written: <reason>!"
std::string StreetWriteErrorText(std::string_view fileName, int errorNumber);
// "In \"<name>\" there was an error!"
std::string StreetReadErrorText(std::string_view fileName);

}  // namespace zarv::engine
