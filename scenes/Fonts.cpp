// Per-language fonts from the system's font packages: the rounded Comfortaa for the Latin and
// Cyrillic languages (DejaVu Sans where it lacks a letter, and in its place on a machine without
// it), DejaVu Sans for Greek, the Noto Sans CJK collections (face 0 Japanese, 1 Korean,
// 2 simplified, 3 traditional Chinese), Loma for Thai and KacstOne for Arabic. KacstOne has digits
// but no Latin letters, so Latin words in an Arabic line fall back to DejaVu Sans.
#include "scenes/Fonts.h"

#include "Script/CS_GameInstance.h"
#include "platform/log/Log.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <array>
#include <filesystem>
#include <system_error>

using namespace mb;

namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kRounded = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf";
constexpr const char* kRoundedBold = "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf";
constexpr const char* kCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr const char* kThai = "/usr/share/fonts/opentype/tlwg/Loma.otf";
constexpr const char* kThaiBold = "/usr/share/fonts/opentype/tlwg/Loma-Bold.otf";
constexpr const char* kArabic = "/usr/share/fonts/truetype/kacst-one/KacstOne.ttf";
constexpr const char* kArabicBold = "/usr/share/fonts/truetype/kacst-one/KacstOne-Bold.ttf";

struct Family {
    const char* name;
    const char* regular;
    const char* bold;
    int face;
};

// The rounded display face, or DejaVu Sans when its package is not installed (checked once).
bool HaveRounded() {
    static const bool have = [] {
        const char* what = "captions use DejaVu Sans; the package fonts-comfortaa has it";
        return FontFileReadable(kRounded, what) && FontFileReadable(kRoundedBold, what);
    }();
    return have;
}

Family FamilyOf(const std::string& code) {
    if (code == "jp") return {"NotoSansCJK", kCjk, kCjkBold, 0};
    if (code == "ko") return {"NotoSansCJK", kCjk, kCjkBold, 1};
    if (code == "cn") return {"NotoSansCJK", kCjk, kCjkBold, 2};
    if (code == "tw") return {"NotoSansCJK", kCjk, kCjkBold, 3};
    if (code == "th") return {"Loma", kThai, kThaiBold, 0};
    if (code == "sa") return {"KacstOne", kArabic, kArabicBold, 0};
    if (LatinOrCyrillic(code) && HaveRounded()) return {"Comfortaa", kRounded, kRoundedBold, 0};
    return {"DejaVuSans", kDejaVu, kDejaVuBold, 0};
}

struct LanguageAssets {
    ui::FontAsset regular, bold;
    std::array<ui::TextMaterial, 4> styles;
};

const char* StyleName(TextStyle style) {
    switch (style) {
    case TextStyle::Brown: return "Brown";
    case TextStyle::DarkRed: return "DarkRed";
    case TextStyle::Green: return "Green";
    case TextStyle::Default: break;
    }
    return "Default";
}

LanguageAssets Make(const std::string& code) {
    const Family f = FamilyOf(code);
    LanguageAssets a;
    a.regular = {std::string(f.name) + "_" + code, f.regular, f.face};
    a.bold = {std::string(f.name) + "_b_" + code, f.bold, f.face};
    for (TextStyle style : {TextStyle::Default, TextStyle::Brown, TextStyle::DarkRed, TextStyle::Green}) {
        ui::TextMaterial& m = a.styles[static_cast<size_t>(style)];
        m.name = std::string("tmpMTL_") + StyleName(style) + "_" + code;
        switch (style) {
        case TextStyle::Default:
            m.faceColor = Color::White();
            m.outlineColor = Color::Hex(0x5a3a22);
            m.outlineWidth = 3;
            break;
        case TextStyle::Brown: m.faceColor = Color::Hex(0x6b4423); break;
        case TextStyle::DarkRed: m.faceColor = Color::Hex(0x8b1e1e); break;
        case TextStyle::Green: m.faceColor = Color::Hex(0x2f7d32); break;
        }
    }
    return a;
}

// Built once, never moved: texts keep pointers into it.
const std::vector<LanguageAssets>& All() {
    static const std::vector<LanguageAssets> all = [] {
        std::vector<LanguageAssets> v;
        for (const std::string& code : LocaleCodes()) v.push_back(Make(code));
        const ui::FontAsset latin{"DejaVuSans", kDejaVu, 0}, latinBold{"DejaVuSans_b", kDejaVuBold, 0};
        ui::SetFallbackFont({"KacstOne", kArabic, 0}, latin);
        ui::SetFallbackFont({"KacstOne_b", kArabicBold, 0}, latinBold);
        if (HaveRounded()) {
            ui::SetFallbackFont({"Comfortaa", kRounded, 0}, latin);
            ui::SetFallbackFont({"Comfortaa_b", kRoundedBold, 0}, latinBold);
        }
        return v;
    }();
    return all;
}

const LanguageAssets& For(const std::string& code) {
    const auto& codes = LocaleCodes();
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return All()[i];
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == "en") return All()[i];
    return All().front();
}

} // namespace

bool LatinOrCyrillic(const std::string& code) {
    static const char* const codes[] = {"da", "de", "en", "es", "fi", "fr", "id", "it", "nl", "pt", "ru", "vi"};
    for (const char* c : codes)
        if (code == c) return true;
    return false;
}

bool FontFileReadable(const std::string& path, const std::string& what) {
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error)) return true;
    log::Warning("font file missing: " + path + " (" + what + ")");
    return false;
}

const ui::FontAsset& LanguageFont(const std::string& code, bool bold) {
    const LanguageAssets& a = For(code);
    return bold ? a.bold : a.regular;
}

const ui::FontAsset& NameFont() {
    static const ui::FontAsset names = [] {
        All();   // the fallbacks of the language fonts first
        // Latin, Cyrillic, Greek and Arabic letters draw with DejaVu Sans: the CJK face takes
        // several MiB once opened, so only a name with Hangul, kana or Han opens it.
        const ui::FontAsset cjk{"NotoSansCJK", kCjk, 1}, thai{"Loma", kThai, 0};
        const ui::FontAsset latin{"Names", kDejaVu, 0};
        ui::SetFallbackFonts(cjk, {{"DejaVuSans", kDejaVu, 0}, thai});
        ui::SetFallbackFonts(latin, {cjk, thai});
        return latin;
    }();
    return names;
}

const ui::TextMaterial& LanguageStyle(const std::string& code, TextStyle style) {
    return For(code).styles[static_cast<size_t>(style)];
}

void FillLanguageFonts(CS_GameInstance& root) {
    root.font_Bold.clear();
    root.font_Medium.clear();
    root.tmpMTL_Default.clear();
    root.tmpMTL_Brown.clear();
    root.tmpMTL_DarkRed.clear();
    root.tmpMTL_Green.clear();
    for (const std::string& code : root.all_LocaleCode) {
        const LanguageAssets& a = For(code);
        root.font_Bold.push_back(&a.bold);
        root.font_Medium.push_back(&a.regular);
        root.tmpMTL_Default.push_back(&a.styles[0]);
        root.tmpMTL_Brown.push_back(&a.styles[1]);
        root.tmpMTL_DarkRed.push_back(&a.styles[2]);
        root.tmpMTL_Green.push_back(&a.styles[3]);
    }
}
