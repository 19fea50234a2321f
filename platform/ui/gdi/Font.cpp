#include "gdi/Font.h"

#include "win/FontLibrary.h"
#include "win/Utf.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cwctype>
#include <deque>
#include <map>
#include <thread>
#include <tuple>

namespace vela::ui {

std::mutex& TextLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

namespace {

// Faces that Debian installs outside fontconfig's folders (fonts-wine): Wine's Tahoma has the
// metrics of the Windows dialog faces the templates were laid out for.
constexpr const char* kExtraFaceFiles[] = {"/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"};

struct Library {
    FT_Library ft = nullptr;
    bool fontconfig = false;
    Library()
    {
        FT_Init_FreeType(&ft);
        fontconfig = FcInit();
        if (fontconfig)
            for (const char* file : kExtraFaceFiles)
                FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file));
    }
};

Library& Lib()
{
    static Library* lib = new Library; // lives as long as the process: faces may outlive statics
    return *lib;
}

// The thread StartFontLibrary starts, joined when the program ends.
struct FontLibraryStart {
    std::thread thread;
    ~FontLibraryStart()
    {
        if (thread.joinable())
            thread.join();
    }
};

struct FaceFile {
    std::string path;
    int index = 0;
    bool operator<(const FaceFile& o) const { return std::tie(path, index) < std::tie(o.path, o.index); }
};

std::wstring Lower(std::wstring s)
{
    for (auto& c : s)
        c = static_cast<wchar_t>(std::towlower(c));
    return s;
}

// The Windows faces the program names, each with the installed faces of the same metrics, first
// choice first: a text laid out for the one fits the same box in the other.
struct FaceSubstitute {
    const char* windowsFace;
    std::array<const char*, 2> installed;
};
constexpr FaceSubstitute kFaceSubstitutes[] = {
    {"ms shell dlg", {"Tahoma", nullptr}},
    {"ms shell dlg 2", {"Tahoma", nullptr}},
    {"ms sans serif", {"Tahoma", nullptr}},
    {"microsoft sans serif", {"Tahoma", nullptr}},
    {"arial", {"Liberation Sans", "Arimo"}},
    {"helvetica", {"Liberation Sans", "Arimo"}},
    {"times new roman", {"Liberation Serif", "Tinos"}},
    {"courier new", {"Liberation Mono", "Cousine"}},
    {"\xe5\xae\x8b\xe4\xbd\x93", {"WenQuanYi Micro Hei", nullptr}},  // SimSun by its Chinese name
    {"simsun", {"WenQuanYi Micro Hei", nullptr}},
    {"microsoft yahei", {"WenQuanYi Micro Hei", nullptr}},
};

}  // namespace

std::vector<std::string> FaceChoices(const std::string& family)
{
    std::vector<std::string> choices;
    if (!family.empty())
        choices.push_back(family);
    std::string lower = family;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const FaceSubstitute& substitute : kFaceSubstitutes)
        if (lower == substitute.windowsFace)
            for (const char* installed : substitute.installed)
                if (installed)
                    choices.emplace_back(installed);
    choices.emplace_back("DejaVu Sans");
    return choices;
}

namespace {

// Asks fontconfig for a file: the family itself, a face of the same metrics, the default sans face.
FaceFile AskFontconfig(const std::string& family, bool bold, bool italic, std::wstring& familyOut)
{
    FaceFile result;
    if (!Lib().fontconfig)
        return result;
    auto query = [&](const std::string& name) -> FcPattern* {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult r;
        FcPattern* match = FcFontMatch(nullptr, pattern, &r);
        FcPatternDestroy(pattern);
        return match;
    };
    // Fontconfig answers every question with some face; only the family asked for counts.
    FcPattern* match = nullptr;
    FcChar8* found = nullptr;
    for (const std::string& choice : FaceChoices(family)) {
        match = query(choice);
        if (match && FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch &&
            Lower(Utf8ToWide(reinterpret_cast<const char*>(found))) == Lower(Utf8ToWide(choice)))
            break;
        if (match)
            FcPatternDestroy(match);
        match = nullptr;
    }
    if (!match)
        match = query("sans-serif");
    if (!match)
        return result;
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        result.path = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    result.index = index;
    if (FcPatternGetString(match, FC_FAMILY, 0, &found) == FcResultMatch)
        familyOut = Utf8ToWide(reinterpret_cast<const char*>(found));
    FcPatternDestroy(match);
    return result;
}

// The file of a family and style. Fontconfig's answer does not change while the program runs and
// costs more than drawing the text: windows that make a font for each paint ask it once.
// Called under TextLock.
FaceFile Match(const std::string& family, bool bold, bool italic, std::wstring& familyOut)
{
    using Key = std::tuple<std::string, bool, bool>;
    static auto* answers = new std::map<Key, std::pair<FaceFile, std::wstring>>;
    const Key key{family, bold, italic};
    auto it = answers->find(key);
    if (it == answers->end()) {
        std::wstring found;
        FaceFile file = AskFontconfig(family, bold, italic, found);
        it = answers->emplace(key, std::make_pair(std::move(file), std::move(found))).first;
    }
    familyOut = it->second.second;
    return it->second.first;
}

// A file that has the character, for fallback.
FaceFile MatchCharacter(char32_t ch, bool bold)
{
    FaceFile result;
    if (!Lib().fontconfig)
        return result;
    FcPattern* pattern = FcPatternCreate();
    FcCharSet* set = FcCharSetCreate();
    FcCharSetAddChar(set, ch);
    FcPatternAddCharSet(pattern, FC_CHARSET, set);
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult r;
    FcPattern* match = FcFontMatch(nullptr, pattern, &r);
    FcCharSetDestroy(set);
    FcPatternDestroy(pattern);
    if (!match)
        return result;
    FcCharSet* has = nullptr;
    FcChar8* file = nullptr;
    if (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch && FcCharSetHasChar(has, ch) &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        result.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
    }
    FcPatternDestroy(match);
    return result;
}

}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    int pixelSize = 0;
    double xScale = 1.0;  // horizontal stretch asked for through the character width
    bool bold = false, italic = false;
    bool syntheticBold = false, syntheticItalic = false;
    std::map<char32_t, std::shared_ptr<FontFace>> fallbacks;
    ~Impl()
    {
        if (face)
            FT_Done_Face(face);
    }
};

FontFace::~FontFace() = default;

namespace {

// File, index, height, width, fallback stretch (1/4096), bold, italic, underline, strike-out.
using FaceKey = std::tuple<std::string, int, int, int, long, bool, bool, bool, bool>;

std::map<FaceKey, std::weak_ptr<FontFace>>& FaceCache()
{
    static auto* cache = new std::map<FaceKey, std::weak_ptr<FontFace>>;
    return *cache;
}

// The faces used last stay loaded after their fonts are deleted: a window that makes a font for
// each paint finds its face again instead of opening and measuring the file every time.
constexpr std::size_t kKeptFaces = 32;

void KeepRecent(const std::shared_ptr<FontFace>& face)
{
    static auto* recent = new std::deque<std::shared_ptr<FontFace>>;
    auto it = std::find(recent->begin(), recent->end(), face);
    if (it == recent->begin() && it != recent->end())
        return;
    if (it != recent->end())
        recent->erase(it);
    recent->push_front(face);
    if (recent->size() > kKeptFaces)
        recent->pop_back();
}

} // namespace

std::shared_ptr<FontFace> LoadFace(const std::string& path, int index, const LOGFONTW& lf, const std::wstring& family,
                                   double xScale);

namespace {
// Called under TextLock. A zero stretch takes it from the font's character width.
std::shared_ptr<FontFace> Load(const FaceFile& file, const LOGFONTW& lf, const std::wstring& family,
                               double xScale = 0.0)
{
    return LoadFace(file.path, file.index, lf, family, xScale);
}
} // namespace

std::shared_ptr<FontFace> FontFace::For(const LOGFONTW& lf)
{
    std::wstring faceName(lf.lfFaceName, std::find(lf.lfFaceName, lf.lfFaceName + LF_FACESIZE, L'\0'));
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    std::wstring family;
    const FaceFile file = Match(WideToUtf8(faceName), bold, italic, family);
    return Load(file, lf, family);
}

std::shared_ptr<FontFace> LoadFace(const std::string& path, int index, const LOGFONTW& lf, const std::wstring& family,
                                   double xScale)
{
    const FaceFile file{path, index};
    const bool bold = lf.lfWeight >= FW_SEMIBOLD;
    const bool italic = lf.lfItalic != 0;
    const int width = xScale > 0.0 ? 0 : std::abs(static_cast<int>(lf.lfWidth));
    const FaceKey key{file.path,
                      file.index,
                      static_cast<int>(lf.lfHeight),
                      width,
                      std::lround(xScale * 4096),
                      bold,
                      italic,
                      lf.lfUnderline != 0,
                      lf.lfStrikeOut != 0};
    auto& cache = FaceCache();
    if (auto it = cache.find(key); it != cache.end())
        if (auto existing = it->second.lock()) {
            KeepRecent(existing);
            return existing;
        }

    auto face = std::make_shared<FontFace>();
    face->impl_ = std::make_unique<FontFace::Impl>();
    face->family_ = family;
    face->underline_ = lf.lfUnderline != 0;
    face->strikeOut_ = lf.lfStrikeOut != 0;
    FontFace::Impl& impl = *face->impl_;
    impl.bold = bold;
    impl.italic = italic;
    if (!file.path.empty() && Lib().ft)
        if (FT_New_Face(Lib().ft, file.path.c_str(), file.index, &impl.face) != 0)
            impl.face = nullptr;

    // lfHeight < 0 asks for the character height (em), > 0 for the cell height, 0 the default.
    int em = lf.lfHeight < 0 ? -lf.lfHeight : 0;
    if (lf.lfHeight == 0)
        em = 12;
    if (impl.face && lf.lfHeight > 0) {
        // The cell Windows sizes a face by is its OS/2 "win" ascent and descent; a face that asks
        // for its typographic metrics (Wine's Tahoma) has a shorter one, and a cell taken from it
        // would give glyphs taller than the cell asked for.
        double cell = double(impl.face->ascender - impl.face->descender);
        if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(impl.face, FT_SFNT_OS2));
            os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0)
            cell = double(os2->usWinAscent) + os2->usWinDescent;
        em = std::max(1, static_cast<int>(std::lround(lf.lfHeight * impl.face->units_per_EM / std::max(cell, 1.0))));
    }
    em = std::clamp(em, 1, 1000);
    impl.pixelSize = em;
    FontMetrics& m = face->metrics_;
    if (impl.face) {
        // A character width asks for that average width: the glyphs are stretched or squeezed
        // sideways from the face's own width of a lower-case x at this height.
        if (xScale <= 0.0 && width > 0) {
            FT_Fixed units = 0;
            const FT_UInt x = FT_Get_Char_Index(impl.face, U'x');
            if (x == 0 || FT_Get_Advance(impl.face, x, FT_LOAD_NO_SCALE, &units) != 0 || units <= 0)
                units = impl.face->units_per_EM / 2;
            const double natural = double(units) * em / impl.face->units_per_EM;
            xScale = std::clamp(width / std::max(natural, 0.01), 0.05, 20.0);
        }
        impl.xScale = xScale > 0.0 ? xScale : 1.0;
        if (impl.xScale == 1.0)
            FT_Set_Pixel_Sizes(impl.face, 0, static_cast<FT_UInt>(em));
        else
            FT_Set_Char_Size(impl.face, static_cast<FT_F26Dot6>(std::lround(em * impl.xScale * 64)),
                             static_cast<FT_F26Dot6>(em) * 64, 72, 72);
        impl.syntheticBold = bold && !(impl.face->style_flags & FT_STYLE_FLAG_BOLD);
        impl.syntheticItalic = italic && !(impl.face->style_flags & FT_STYLE_FLAG_ITALIC);
        const double scale = double(em) / impl.face->units_per_EM;
        m.ascent = static_cast<int>(std::ceil(impl.face->ascender * scale));
        m.descent = static_cast<int>(std::ceil(-impl.face->descender * scale));
        if (lf.lfHeight > 0) {
            // Keep the cell exactly the height asked for.
            const int extra = lf.lfHeight - (m.ascent + m.descent);
            m.ascent += extra - extra / 2;
            m.descent += extra / 2;
        }
        m.height = m.ascent + m.descent;
        m.internalLeading = std::max(0, m.height - em);
        m.externalLeading = std::max(0, static_cast<int>(std::lround(impl.face->height * scale)) - m.height);
        m.maxCharWidth = static_cast<int>(std::ceil(impl.face->max_advance_width * scale * impl.xScale));
        m.underlinePosition = std::max(1, static_cast<int>(std::lround(-impl.face->underline_position * scale)));
        m.underlineThickness = std::max(1, static_cast<int>(std::lround(impl.face->underline_thickness * scale)));
    } else {
        m.ascent = em * 4 / 5;
        m.descent = em - m.ascent;
        m.height = em;
        m.maxCharWidth = em;
    }
    cache[key] = face;
    KeepRecent(face);
    m.aveCharWidth = std::max(1, (face->GlyphFor(U'x').advance + 32) >> 6);
    return face;
}

const Glyph& FontFace::GlyphFor(char32_t ch)
{
    if (auto it = glyphs_.find(ch); it != glyphs_.end())
        return it->second;
    Glyph glyph;
    Impl& impl = *impl_;
    FT_UInt index = impl.face ? FT_Get_Char_Index(impl.face, ch) : 0;
    if (impl.face && index == 0 && ch > 0x20) {
        auto fb = impl.fallbacks.find(ch);
        if (fb == impl.fallbacks.end()) {
            std::shared_ptr<FontFace> other;
            const FaceFile file = MatchCharacter(ch, impl.bold);
            if (!file.path.empty()) {
                LOGFONTW lf{};
                lf.lfHeight = -impl.pixelSize;
                lf.lfWeight = impl.bold ? FW_BOLD : FW_NORMAL;
                lf.lfItalic = impl.italic;
                other = Load(file, lf, L"", impl.xScale == 1.0 ? 0.0 : impl.xScale);
                if (other.get() == this || !other->impl_->face || FT_Get_Char_Index(other->impl_->face, ch) == 0)
                    other = nullptr;
            }
            fb = impl.fallbacks.emplace(ch, other).first;
        }
        if (fb->second) {
            glyph = fb->second->GlyphFor(ch);
            return glyphs_.emplace(ch, std::move(glyph)).first->second;
        }
    }
    if (impl.face && FT_Load_Glyph(impl.face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
        FT_GlyphSlot slot = impl.face->glyph;
        if (impl.syntheticItalic && slot->format == FT_GLYPH_FORMAT_OUTLINE)
            FT_GlyphSlot_Oblique(slot);
        if (impl.syntheticBold)
            FT_GlyphSlot_Embolden(slot);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = slot->bitmap;
            glyph.width = static_cast<int>(bm.width);
            glyph.rows = static_cast<int>(bm.rows);
            glyph.left = slot->bitmap_left;
            glyph.top = slot->bitmap_top;
            glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.rows);
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x)
                    glyph.coverage[static_cast<std::size_t>(y) * glyph.width + x] =
                        bm.pixel_mode == FT_PIXEL_MODE_MONO ? (((bm.buffer[y * bm.pitch + x / 8] >> (7 - x % 8)) & 1) ? 255 : 0)
                                                            : bm.buffer[y * bm.pitch + x];
        }
        // Whole pixels per character, as GDI lays text out.
        glyph.advance = static_cast<int>((slot->advance.x + 32) & ~63);
    } else {
        glyph.advance = (impl.pixelSize / 2) << 6;
    }
    return glyphs_.emplace(ch, std::move(glyph)).first->second;
}

FontFace& FaceOf(FontObject& font)
{
    if (!font.face)
        font.face = FontFace::For(font.logFont);
    return *font.face;
}

} // namespace vela::ui

namespace {
// The font thread while it reads, and the tests that hold it so.
std::atomic<int> fontLibraryReaders{0};
}  // namespace

void StartFontLibrary() { StartFontLibrary(std::vector<LOGFONTW>{}); }

void StartFontLibrary(std::vector<LOGFONTW> firstFonts)
{
    static vela::ui::FontLibraryStart start;
    if (start.thread.joinable())
        return;
    ++fontLibraryReaders;
    // The thread keeps the start's priority: the first window's text measures (a combo box's, at
    // its creation) wait for the library, and on a busy machine a thread that gave way to the
    // start's other steps kept that window waiting for it.
    start.thread = std::thread([fonts = std::move(firstFonts)] {
        vela::ui::Lib();
        --fontLibraryReaders;
        // The faces stay among the recently used ones, which the first windows' fonts then find.
        for (const LOGFONTW& font : fonts) {
            std::lock_guard lock(vela::ui::TextLock());
            vela::ui::FontFace::For(font);
        }
    });
}

bool FontLibraryLoading() { return fontLibraryReaders > 0; }

FontLibraryLoadingHeld::FontLibraryLoadingHeld() { ++fontLibraryReaders; }

FontLibraryLoadingHeld::~FontLibraryLoadingHeld() { --fontLibraryReaders; }
