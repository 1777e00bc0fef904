// The fonts and text styles of the 19 languages: a regular and a bold font per language (bold
// names carry "_b", regular ones do not) and four styles per language (names carry "Brown",
// "DarkRed", "Green", or none of them for the default look), which the text binder picks by name.
// The assets live for the whole run; scene builders hand out pointers to them.
#pragma once

#include <string>

namespace mb::ui {
struct FontAsset;
struct TextMaterial;
}
class CS_GameInstance;

enum class TextStyle { Default, Brown, DarkRed, Green };

/// Fills the root's font_Bold, font_Medium and tmpMTL_* arrays in the order of its all_LocaleCode,
/// and gives the fonts that lack Latin letters a fallback. Scene builders only.
void FillLanguageFonts(CS_GameInstance& root);
/// The regular or bold font of language `code`; "en"'s for a code that is not one of the 19.
const mb::ui::FontAsset& LanguageFont(const std::string& code, bool bold);
/// The font of players' names, whatever the language: names come in any script, so the CJK
/// faces (Latin, Cyrillic, Greek, kana, hangul, han) with DejaVu Sans, then Loma (Thai), for what
/// they lack.
const mb::ui::FontAsset& NameFont();
/// Whether language `code` is written in Latin or Cyrillic letters (its captions take the rounded
/// display font when that is installed).
bool LatinOrCyrillic(const std::string& code);
/// Whether the font file at `path` is there; one warning with `what` (what follows) when it is not.
bool FontFileReadable(const std::string& path, const std::string& what);
/// The style of language `code`; "en"'s for a code that is not one of the 19.
const mb::ui::TextMaterial& LanguageStyle(const std::string& code, TextStyle style);
