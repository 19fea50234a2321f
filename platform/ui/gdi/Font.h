#pragma once
// Fonts through FreeType and fontconfig. A FontFace is one face file at one pixel size with its
// glyph cache; faces are shared by every HFONT asking for the same thing. Windows faces the system
// does not have ("MS Shell Dlg", "Arial", ...) become installed faces of the same metrics, any other
// missing face the default sans face, and characters the face lacks (Chinese in a Latin face) come
// from the face fontconfig names for them.

#include "gdi/GdiObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vela::ui {

struct Glyph {
    int width = 0, rows = 0;
    int left = 0, top = 0; // bitmap offset from the pen position on the baseline (top: up)
    int advance = 0;       // 26.6 fixed point
    std::vector<std::uint8_t> coverage; // rows x width, 0..255
};

struct FontMetrics {
    int ascent = 0, descent = 0, height = 0;
    int internalLeading = 0, externalLeading = 0;
    int aveCharWidth = 0, maxCharWidth = 0;
    int underlinePosition = 0, underlineThickness = 1; // position below the baseline
};

class FontFace {
public:
    // Never nullptr: when nothing can be loaded a face without glyphs answers with empty boxes.
    static std::shared_ptr<FontFace> For(const LOGFONTW& logFont);

    const FontMetrics& Metrics() const { return metrics_; }
    const std::wstring& FamilyName() const { return family_; }
    bool Underline() const { return underline_; }
    bool StrikeOut() const { return strikeOut_; }
    // The glyph of a character (from a fallback face when this one lacks it); guarded by the
    // text lock, as FreeType faces are not thread-safe.
    const Glyph& GlyphFor(char32_t ch);
    // Advance of a character in 26.6 units.
    int Advance(char32_t ch) { return GlyphFor(ch).advance; }

    struct Impl;
    FontFace() = default;
    ~FontFace();

private:
    friend std::shared_ptr<FontFace> LoadFace(const std::string&, int, const LOGFONTW&, const std::wstring&, double);
    std::unique_ptr<Impl> impl_;
    FontMetrics metrics_;
    std::wstring family_;
    bool underline_ = false, strikeOut_ = false;
    std::map<char32_t, Glyph> glyphs_;
};

// The families tried for a face name, in order: the name itself, the installed faces with its
// metrics, the default sans face.
std::vector<std::string> FaceChoices(const std::string& family);
// The face of a font object, resolved on first use.
FontFace& FaceOf(FontObject& font);
// Every text call holds this while it touches faces and glyph caches.
std::mutex& TextLock();

} // namespace vela::ui
