/*
 * Routes image bytes by signature to the BMP, DDS or stb readers, and holds the side limit every
 * reader checks. Empty input and a null output pointer are refused before any reader runs.
 */
#include "platform/gfx/image/image_codec.h"

#include <algorithm>

namespace zarv::platform {

namespace {

// One value shared by all readers, created on first use as D3DMaxTextureSize.
UINT& MaxSide() {
  static UINT side = D3DMaxTextureSize;
  return side;
}

}  // namespace

UINT MaxImageSide() {
  return MaxSide();
}

void SetMaxImageSide(UINT side) {
  // 0 becomes 1, and anything above D3DMaxTextureSize becomes that size.
  MaxSide() = std::clamp<UINT>(side, 1, D3DMaxTextureSize);
}

HRESULT ReadImageInfo(std::string_view bytes, D3DXIMAGE_INFO* info, std::string* error) {
  if (!info) return D3DERR_INVALIDCALL;
  if (bytes.empty()) {
    if (error) *error = "Image malformed: empty file";
    return D3DXERR_INVALIDDATA;
  }
  if (LooksLikeBmp(bytes)) return ReadBmpInfo(bytes, info, error);
  if (LooksLikeDds(bytes)) return ReadDdsInfo(bytes, info, error);
  return ReadStbInfo(bytes, info, error);
}

HRESULT DecodeImage(std::string_view bytes, DecodedImage* image, std::string* error, UINT levelLimit) {
  if (!image) return D3DERR_INVALIDCALL;
  if (bytes.empty()) {
    if (error) *error = "Image malformed: empty file";
    return D3DXERR_INVALIDDATA;
  }
  if (LooksLikeBmp(bytes)) return DecodeBmp(bytes, image, error);
  if (LooksLikeDds(bytes)) return DecodeDds(bytes, image, error, levelLimit);
  return DecodeStb(bytes, image, error);
}

}  // namespace zarv::platform
