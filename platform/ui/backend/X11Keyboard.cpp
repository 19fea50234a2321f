// Keys from the X server: virtual keys, the input method and the text a key types.

#ifdef VELA_HAVE_X11

#include "backend/X11Keyboard.h"

#include "user/Input.h"
#include "win/User.h"
#include "win/Utf.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>

namespace vela::ui {

namespace {

UINT VirtualKeyFor(KeySym sym)
{
    if (sym >= XK_a && sym <= XK_z)
        return static_cast<UINT>('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z)
        return static_cast<UINT>('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9)
        return static_cast<UINT>('0' + (sym - XK_0));
    if (sym >= XK_F1 && sym <= XK_F12)
        return static_cast<UINT>(VK_F1 + (sym - XK_F1));
    if (sym >= XK_KP_0 && sym <= XK_KP_9)
        return static_cast<UINT>(VK_NUMPAD0 + (sym - XK_KP_0));
    static const struct {
        KeySym sym;
        int vk;
    } table[] = {
        {XK_Return, VK_RETURN},     {XK_KP_Enter, VK_RETURN},   {XK_Escape, VK_ESCAPE},
        {XK_Tab, VK_TAB},           {XK_ISO_Left_Tab, VK_TAB},  {XK_BackSpace, VK_BACK},
        {XK_Delete, VK_DELETE},     {XK_Insert, VK_INSERT},     {XK_Home, VK_HOME},
        {XK_End, VK_END},           {XK_Page_Up, VK_PRIOR},     {XK_Page_Down, VK_NEXT},
        {XK_Left, VK_LEFT},         {XK_Right, VK_RIGHT},       {XK_Up, VK_UP},
        {XK_Down, VK_DOWN},         {XK_space, VK_SPACE},       {XK_Shift_L, VK_SHIFT},
        {XK_Shift_R, VK_SHIFT},     {XK_Control_L, VK_CONTROL}, {XK_Control_R, VK_CONTROL},
        {XK_Alt_L, VK_MENU},        {XK_Alt_R, VK_MENU},        {XK_Caps_Lock, VK_CAPITAL},
        {XK_minus, VK_OEM_MINUS},   {XK_equal, VK_OEM_PLUS},    {XK_comma, VK_OEM_COMMA},
        {XK_period, VK_OEM_PERIOD}, {XK_slash, VK_OEM_2},       {XK_semicolon, VK_OEM_1},
        {XK_apostrophe, VK_OEM_7},  {XK_bracketleft, VK_OEM_4}, {XK_bracketright, VK_OEM_6},
        {XK_backslash, VK_OEM_5},   {XK_grave, VK_OEM_3},
    };
    for (const auto& e : table)
        if (e.sym == sym)
            return static_cast<UINT>(e.vk);
    return 0;
}

// The character of a keysym when no input method is there to say: Latin-1 keysyms are their own
// code points, and keysyms of the Unicode range carry theirs (what a keyboard map gives for
// characters it has no legacy keysym for, CJK among them).
char32_t KeysymCharacter(KeySym sym)
{
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF))
        return static_cast<char32_t>(sym);
    if (sym >= 0x01000100 && sym <= 0x0110FFFF)
        return static_cast<char32_t>(sym - 0x01000000);
    return 0;
}

// What a key gives as text, as UTF-16 code units for the window system: printable characters
// only (control characters come from the key itself, as Ctrl+C does).
std::u16string PrintableUtf16(const std::string& utf8)
{
    const std::wstring wide = Utf8ToWide(utf8);
    for (wchar_t c : wide)
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            return {};
    return WideToUtf16(wide);
}

}  // namespace

// The input method's text is UTF-8 whatever locale the program runs in: the user's when that is
// UTF-8, else C.UTF-8; the program's own locale is left as it was.
X11Keyboard::X11Keyboard(Display* display)
{
    if (std::getenv("VELA_X11_NO_IM"))
        return;
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current ? current : "C";
    if (!std::setlocale(LC_CTYPE, "") || std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
    if (XSupportsLocale()) {
        // XMODIFIERS names the user's input method server; without one running, the built-in one
        // still composes.
        if (XSetLocaleModifiers(""))
            im_ = XOpenIM(display, nullptr, nullptr, nullptr);
        if (!im_ && XSetLocaleModifiers("@im=none"))
            im_ = XOpenIM(display, nullptr, nullptr, nullptr);
    }
    std::setlocale(LC_CTYPE, previous.c_str());
    if (!im_)
        return;
    XIMStyles* styles = nullptr;
    if (XGetIMValues(im_, XNQueryInputStyle, &styles, nullptr) == nullptr && styles) {
        for (XIMStyle wanted :
             {XIMStyle(XIMPreeditNothing | XIMStatusNothing), XIMStyle(XIMPreeditNone | XIMStatusNone)})
            for (unsigned short i = 0; i < styles->count_styles && !style_; ++i)
                if (styles->supported_styles[i] == wanted)
                    style_ = wanted;
        XFree(styles);
    }
    if (!style_) {
        XCloseIM(im_);
        im_ = nullptr;
    }
}

X11Keyboard::~X11Keyboard()
{
    if (im_)
        XCloseIM(im_);
}

XIC X11Keyboard::CreateContext(::Window window, long& eventMask)
{
    if (!im_)
        return nullptr;
    XIC ic = XCreateIC(im_, XNInputStyle, style_, XNClientWindow, window, XNFocusWindow, window, nullptr);
    if (!ic)
        return nullptr;
    long filter = 0;
    if (XGetICValues(ic, XNFilterEvents, &filter, nullptr) == nullptr)
        eventMask |= filter;
    return ic;
}

bool X11Keyboard::Filter(XEvent& event) { return im_ && XFilterEvent(&event, None); }

std::string X11Keyboard::KeyText(XKeyEvent& key, XIC context)
{
    KeySym sym = NoSymbol;
    if (context) {
        char small[32];
        Status status = 0;
        int length = Xutf8LookupString(context, &key, small, sizeof small, &sym, &status);
        if (status == XBufferOverflow) {
            std::string big(static_cast<std::size_t>(length), '\0');
            length = Xutf8LookupString(context, &key, big.data(), length, &sym, &status);
            return status == XLookupChars || status == XLookupBoth
                       ? big.substr(0, static_cast<std::size_t>(std::max(0, length)))
                       : std::string();
        }
        if (status == XLookupChars || status == XLookupBoth)
            return std::string(small, static_cast<std::size_t>(std::max(0, length)));
        if (status != XLookupKeySym)
            return {};
    } else {
        char text[8] = {};
        XLookupString(&key, text, sizeof text, &sym, nullptr);
    }
    const char32_t c = KeysymCharacter(sym);
    return c ? WideToUtf8(std::wstring(1, static_cast<wchar_t>(c))) : std::string();
}

// A key of the window system's own (letters, digits, punctuation, the keys that steer) goes as
// the key, carrying the text the keyboard map gives it; other text (a character of no such key,
// an input method's composition) goes as characters.
void X11Keyboard::PostKey(XKeyEvent key, XIC context)
{
    const UINT vk = key.keycode ? VirtualKeyFor(XLookupKeysym(&key, 0)) : 0;
    if (key.type == KeyRelease) {
        if (vk)
            PostKeyInput(vk, false);
        return;
    }
    const std::u16string text = PrintableUtf16(KeyText(key, context));
    if (vk)
        PostKeyInput(vk, true, (key.state & ControlMask) ? std::u16string() : text);
    else
        for (wchar_t c : Utf16ToWide(text))
            PostCharInput(c);
}

}  // namespace vela::ui

#endif
