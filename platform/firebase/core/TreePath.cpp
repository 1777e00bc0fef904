// Keys and paths of the database tree (see TreePath.h).
#include "platform/firebase/core/TreePath.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

namespace mb::firebase::core {

bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;        // overlong
            if (c == 0xED) hi = 0x9F;        // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;        // overlong
            if (c == 0xF4) hi = 0x8F;        // past U+10FFFF
        } else {
            return false;
        }
        if (n - i < length) return false;
        const auto second = static_cast<unsigned char>(text[i + 1]);
        if (second < lo || second > hi) return false;
        for (size_t k = 2; k < length; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        }
        i += length;
    }
    return true;
}

bool IsValidKey(const std::string& key) {
    if (key.empty() || key.size() > kMaxKeyBytes) return false;
    if (!IsValidUtf8(key)) return false;
    for (unsigned char c : key) {
        if (c < 0x20 || c == 0x7F) return false;
        if (c == '.' || c == '$' || c == '#' || c == '[' || c == ']' || c == '/') return false;
    }
    return true;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> keys;
    std::string piece;
    for (char c : path) {
        if (c == '/') {
            if (!piece.empty()) keys.push_back(piece);
            piece.clear();
        } else {
            piece += c;
        }
    }
    if (!piece.empty()) keys.push_back(piece);
    return keys;
}

std::string JoinPath(const std::vector<std::string>& keys) {
    std::string out;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i) out += '/';
        out += keys[i];
    }
    return out;
}

std::string FirstInvalidKey(const std::vector<std::string>& keys) {
    for (const auto& key : keys) {
        if (!IsValidKey(key)) return key.empty() ? "(empty)" : IsValidUtf8(key) ? key : "(not UTF-8)";
    }
    return "";
}

namespace {
bool AsInt32(const std::string& s, int64_t* out) {
    if (s.empty() || s.size() > 11) return false;
    size_t i = 0;
    bool negative = s[0] == '-';
    if (negative) i = 1;
    if (i >= s.size()) return false;
    if (s[i] == '0' && (s.size() - i > 1 || negative)) return false;  // no leading zeros, no "-0"
    int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    if (negative) v = -v;
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
    *out = v;
    return true;
}
} // namespace

bool KeyLess(const std::string& a, const std::string& b) {
    int64_t ia = 0, ib = 0;
    bool na = AsInt32(a, &ia), nb = AsInt32(b, &ib);
    if (na && nb) return ia < ib;
    if (na != nb) return na;
    return a < b;
}

std::string PercentEncode(const std::string& key) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : key) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool PercentDecode(const std::string& text, std::string* out) {
    out->clear();
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            *out += text[i];
            continue;
        }
        if (i + 2 >= text.size()) return false;
        int hi = value(text[i + 1]), lo = value(text[i + 2]);
        if (hi < 0 || lo < 0) return false;
        *out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return true;
}

} // namespace mb::firebase::core
