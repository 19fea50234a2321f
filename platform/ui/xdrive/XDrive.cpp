// XTEST input, screen pictures and window lists for end-to-end tests.

#include "automation/XDrive.h"

#include "gdi/Surface.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace vela::automation {

namespace {

Display* D(void* p)
{
    return static_cast<Display*>(p);
}

std::string StringProperty(Display* d, ::Window w, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, 1024, False, AnyPropertyType, &type, &format, &count,
            &after, &data) == Success &&
        data) {
        if (format == 8)
            out.assign(reinterpret_cast<char*>(data), count);
        else if (format == 32 && count > 0 && type == XA_ATOM) {
            if (char* atom = XGetAtomName(d, static_cast<Atom>(reinterpret_cast<long*>(data)[0]))) {
                out = atom;
                XFree(atom);
            }
        }
        XFree(data);
    }
    return out;
}

} // namespace

bool ReadPicture(const std::string& pngPath, Picture& out)
{
    vela::ui::Surface surface;
    if (!vela::ui::ReadPng(pngPath, surface))
        return false;
    out.width = surface.Width();
    out.height = surface.Height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = surface.At(x, y) & 0xFFFFFF;
    return true;
}

bool WritePicture(const Picture& picture, const std::string& pngPath)
{
    vela::ui::Surface surface(picture.width, picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            surface.At(x, y) = picture.At(x, y) | 0xFF000000u;
    return vela::ui::WritePng(surface, pngPath);
}

Picture Crop(const Picture& picture, const RECT& rect)
{
    Picture out;
    const int left = std::max<int>(0, rect.left);
    const int top = std::max<int>(0, rect.top);
    const int right = std::min<int>(picture.width, rect.right);
    const int bottom = std::min<int>(picture.height, rect.bottom);
    if (right <= left || bottom <= top)
        return out;
    out.width = right - left;
    out.height = bottom - top;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            out.pixels.push_back(picture.At(x, y));
    return out;
}

double Difference(const Picture& a, const Picture& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height || a.pixels.empty())
        return 1.0;
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        for (int shift : {0, 8, 16}) {
            const int ca = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
            const int cb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
            if (std::abs(ca - cb) > tolerance) {
                ++differing;
                break;
            }
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.pixels.size());
}

XDrive::~XDrive()
{
    if (display_)
        XCloseDisplay(D(display_));
}

namespace {

// A window of the program can go between listing it and asking about it; Xlib's default
// handler would end the test for that.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

bool XDrive::Open(const std::string& display)
{
    XSetErrorHandler(&IgnoreXError);
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return false;
    int event = 0, error = 0, major = 0, minor = 0;
    return XTestQueryExtension(D(display_), &event, &error, &major, &minor);
}

std::vector<XTopWindow> XDrive::Windows(const std::string& wmClass)
{
    std::vector<XTopWindow> out;
    Display* d = D(display_);
    ::Window root = DefaultRootWindow(d);
    ::Window rootReturn = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(d, root, &rootReturn, &parent, &children, &count))
        return out;
    for (unsigned i = count; i-- > 0;) {
        XClassHint hint{};
        if (!XGetClassHint(d, children[i], &hint))
            continue;
        const bool match = hint.res_class && wmClass == hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
        if (!match)
            continue;
        XWindowAttributes a{};
        if (!XGetWindowAttributes(d, children[i], &a))
            continue;
        XTopWindow w;
        w.id = children[i];
        w.rect = RECT{a.x, a.y, a.x + a.width, a.y + a.height};
        w.viewable = a.map_state == IsViewable;
        w.title = StringProperty(d, children[i], "_NET_WM_NAME");
        w.type = StringProperty(d, children[i], "_NET_WM_WINDOW_TYPE");
        const std::string prefix = "_NET_WM_WINDOW_TYPE_";
        if (w.type.rfind(prefix, 0) == 0)
            w.type = w.type.substr(prefix.size());
        out.push_back(w);
    }
    if (children)
        XFree(children);
    return out;
}

Picture XDrive::Grab(const RECT& screen)
{
    Picture out;
    Display* d = D(display_);
    XImage* image = XGetImage(d, DefaultRootWindow(d), screen.left, screen.top,
        static_cast<unsigned>(screen.right - screen.left), static_cast<unsigned>(screen.bottom - screen.top), AllPlanes,
        ZPixmap);
    if (!image)
        return out;
    out.width = image->width;
    out.height = image->height;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

void XDrive::Pause(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void XDrive::MoveTo(int x, int y)
{
    XTestFakeMotionEvent(D(display_), -1, x, y, 0);
    XSync(D(display_), False);
    Pause(30);
}

void XDrive::Click(int x, int y, int button)
{
    MoveTo(x, y);
    XTestFakeButtonEvent(D(display_), static_cast<unsigned>(button), True, 0);
    XSync(D(display_), False);
    Pause(40);
    XTestFakeButtonEvent(D(display_), static_cast<unsigned>(button), False, 0);
    XSync(D(display_), False);
    Pause(40);
}

void XDrive::DoubleClick(int x, int y, int gapMs)
{
    MoveTo(x, y);
    Display* d = D(display_);
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, 1, True, 0);
        XTestFakeButtonEvent(d, 1, False, 0);
        XSync(d, False);
        if (i == 0)
            Pause(gapMs);
    }
    Pause(40);
}

void XDrive::Drag(int fromX, int fromY, int toX, int toY)
{
    Display* d = D(display_);
    MoveTo(fromX, fromY);
    XTestFakeButtonEvent(d, 1, True, 0);
    XSync(d, False);
    Pause(60);
    constexpr int kSteps = 8;
    for (int i = 1; i <= kSteps; ++i)
        MoveTo(fromX + (toX - fromX) * i / kSteps, fromY + (toY - fromY) * i / kSteps);
    XTestFakeButtonEvent(d, 1, False, 0);
    XSync(d, False);
    Pause(60);
}

void XDrive::Key(const std::string& keysym)
{
    Display* d = D(display_);
    const KeySym sym = XStringToKeysym(keysym.c_str());
    const KeyCode code = XKeysymToKeycode(d, sym);
    if (code == 0)
        return;
    XTestFakeKeyEvent(d, code, True, 0);
    XSync(d, False);
    Pause(30);
    XTestFakeKeyEvent(d, code, False, 0);
    XSync(d, False);
    Pause(30);
}

void XDrive::Type(const std::string& text)
{
    for (char c : text)
        Key(c == ' ' ? std::string("space") : std::string(1, c));
}

void XDrive::RequestClose(unsigned long window)
{
    Display* d = D(display_);
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, window, False, NoEventMask, &e);
    XSync(d, False);
}

void XDrive::Map(unsigned long window)
{
    XMapRaised(D(display_), window);
    XSync(D(display_), False);
}

bool XDrive::IsMapped(unsigned long window)
{
    XWindowAttributes a{};
    return XGetWindowAttributes(D(display_), window, &a) && a.map_state == IsViewable;
}

} // namespace vela::automation
