#include "base/text.h"

#include <windows.h>

#include <array>
#include <memory>

namespace lansuo {
namespace {

// GBK through Windows' code page 936, with the rule the Linux build follows
// (iconv's CP936): a byte pair is a character only when Windows converts it
// strictly to a character outside the private-use area. Windows itself turns
// the user-defined areas into private-use characters and other damage into
// "?"; here each byte that starts no character becomes U+FFFD and the next
// byte is read afresh. The single byte 0x80 is the euro sign in both.
constexpr unsigned kCodePage = 936;
constexpr size_t kLeadCount = 0xFE - 0x81 + 1;
constexpr size_t kTrailCount = 0xFE - 0x40 + 1;

bool IsPrivateUse(char16_t c) { return c >= 0xE000 && c <= 0xF8FF; }

struct Tables {
  // decode[lead][trail]: the character of the pair, 0 for none.
  std::array<std::array<char16_t, kTrailCount>, kLeadCount> decode{};
  // encode[unit]: the GBK bytes of a character (lead << 8 | trail, or the
  // single byte), 0 for none.
  std::array<uint16_t, 0x10000> encode{};
  char16_t euro = 0;
};

char16_t ConvertStrict(const char* bytes, int size) {
  wchar_t out[2] = {};
  int n = ::MultiByteToWideChar(kCodePage, MB_ERR_INVALID_CHARS, bytes, size, out, 2);
  if (n != 1) return 0;
  const auto c = static_cast<char16_t>(out[0]);
  return IsPrivateUse(c) ? 0 : c;
}

// Built once, on first use, from Windows' own conversion: one call per pair.
const Tables& GbkTables() {
  static const std::unique_ptr<Tables> tables = [] {
    auto t = std::make_unique<Tables>();
    for (size_t lead = 0; lead < kLeadCount; ++lead) {
      for (size_t trail = 0; trail < kTrailCount; ++trail) {
        if (trail + 0x40 == 0x7F) continue;
        const char pair[2] = {static_cast<char>(lead + 0x81), static_cast<char>(trail + 0x40)};
        const char16_t c = ConvertStrict(pair, 2);
        if (c < 0x80) continue;
        t->decode[lead][trail] = c;
        if (t->encode[c] == 0) t->encode[c] = static_cast<uint16_t>((lead + 0x81) << 8 | (trail + 0x40));
      }
    }
    const char euro_byte = static_cast<char>(0x80);
    t->euro = ConvertStrict(&euro_byte, 1);
    if (t->euro >= 0x80 && t->encode[t->euro] == 0) t->encode[t->euro] = 0x80;
    return t;
  }();
  return *tables;
}

template <typename Emit>
void DecodeGbk(std::string_view gbk, Emit emit) {
  const Tables& t = GbkTables();
  for (size_t i = 0; i < gbk.size();) {
    const auto b = static_cast<unsigned char>(gbk[i]);
    if (b < 0x80) {
      emit(static_cast<char32_t>(b));
      ++i;
      continue;
    }
    if (b == 0x80 && t.euro != 0) {
      emit(static_cast<char32_t>(t.euro));
      ++i;
      continue;
    }
    if (b >= 0x81 && b <= 0xFE && i + 1 < gbk.size()) {
      const auto trail = static_cast<unsigned char>(gbk[i + 1]);
      if (trail >= 0x40 && trail <= 0xFE) {
        const char16_t c = t.decode[b - 0x81][trail - 0x40];
        if (c != 0) {
          emit(static_cast<char32_t>(c));
          i += 2;
          continue;
        }
      }
    }
    emit(char32_t{0xFFFD});
    ++i;
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// How many bytes the UTF-8 sequence at `p` spans: its lead byte's length when
// the continuation bytes are there, else 1. What a sequence that does not
// decode is skipped by, as on Linux.
size_t Utf8Step(const unsigned char* p, size_t left) {
  const unsigned lead = p[0];
  size_t len = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (len > left) return 1;
  for (size_t k = 1; k < len; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 1;
  }
  return len;
}

// The character of a well-formed UTF-8 sequence of `len` bytes, or
// 0xFFFFFFFF for an overlong form, a surrogate or a value beyond U+10FFFF.
char32_t DecodeUtf8(const unsigned char* p, size_t len) {
  constexpr char32_t kBad = 0xFFFFFFFF;
  switch (len) {
    case 1:
      return p[0] < 0x80 ? p[0] : kBad;
    case 2: {
      char32_t c = (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
      return c >= 0x80 ? c : kBad;
    }
    case 3: {
      char32_t c = (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
      return c >= 0x800 && (c < 0xD800 || c > 0xDFFF) ? c : kBad;
    }
    default: {
      if (p[0] > 0xF7) return kBad;
      char32_t c = (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu);
      return c >= 0x10000 && c <= 0x10FFFF ? c : kBad;
    }
  }
}

}  // namespace

std::string GbkToUtf8(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() + gbk.size() / 2);
  DecodeGbk(gbk, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::u16string GbkToUtf16(std::string_view gbk) {
  std::u16string out;
  out.reserve(gbk.size());
  DecodeGbk(gbk, [&](char32_t c) { out.push_back(static_cast<char16_t>(c)); });
  return out;
}

std::string Utf8ToGbk(std::string_view utf8) {
  const Tables& t = GbkTables();
  std::string out;
  out.reserve(utf8.size());
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  for (size_t i = 0; i < utf8.size();) {
    const size_t step = Utf8Step(p + i, utf8.size() - i);
    const char32_t c = DecodeUtf8(p + i, step);
    i += step;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    const uint16_t bytes = c < 0x10000 ? t.encode[c] : 0;
    if (bytes == 0) {
      out.push_back('?');
    } else if (bytes < 0x100) {
      out.push_back(static_cast<char>(bytes));
    } else {
      out.push_back(static_cast<char>(bytes >> 8));
      out.push_back(static_cast<char>(bytes & 0xFF));
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size() * 3);
  for (size_t i = 0; i < utf16.size(); ++i) {
    const char16_t u = utf16[i];
    if (u >= 0xD800 && u <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
        utf16[i + 1] <= 0xDFFF) {
      AppendUtf8(out, 0x10000 + ((char32_t{u} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (u >= 0xD800 && u <= 0xDFFF) {
      AppendUtf8(out, 0xFFFD);  // a lone surrogate
    } else {
      AppendUtf8(out, u);
    }
  }
  return out;
}

}  // namespace lansuo
