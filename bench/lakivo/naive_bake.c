/* The repaint bake as a plain one-thread C program: the reference that the whole
 * Lakivo batch run is measured against. It reads the six BMP files the batch reads
 * (32-bit, plain or with the usual bit fields, or 24-bit; bottom-up or top-down), bakes
 * every pixel with the same formula in doubles, and writes a 32-bit BMP. Written the way
 * a first version would be: fread whole files, calloc'd pixel arrays, one loop.
 *
 * usage: naive_bake BITMAP BASE ALPHA|- MASK OFFSET SCALE OUTPUT
 */
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct {
  int Width;
  int Height;
  uint32_t* Argb; /* rows top first */
} Image;

static uint32_t ReadU32(const unsigned char* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static unsigned char* ReadWholeFile(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  if (!file) return NULL;
  fseek(file, 0, SEEK_END);
  *size = ftell(file);
  fseek(file, 0, SEEK_SET);
  unsigned char* bytes = malloc((size_t)*size);
  if (bytes && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
    free(bytes);
    bytes = NULL;
  }
  fclose(file);
  return bytes;
}

static int ReadBmp(const char* path, Image* image) {
  long size = 0;
  unsigned char* bytes = ReadWholeFile(path, &size);
  if (!bytes || size < 54 || bytes[0] != 'B' || bytes[1] != 'M') {
    free(bytes);
    return 0;
  }
  const uint32_t offset = ReadU32(bytes + 10);
  const int width = (int)ReadU32(bytes + 18);
  int height = (int)ReadU32(bytes + 22);
  const int bits = bytes[28] | (bytes[29] << 8);
  const int topDown = height < 0;
  if (topDown) height = -height;
  const long stride = ((long)width * bits + 31) / 32 * 4;
  if (width <= 0 || height <= 0 || (bits != 24 && bits != 32) || (long)offset + stride * height > size) {
    free(bytes);
    return 0;
  }
  image->Width = width;
  image->Height = height;
  image->Argb = calloc((size_t)width * height, 4);
  for (int y = 0; y < height; ++y) {
    const unsigned char* row = bytes + offset + stride * (topDown ? y : height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = row + x * (bits / 8);
      const uint32_t a = bits == 32 ? p[3] : 255;
      image->Argb[(size_t)y * width + x] = (a << 24) | ((uint32_t)p[2] << 16) | ((uint32_t)p[1] << 8) | p[0];
    }
  }
  free(bytes);
  return 1;
}

static void AppendU32(unsigned char* p, uint32_t v) {
  p[0] = (unsigned char)v;
  p[1] = (unsigned char)(v >> 8);
  p[2] = (unsigned char)(v >> 16);
  p[3] = (unsigned char)(v >> 24);
}

static int WriteBmp(const char* path, const Image* image) {
  unsigned char header[54];
  const uint32_t dataSize = (uint32_t)image->Width * image->Height * 4;
  memset(header, 0, sizeof header);
  header[0] = 'B';
  header[1] = 'M';
  AppendU32(header + 2, 54 + dataSize);
  AppendU32(header + 10, 54);
  AppendU32(header + 14, 40);
  AppendU32(header + 18, (uint32_t)image->Width);
  AppendU32(header + 22, (uint32_t)image->Height);
  header[26] = 1;
  header[28] = 32;
  AppendU32(header + 34, dataSize);
  FILE* file = fopen(path, "wb");
  if (!file) return 0;
  fwrite(header, 1, sizeof header, file);
  for (int y = image->Height - 1; y >= 0; --y) {
    fwrite(image->Argb + (size_t)y * image->Width, 4, (size_t)image->Width, file);
  }
  return fclose(file) == 0;
}

/* m x (b x s + off) + (1 - m) x base with every value / 255, times 255, rounded half
 * to even (rint in the default rounding mode) and clamped. */
static uint32_t Channel(uint32_t b, uint32_t base, uint32_t m, uint32_t off, uint32_t s) {
  const double mv = m / 255.0;
  const double value = mv * ((b / 255.0) * (s / 255.0) + off / 255.0) + (1.0 - mv) * (base / 255.0);
  const double rounded = rint(value * 255.0);
  return rounded <= 0 ? 0 : rounded >= 255 ? 255 : (uint32_t)rounded;
}

static uint32_t Part(uint32_t p, int shift) {
  return (p >> shift) & 0xFF;
}

int main(int argc, char** argv) {
  if (argc != 8) {
    fputs("usage: naive_bake BITMAP BASE ALPHA|- MASK OFFSET SCALE OUTPUT\n", stderr);
    return 1;
  }
  Image in[6];
  memset(in, 0, sizeof in);
  for (int i = 0; i < 6; ++i) {
    if (i == 2 && strcmp(argv[3], "-") == 0) continue;
    if (!ReadBmp(argv[1 + i], &in[i]) || in[i].Width != in[0].Width || in[i].Height != in[0].Height) {
      fprintf(stderr, "naive_bake: cannot read %s\n", argv[1 + i]);
      return 1;
    }
  }
  Image out = {in[0].Width, in[0].Height, calloc((size_t)in[0].Width * in[0].Height, 4)};
  const size_t count = (size_t)out.Width * out.Height;
  for (size_t i = 0; i < count; ++i) {
    const uint32_t b = in[0].Argb[i], base = in[1].Argb[i], m = in[3].Argb[i], off = in[4].Argb[i];
    const uint32_t s = in[5].Argb[i];
    const uint32_t alpha = in[2].Argb ? Part(in[2].Argb[i], 16) : 255;
    uint32_t rgb;
    if ((b & 0x00FFFFFF) == 0x00FF00FF) {
      rgb = base & 0x00FFFFFF;
    } else {
      rgb = 0;
      for (int shift = 16; shift >= 0; shift -= 8) {
        rgb |= Channel(Part(b, shift), Part(base, shift), Part(m, shift), Part(off, shift), Part(s, shift))
               << shift;
      }
    }
    out.Argb[i] = (alpha << 24) | rgb;
  }
  if (!WriteBmp(argv[7], &out)) {
    fprintf(stderr, "naive_bake: cannot write %s\n", argv[7]);
    return 1;
  }
  for (int i = 0; i < 6; ++i) free(in[i].Argb);
  free(out.Argb);
  return 0;
}
