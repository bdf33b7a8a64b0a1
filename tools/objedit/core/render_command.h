// ZarvObjEdit --no-window --render FILE.sco OUT.png [--size WxH] [--yaw --pitch --distance]:
// one frame of the object exactly as the editor shows it (model, templates, path strips,
// markers), drawn on an offscreen OpenGL context that needs no X display (EGL surfaceless
// on Mesa, GLX when a display is there), written as a PNG.
#pragma once

#include <ostream>
#include <string>

#include "platform/gfx/image/image_codec.h"
#include "tools/objedit/core/editor_document.h"
#include "tools/objedit/core/editor_environment.h"
#include "tools/objedit/core/editor_overlay.h"

namespace zarv::tools::objedit {

// The picture as PNG bytes (8-bit RGB, rows top first); empty for an empty picture.
std::string EncodePng(const platform::ImagePixels& image);

// A loaded document as the picture shows it: the object, not an editing session, so nothing
// is selected (every path at the width the view gives unselected paths); open path ends and
// near misses marked as the editor marks them.
void ShowDocumentAsPicture(TEditorDocument& document, TEditorOverlay& overlay);

// Draws options.ObjectFile (a command-line path) into options.RenderOutput with mainFolder
// as the main folder (helper files it lacks from installedFolder, see LoadEditorAssets).
// Problems go to err; the written file's name to out. Exit status: 0 drawn and written, 1
// otherwise (an object that loaded only in part, or a helper file that could not be used,
// is drawn as far as it goes, and the status is 1).
int RunRenderCommand(const TEditorOptions& options, const std::string& mainFolder,
                     const std::string& installedFolder, std::ostream& out, std::ostream& err);

}  // namespace zarv::tools::objedit
