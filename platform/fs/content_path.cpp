#include "platform/fs/content_path.h"

#include "platform/fs/content_folders.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zarv::platform {

namespace stdfs = std::filesystem;

namespace {

// Unicode code points of Windows-1252 bytes 0x80-0x9F; the five undefined bytes map to
// the C1 control of the same number.
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t CodePointOf1252(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
  return byte;
}

// The 1252 byte for a code point, or -1 when it has none.
int ByteOf1252(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == cp) return static_cast<int>(0x80 + i);
  }
  return -1;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; an invalid byte decodes as itself (Latin-1),
// so names that are not UTF-8 still map to something stable.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  int extra = 0;
  char32_t cp = lead;
  if (lead >= 0xF0) {
    extra = 3;
    cp = lead & 0x07;
  } else if (lead >= 0xE0) {
    extra = 2;
    cp = lead & 0x0F;
  } else if (lead >= 0xC0) {
    extra = 1;
    cp = lead & 0x1F;
  } else {
    ++i;
    return lead;
  }
  if (lead >= 0xF8 || i + extra >= text.size()) {
    ++i;
    return lead;
  }
  for (int k = 1; k <= extra; ++k) {
    const auto next = static_cast<unsigned char>(text[i + k]);
    if ((next & 0xC0) != 0x80) {
      ++i;
      return lead;
    }
    cp = (cp << 6) | (next & 0x3F);
  }
  i += extra + 1;
  return cp;
}

// A character of an OS name without a Windows-1252 byte travels inside content paths as
// the undefined byte 0x81 followed by "{hex}", so the name reaches the file system again
// unchanged and never folds together with a different name.
constexpr char kEscapeLead = '\x81';

void AppendEscaped(std::string& out, char32_t cp) {
  static const char kHex[] = "0123456789abcdef";
  std::string digits;
  do {
    digits.insert(digits.begin(), kHex[cp & 0xF]);
    cp >>= 4;
  } while (cp != 0);
  out += kEscapeLead;
  out += '{';
  out += digits;
  out += '}';
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The code point of an escape at text[i] (which holds kEscapeLead), advancing i past it;
// -1 (i unchanged) when no well-formed escape starts there.
long DecodeEscape(std::string_view text, size_t& i) {
  if (i + 3 >= text.size() || text[i + 1] != '{') return -1;
  long cp = 0;
  size_t k = i + 2;
  for (; k < text.size() && k < i + 9 && text[k] != '}'; ++k) {
    const int digit = HexValue(text[k]);
    if (digit < 0) return -1;
    cp = cp * 16 + digit;
  }
  if (k == i + 2 || k >= text.size() || text[k] != '}' || cp > 0x10FFFF) return -1;
  i = k + 1;
  return cp;
}

// The content form of an OS name: Windows-1252 where a byte exists, escapes elsewhere. A
// backslash is an ordinary character of a name on this system but a separator in content
// paths, so it travels escaped as well and never splits the name.
std::string OsTextToContent(std::string_view osText) {
  std::string out;
  out.reserve(osText.size());
  for (size_t i = 0; i < osText.size();) {
    const char32_t cp = DecodeUtf8(osText, i);
    const bool escaped = cp == static_cast<unsigned char>(kEscapeLead) || cp == U'\\';
    const int byte = escaped ? -1 : ByteOf1252(cp);
    if (byte < 0) {
      AppendEscaped(out, cp);
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

unsigned char LowerByte1252(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A:
    case 0x8C:
    case 0x8E:
      return c + 0x10;
    case 0x9F:
      return 0xFF;
    default:
      return c;
  }
}

unsigned char UpperByte1252(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A:
    case 0x9C:
    case 0x9E:
      return c - 0x10;
    case 0xFF:
      return 0x9F;
    default:
      return c;
  }
}

// Separators first, escapes after: an escaped backslash is a character of a name and
// stays one.
std::string OsSeparators(std::string_view contentPath) {
  std::string path(contentPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return Win1252ToUtf8(path);
}

}  // namespace

std::string Win1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == kEscapeLead) {
      const long escaped = DecodeEscape(text, i);
      if (escaped >= 0) {
        AppendUtf8(out, static_cast<char32_t>(escaped));
        continue;
      }
    }
    AppendUtf8(out, CodePointOf1252(static_cast<unsigned char>(text[i])));
    ++i;
  }
  return out;
}

std::string Utf8ToWin1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const int byte = ByteOf1252(DecodeUtf8(text, i));
    out += byte < 0 ? '?' : static_cast<char>(byte);
  }
  return out;
}

std::string LowerCase1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(LowerByte1252(static_cast<unsigned char>(c)));
  return out;
}

std::string UpperCase1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(UpperByte1252(static_cast<unsigned char>(c)));
  return out;
}

bool SameTextNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerByte1252(static_cast<unsigned char>(a[i])) != LowerByte1252(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

std::string ToContentPath(std::string_view osPath) {
  std::string path = OsTextToContent(osPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

std::string FromOsPath(std::string_view osPath) {
  return OsTextToContent(osPath);
}

std::string ToOsPath(std::string_view contentPath) {
  return OsSeparators(contentPath);
}

std::string SystemSpelling(std::string_view contentPath) {
  std::string path(contentPath);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

std::string AbsoluteUserPath(std::string_view userPath) {
  const std::string osPath = ResolveContentPath(userPath);
  if (osPath.empty()) return std::string(userPath);
  std::error_code ec;
  const stdfs::path absolute = stdfs::absolute(osPath, ec);
  return ec ? std::string(userPath) : FromOsPath(absolute.lexically_normal().string());
}

bool RenameFile(std::string_view from, std::string_view to) {
  int errorNumber = 0;
  return RenameFile(from, to, errorNumber);
}

bool RenameFile(std::string_view from, std::string_view to, int& errorNumber) {
  const std::string source = ResolveContentPath(from);
  const std::string target = ResolveContentPath(to);
  std::error_code ec;
  errorNumber = 0;
  if (!stdfs::exists(source, ec)) {
    errorNumber = ENOENT;
    return false;
  }
  if (stdfs::exists(target, ec)) {  // never overwrite
    errorNumber = EEXIST;
    return false;
  }
  stdfs::rename(source, target, ec);
  if (ec) errorNumber = ec.value() != 0 ? ec.value() : EIO;
  return !ec;
}

bool DeleteFile(std::string_view contentPath) {
  std::error_code ec;
  return stdfs::remove(ResolveContentPath(contentPath), ec) && !ec;
}

bool CreateDirectories(std::string_view contentPath) {
  std::error_code ec;
  const std::string path = ResolveContentPath(contentPath);
  stdfs::create_directories(path, ec);
  return stdfs::is_directory(path, ec);
}

std::string GetCurrentDir() {
  std::error_code ec;
  const stdfs::path cwd = stdfs::current_path(ec);
  return ec ? std::string() : ToContentPath(cwd.string());
}

bool SetCurrentDir(std::string_view contentPath) {
  std::error_code ec;
  stdfs::current_path(ResolveContentPath(contentPath), ec);
  return !ec;
}

bool MatchesWildcard(std::string_view name, std::string_view pattern) {
  if (pattern == "*" || pattern == "*.*") return true;
  // Iterative match with backtracking to the last '*'.
  size_t n = 0, p = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || LowerByte1252(static_cast<unsigned char>(pattern[p])) ==
                                                        LowerByte1252(static_cast<unsigned char>(name[n])))) {
      ++n;
      ++p;
    } else if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      n = ++starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.emplace_back(text.substr(start, i - start));
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.emplace_back(text.substr(start));
  return lines;
}

// Content names outside any content context (paths the user gave, absolute paths, the
// programs that work in the folder they were started in) are looked up from the working
// folder, through one lookup of the process.
const TContentFolders& WorkingFolderLookup() {
  static const TContentFolders workingFolder;
  return workingFolder;
}

std::string ResolveContentPath(std::string_view contentPath) {
  return WorkingFolderLookup().Resolve(contentPath);
}

bool FileExists(std::string_view contentPath) {
  return WorkingFolderLookup().FileExists(contentPath);
}

bool DirectoryExists(std::string_view contentPath) {
  return WorkingFolderLookup().DirectoryExists(contentPath);
}

std::vector<std::string> FindFiles(std::string_view folder, std::string_view pattern) {
  return WorkingFolderLookup().FindFiles(folder, pattern);
}

bool ReadFileBytes(std::string_view contentPath, std::string& bytes) {
  return WorkingFolderLookup().ReadFileBytes(contentPath, bytes);
}

bool ReadTextLines(std::string_view contentPath, std::vector<std::string>& lines) {
  return WorkingFolderLookup().ReadTextLines(contentPath, lines);
}

std::string JoinLinesCrLf(const std::vector<std::string>& lines) {
  size_t size = 0;
  for (const auto& line : lines) size += line.size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

bool WriteTextLines(std::string_view contentPath, const std::vector<std::string>& lines) {
  return WriteFileBytes(contentPath, JoinLinesCrLf(lines));
}

bool IsPathSeparator(char c) {
  return c == '\\' || c == '/';
}

namespace {

// Position just after the last path or drive delimiter (0 when there is none).
size_t NameStart(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1]) || path[i - 1] == ':') return i;
  }
  return 0;
}

// Position of the extension's dot, or npos.
size_t ExtensionDot(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos || dot < NameStart(path)) return std::string_view::npos;
  return dot;
}

}  // namespace

std::string ExtractFilePath(std::string_view path) {
  return std::string(path.substr(0, NameStart(path)));
}

std::string ExtractFileDir(std::string_view path) {
  size_t end = NameStart(path);
  // Keep a root or drive separator ("\" or "C:\"), drop any other trailing one.
  if (end > 1 && IsPathSeparator(path[end - 1]) && path[end - 2] != ':') --end;
  return std::string(path.substr(0, end));
}

std::string ExtractFileName(std::string_view path) {
  return std::string(path.substr(NameStart(path)));
}

std::string ExtractFileExt(std::string_view path) {
  const size_t dot = ExtensionDot(path);
  return dot == std::string_view::npos ? std::string() : std::string(path.substr(dot));
}

std::string ChangeFileExt(std::string_view path, std::string_view ext) {
  const size_t dot = ExtensionDot(path);
  std::string result(dot == std::string_view::npos ? path : path.substr(0, dot));
  result += ext;
  return result;
}

std::string IncludeTrailingBackslash(std::string_view folder) {
  std::string result(folder);
  if (!result.empty() && !IsPathSeparator(result.back())) result += '\\';
  return result;
}

}  // namespace zarv::platform
