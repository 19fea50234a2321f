/*
 * Draws a set of small pictograms in code and encodes them as the bytes of .ico and .cur files.
 * AllIcons is the table that ties each output path to its pixel sizes and a plain drawing
 * function. A caller makes one Canvas per size, passes it to that function and hands the finished
 * canvases to EncodeSpec, which picks the icon or the cursor encoder. Later shapes paint over
 * earlier ones, so the order of calls inside a drawing function is part of the picture. State
 * badges therefore go on last, through Compose or a direct OfflineMark call.
 */
#include "Icons.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace icongen {
namespace {

// These colours are opaque, because Color supplies alpha 255 when none is given. Many shapes first
// paint a silhouette in kInk and then a smaller coloured shape on it, so the ink left showing is
// the outline.
constexpr Rgba kInk = Color(0x1A2230);
constexpr Rgba kOnline = Color(0x3CB371);
constexpr Rgba kOffline = Color(0x8A939E);
constexpr Rgba kBody = Color(0xD5DCE5);
constexpr Rgba kBodyDim = Color(0xA7AFB9);
constexpr Rgba kStream = Color(0x2F80ED);
constexpr Rgba kRecord = Color(0xE0443E);
constexpr Rgba kAlarm = Color(0xF5A623);
constexpr Rgba kFolder = Color(0xE8B84A);
constexpr Rgba kFolderTab = Color(0xC8962E);
constexpr Rgba kScreen = Color(0x23405F);
constexpr Rgba kWhite = Color(0xFFFFFF);

// Idle and Online give identical pictures: the shapes only ask whether the state is Offline, and
// BodyOf singles out Offline and Streaming. Streaming changes the body tint alone; the play badge
// comes from a separate flag of Compose.
enum class State { Idle, Online, Offline, Streaming };

Rgba BodyOf(State state)
{
    switch (state) {
    case State::Offline:
        return kOffline;
    case State::Streaming:
        return Color(0xBFD8FA);
    // Takes Idle and Online, and would also take a state added later, so a new state needs its own
    // case to look different.
    default:
        return kBody;
    }
}

Rgba LampOf(State state)
{
    // Streaming counts as connected here, so its lamp stays green like that of Idle and Online.
    return state == State::Offline ? kBodyDim : kOnline;
}

void StreamMark(Canvas& c)
{
    // The badge sits in the lower right corner. Its ink disc spans 7.8 to 15.8 on both axes, which
    // keeps it inside the 16-unit grid, and the 0.8 of ink around the blue disc parts it from the
    // shape beneath.
    c.Disc(11.8, 11.8, 4.0, kInk);
    c.Disc(11.8, 11.8, 3.2, kStream);
    c.Triangle(10.6, 10.0, 10.6, 13.6, 13.9, 11.8, kWhite);
}

void RecordMark(Canvas& c)
{
    // Upper right corner, down to y 6.5 (3.4 + 3.1). The stream badge starts at y 7.8, so an icon
    // can carry both without overlap.
    c.Disc(12.6, 3.4, 3.1, kInk);
    c.Disc(12.6, 3.4, 2.3, kRecord);
}

void OfflineMark(Canvas& c)
{
    // y grows downwards, so this slash runs from the lower left corner to the upper right one.
    c.Line(2.0, 14.0, 14.0, 2.0, 1.6, Color(0x5C6470));
}

// A recorder box: the DVR/NVR family and devices of any other kind.
void DeviceBox(Canvas& c, State state)
{
    // The outline trick the other shapes repeat: ink from 0.5 to 15.5, then the body from 1.5 to
    // 14.5, leaves a border one unit wide, which is one pixel at size 16 and two at size 32.
    c.Fill(0.5, 4, 15.5, 12.5, kInk);
    c.Fill(1.5, 5, 14.5, 11.5, BodyOf(state));
    c.Fill(1.5, 5, 14.5, 6, kWhite);
    c.Disc(3.8, 9.2, 1.1, LampOf(state));
    // The second lamp does not go through LampOf because it is blue when connected; offline it
    // falls back to the same dim grey as the first.
    c.Disc(6.6, 9.2, 1.1, state == State::Offline ? kBodyDim : kStream);
    c.Fill(9, 8.6, 13.5, 9.8, kInk);
}

// A box camera on a stand: the ordinary channel.
void BoxCamera(Canvas& c, State state)
{
    c.Fill(0.5, 3.5, 11, 10.5, kInk);
    c.Fill(1.5, 4.5, 10, 9.5, BodyOf(state));
    c.Triangle(10, 7, 15.5, 3.5, 15.5, 10.5, kInk);
    // The lens hood is a smaller triangle laid inside the ink one, so it has to follow it. Both
    // use BodyOf, which keeps hood and case the same tint in every state.
    c.Triangle(11.2, 7, 14.6, 4.9, 14.6, 9.1, BodyOf(state));
    c.Fill(4.5, 10.5, 6.5, 13, kInk);
    c.Fill(1.5, 12.5, 9.5, 14.8, kInk);
    c.Fill(2.5, 13.2, 8.5, 14.1, kBodyDim);
    c.Disc(3.2, 6.2, 0.9, LampOf(state));
}

// A ceiling dome: channel type "2".
void DomeCamera(Canvas& c, State state)
{
    c.Disc(8, 7.5, 6.2, kInk);
    c.Disc(8, 7.5, 5.2, BodyOf(state));
    // The ceiling plate comes after the dome and covers its body colour down to y 4.5, which turns
    // the full disc into a hanging dome. Drawn earlier, it would vanish behind the disc.
    c.Fill(1, 1.5, 15, 4.5, kInk);
    c.Fill(2, 2.5, 14, 3.5, kBodyDim);
    c.Disc(8, 8.6, 2.4, kInk);
    c.Disc(8, 8.6, 1.3, state == State::Offline ? kBodyDim : kStream);
}

// A pan-tilt head on a pole: channel type "3".
void PtzCamera(Canvas& c, State state)
{
    c.Disc(8, 6, 5.2, kInk);
    c.Disc(8, 6, 4.2, BodyOf(state));
    c.Disc(8, 6, 2, kInk);
    // There is no lamp on this shape, so offline shows only in the body tint and in the lens
    // turning from blue to grey.
    c.Disc(8, 6, 1, state == State::Offline ? kBodyDim : kStream);
    c.Fill(7, 11, 9, 13.5, kInk);
    c.Fill(3.5, 13.5, 12.5, 15.5, kInk);
}

// A bullet network camera ("IPC").
void BulletCamera(Canvas& c, State state)
{
    c.Fill(0.5, 3.5, 12.5, 10, kInk);
    c.Fill(1.5, 4.5, 11.5, 9, BodyOf(state));
    // The hood starts at 11.5, where the body colour ends, and its ink forms the dividing edge
    // between case and front glass.
    c.Fill(11.5, 2.5, 15.5, 11, kInk);
    c.Fill(12.5, 4.5, 14.5, 9, state == State::Offline ? kBodyDim : kScreen);
    c.Line(5, 10, 5, 13.5, 1.6, kInk);
    c.Fill(2, 13, 8, 15, kInk);
    c.Disc(3.2, 6.8, 0.9, LampOf(state));
}

void Folder(Canvas& c, bool open)
{
    c.Fill(1, 2.5, 7, 5, kFolderTab);
    // The ink covers the tab from y 4 down, so only the strip from 2.5 to 4 shows above the
    // folder's body.
    c.Fill(0.5, 4, 15.5, 13.5, kInk);
    c.Fill(1.5, 5, 14.5, 12.5, kFolder);
    if (open)
        c.Triangle(1.5, 12.5, 4, 7.5, 15.5, 7.5, Color(0xF3D27E));
}

void Building(Canvas& c)
{
    c.Fill(2.5, 1.5, 13.5, 15.5, kInk);
    c.Fill(3.5, 2.5, 12.5, 15.5, kBody);
    // Window rows start at y 3.5, 6.7 and 9.9, and the last ends at 11.7, just above the door at
    // 12.5. A fourth row would start at 13.1 and run into the door.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            c.Fill(4.5 + col * 2.7, 3.5 + row * 3.2, 6 + col * 2.7, 5.3 + row * 3.2, kScreen);
    c.Fill(7, 12.5, 9, 15.5, kInk);
}

void Star(Canvas& c)
{
    // The star is pieced together from four overlapping triangles of one opaque colour, so the
    // overlaps do not show. A translucent colour would make them visible.
    c.Triangle(8, 0.8, 10.3, 6, 5.7, 6, kFolder);
    c.Triangle(0.8, 6, 15.2, 6, 8, 11, kFolder);
    c.Triangle(8, 10, 3.5, 15, 5.5, 8.5, kFolder);
    c.Triangle(8, 10, 12.5, 15, 10.5, 8.5, kFolder);
}

void Clock(Canvas& c)
{
    c.Disc(8, 8, 7, kInk);
    c.Disc(8, 8, 6, kBody);
    c.Line(8, 8, 8, 3.8, 1.4, kInk);
    c.Line(8, 8, 11.2, 9.6, 1.4, kInk);
}

// The region-zoom cursor: a magnifying glass with a plus, outlined so it shows on dark and light
// pictures alike; its hot spot is the lens's centre.
void Magnifier(Canvas& c)
{
    // The handle goes first so that the lens covers its upper end. The amber core is thinner and
    // shorter than the ink line, which leaves a dark edge along it and at its tip.
    c.Line(10, 10, 14.8, 14.8, 3.4, kInk);
    c.Line(10.3, 10.3, 14.3, 14.3, 1.8, kAlarm);
    c.Disc(6.5, 6.5, 5.6, kInk);
    c.Disc(6.5, 6.5, 4.6, kWhite);
    // The tint has alpha 200 but lies on the opaque white disc, so the lens itself comes out
    // opaque and pale blue, not see-through.
    c.Disc(6.5, 6.5, 3.6, Color(0xBFE3FF, 200));
    c.Line(4.3, 6.5, 8.7, 6.5, 1.2, kInk);
    c.Line(6.5, 4.3, 6.5, 8.7, 1.2, kInk);
}

void Calendar(Canvas& c)
{
    c.Fill(1.5, 2.5, 14.5, 15, kInk);
    c.Fill(2.5, 6, 13.5, 14, kWhite);
    // The red band ends at 5.5 and the white sheet begins at 6, so the ink below shows through as
    // a half-unit rule between them.
    c.Fill(2.5, 3.5, 13.5, 5.5, kRecord);
    c.Fill(4, 1, 5.5, 4, kInk);
    c.Fill(10.5, 1, 12, 4, kInk);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col)
            c.Fill(3.8 + col * 3.3, 7.5 + row * 3.2, 5.8 + col * 3.3, 9.3 + row * 3.2, kScreen);
}

// Two arrows turning round: a running task; with a clock face inside, a plan.
void TurnArrows(Canvas& c, bool clock)
{
    // The ring's band runs from radius 4.2 to 6. The two arrowheads point opposite ways, right at
    // the top and left at the bottom, which makes the ring read as turning clockwise.
    c.Ring(8, 8, 6, 1.8, kOnline);
    c.Triangle(9, 0.2, 9, 5.2, 12, 2.7, kOnline);
    c.Triangle(7, 10.8, 7, 15.8, 4, 13.3, kOnline);
    if (clock) {
        // A face of radius 3.6 fits inside the band's inner edge of 4.2 and leaves a gap of 0.6
        // all round; a larger one would merge with the ring.
        c.Disc(8, 8, 3.6, kBody);
        c.Line(8, 8, 8, 5.4, 1.1, kInk);
        c.Line(8, 8, 10, 9, 1.1, kInk);
    }
}

void ServerTower(Canvas& c, State state)
{
    c.Fill(3.5, 0.5, 12.5, 15.5, kInk);
    c.Fill(4.5, 1.5, 11.5, 14.5, BodyOf(state));
    // The bays start at y 2.8, 6 and 9.2, and the last ends at 10.4, which leaves room for the
    // lamp, whose top edge is at 11.3.
    for (int bay = 0; bay < 3; ++bay)
        c.Fill(5.5, 2.8 + bay * 3.2, 10.5, 4 + bay * 3.2, kInk);
    c.Disc(8, 12.4, 1.1, LampOf(state));
}

// A decoder box with a screen: decoders ("NVD") and servers.
void Decoder(Canvas& c, State state)
{
    c.Fill(0.5, 2.5, 15.5, 11.5, kInk);
    c.Fill(1.5, 3.5, 14.5, 10.5, state == State::Offline ? kBodyDim : kScreen);
    // Offline, the play arrow uses kOffline on a kBodyDim screen: two different greys, so the
    // arrow can still be made out.
    c.Triangle(6.5, 5, 6.5, 9, 10, 7, state == State::Offline ? kOffline : kOnline);
    c.Fill(4, 11.5, 12, 14.5, kInk);
    c.Fill(5, 12.2, 11, 13.8, BodyOf(state));
}

void Monitor(Canvas& c)
{
    c.Fill(0.5, 1.5, 15.5, 11.5, kInk);
    c.Fill(1.5, 2.5, 14.5, 10.5, kScreen);
    // Four panes that leave bare screen between them, one unit wide across and half a unit high,
    // so the picture reads as a split view.
    c.Fill(2.5, 3.5, 7.5, 6.5, kStream);
    c.Fill(8.5, 3.5, 13.5, 6.5, kStream);
    c.Fill(2.5, 7, 7.5, 9.5, kStream);
    c.Fill(8.5, 7, 13.5, 9.5, kStream);
    c.Fill(7, 11.5, 9, 13.5, kInk);
    c.Fill(4, 13.5, 12, 15, kInk);
}

void Bell(Canvas& c, Rgba body)
{
    c.Disc(8, 6.5, 5.2, kInk);
    c.Fill(2.8, 6.5, 13.2, 12, kInk);
    c.Fill(1.5, 11, 14.5, 13, kInk);
    // The coloured dome and skirt overlap between y 6.5 and 10.7 and share the same half-width of
    // about 4.2, so they join into one bell without a seam. The ink versions above them are a unit
    // larger and must come first.
    c.Disc(8, 6.5, 4.2, body);
    c.Fill(3.8, 6.5, 12.2, 11.5, body);
    c.Fill(2.5, 11.7, 13.5, 12.3, kWhite);
    c.Disc(8, 14, 1.6, kWhite);
    c.Fill(7.2, 0.5, 8.8, 2.5, kInk);
}

void AlarmHostPanel(Canvas& c, State state)
{
    c.Fill(1.5, 0.5, 14.5, 15.5, kInk);
    c.Fill(2.5, 1.5, 13.5, 14.5, BodyOf(state));
    // Display and body both follow the state, while the nine keys below stay ink. The key rows
    // start at 7, 9.5 and 12, the last ending at 13.5 inside the body's edge of 14.5.
    c.Fill(3.5, 2.5, 12.5, 5.5, state == State::Offline ? kBodyDim : kOnline);
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            c.Fill(4 + col * 3, 7 + row * 2.5, 6 + col * 3, 8.5 + row * 2.5, kInk);
}

void Bolt(Canvas& c, Rgba color)
{
    c.Disc(8, 8, 7.3, kInk);
    c.Disc(8, 8, 6.3, Color(0x39424F));
    // The two triangles overlap between y 7.2 and 9 but lean opposite ways, which gives the zigzag
    // of a lightning bolt from two calls.
    c.Triangle(9.5, 1.8, 4.2, 9, 8.6, 9, color);
    c.Triangle(7.4, 7.2, 11.8, 7.2, 6.5, 14.2, color);
}

// The alarm kinds: a badge with a symbol.
void AlarmBadge(Canvas& c)
{
    // Common background of the alarm kinds. Each of them must call this first, as the opaque discs
    // would hide a symbol drawn before them.
    c.Disc(8, 8, 7.5, kInk);
    c.Disc(8, 8, 6.5, kAlarm);
}

void VideoLossAlarm(Canvas& c)
{
    AlarmBadge(c);
    c.Fill(3.5, 5.5, 10, 10.5, kInk);
    c.Triangle(10, 8, 13, 5.5, 13, 10.5, kInk);
    // The white stroke crosses the ink camera and so has to be last. White is used because ink on
    // ink would not show.
    c.Line(3, 12.5, 13, 3.5, 1.5, kWhite);
}

void MotionAlarm(Canvas& c)
{
    AlarmBadge(c);
    c.Disc(9.5, 4.5, 1.5, kInk);
    c.Line(9, 6.5, 7.5, 10, 1.6, kInk);
    c.Line(7.5, 10, 10, 13, 1.4, kInk);
    c.Line(7.5, 10, 5, 12.5, 1.4, kInk);
    c.Line(8.6, 7.5, 11.5, 8.8, 1.2, kInk);
    c.Line(8.6, 7.5, 5.5, 7.8, 1.2, kInk);
}

void CoverAlarm(Canvas& c)
{
    AlarmBadge(c);
    c.Fill(3.5, 5.5, 10, 10.5, kWhite);
    c.Triangle(10, 8, 13, 5.5, 13, 10.5, kWhite);
    // The slab is painted over the white camera and hides it from x 5 to 11. What still shows is a
    // strip of the case on the left and the end of the lens on the right.
    c.Fill(5, 4, 11, 12, kInk);
}

void ExternalAlarm(Canvas& c)
{
    AlarmBadge(c);
    c.Disc(8, 7, 3.4, kInk);
    c.Fill(4.6, 7, 11.4, 10.5, kInk);
    c.Fill(3.8, 10, 12.2, 11.2, kInk);
    c.Disc(8, 12.2, 1.1, kInk);
}

void DisconnectAlarm(Canvas& c)
{
    AlarmBadge(c);
    // The two halves of the cable end at (6.8, 9.2) and (9.2, 6.8), about 3.4 apart. Line ends are
    // round and reach one unit further at width 2, so the visible break is about 1.4 units.
    c.Line(3.5, 12.5, 6.8, 9.2, 2, kInk);
    c.Line(9.2, 6.8, 12.5, 3.5, 2, kInk);
    c.Line(5.5, 5.5, 7, 7, 1.2, kWhite);
    c.Line(9, 9, 10.5, 10.5, 1.2, kWhite);
}

void HostAlarm(Canvas& c)
{
    AlarmBadge(c);
    c.Fill(4.5, 3.5, 11.5, 12.5, kInk);
    c.Fill(5.5, 4.5, 10.5, 6.5, kAlarm);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            c.Fill(5.5 + col * 3, 7.5 + row * 2.3, 7 + col * 3, 8.8 + row * 2.3, kWhite);
}

// Turns a shape with its state and badges into a function that takes only a canvas, which is what
// the plain pointer IconSpec::draw can hold. S picks the colours, while Offline only adds the
// slash: the "(dim)" entries use State::Offline and leave the slash out. Badges follow the shape
// so that it cannot cover them, and they follow the slash so that it does not cross them.
template <void (*Shape)(Canvas&, State), State S, bool Streaming, bool Recording, bool Offline = false>
void Compose(Canvas& c)
{
    Shape(c, S);
    if (Offline)
        OfflineMark(c);
    if (Streaming)
        StreamMark(c);
    if (Recording)
        RecordMark(c);
}

void ProgramIcon(Canvas& c)
{
    c.Disc(8, 8, 7.8, kStream);
    c.Disc(8, 8, 6.8, Color(0x1E2530));
    c.Fill(3, 5.5, 9.5, 10.5, kBody);
    c.Triangle(9.5, 8, 13.2, 5.5, 13.2, 10.5, kBody);
    c.Disc(4.6, 7.2, 0.8, kOnline);
}

void NvrBox(Canvas& c, State state)
{
    DeviceBox(c, state);
    // Differs from the plain recorder only by this blue strip, placed above the dark slot and
    // below the white highlight that DeviceBox has already drawn.
    c.Fill(9, 5.8, 13.5, 7.2, kStream);
}

// The cell marks of the alarm centre's device information list: one pictogram per alarm kind
// ("?" video loss, arrows motion, hand cover, dot external or zone) in the colour of its state.
template <std::uint32_t Rgb>
void LossMark(Canvas& c)
{
    // The colour is a template argument in these marks, so each colour is a function of its own
    // whose address fits IconSpec::draw without any captured state.
    const Rgba ink = Color(Rgb);
    c.Ring(8, 5.5, 3.2, 1.8, ink);
    c.Fill(3.8, 5.5, 6.4, 8, Color(0, 0));
    c.Line(10.6, 6.8, 8, 9.2, 1.8, ink);
    c.Fill(7.1, 9, 8.9, 11, ink);
    c.Disc(8, 13.3, 1.1, ink);
}

template <std::uint32_t Rgb>
void MotionMark(Canvas& c)
{
    const Rgba ink = Color(Rgb);
    c.Triangle(1.5, 8, 6, 4, 6, 12, ink);
    c.Triangle(14.5, 8, 10, 4, 10, 12, ink);
    // The bar reaches one unit into both arrowheads, whose bases are at x 6 and 10, so no gap
    // opens between bar and heads.
    c.Fill(5, 7, 11, 9, ink);
}

template <std::uint32_t Rgb>
void CoverMark(Canvas& c)
{
    const Rgba ink = Color(Rgb);
    c.Fill(4, 7, 12, 14, ink);
    // Three fingers, each 1.6 wide with a gap of 0.6. They run down to 7.5 while the palm starts
    // at 7, so that they join it.
    for (double x : {4.8, 7.0, 9.2})
        c.Fill(x, 2.5, x + 1.6, 7.5, ink);
    c.Line(11.5, 9.5, 14, 6.5, 1.8, ink);
}

template <std::uint32_t Rgb>
void DotMark(Canvas& c)
{
    c.Disc(8, 8, 5, Color(Rgb));
    // A translucent white highlight. On the armed green, red 0x2F (47) becomes 47 * 145/255 + 255
    // * 110/255, which rounds to 137.
    c.Disc(6.5, 6.5, 1.5, Color(0xFFFFFF, 110));
}

template <std::uint32_t Rgb>
void CrossedBox(Canvas& c)
{
    const Rgba ink = Color(Rgb);
    // The three uses of this mark share one drawing, so only the colour tells bypassed, not
    // bypassed and pending apart.
    c.Frame(2.5, 2.5, 13.5, 13.5, ink);
    c.Line(4, 4, 12, 12, 1.6, ink);
    c.Line(12, 4, 4, 12, 1.6, ink);
}

void AlarmListMark(Canvas& c)
{
    c.Disc(8, 8, 6.5, Color(0xE0443E));
    c.Fill(7, 3.5, 9, 9.5, kWhite);
    c.Disc(8, 11.8, 1.2, kWhite);
}

// Kept as raw numbers, not Rgba values, because they serve as template arguments of the marks
// above. In the table, kAlarmOff is the dark phase of a mark that is in alarm; a disarmed mark
// takes kDisarmed.
constexpr std::uint32_t kAlarmOn = 0xFF2A1F;
constexpr std::uint32_t kAlarmOff = 0x7A1410;
constexpr std::uint32_t kArmed = 0x2FBF4F;
constexpr std::uint32_t kDisarmed = 0x8A939E;
constexpr std::uint32_t kPending = 0xF39C12;

// The size list shared by the table's tree and list icons. It is built during static
// initialisation and AllIcons copies it on its first call, so that first call must not come from
// another file's static initialiser.
const std::vector<int> kTree = {16};

// The alarm board's iDms kind marks, one pair (not armed, armed) per kind in the order of the iDms
// codes: the shape names the group (100s doors, 200s persons, 300s fire, 400s devices), the dots
// the kind within it.
template <int Index, bool Armed>
void IDmsKindMark(Canvas& c)
{
    // Index has to be 0 to 24. The order must match the id pairs in WithIDmsKindIcons, since the
    // index is all that links a code to its resource id.
    constexpr int kCodes[25] = {100, 101, 102, 103, 104, 105, 106, 107, 108, 200, 201, 202, 203,
                                204, 205, 206, 207, 208, 209, 210, 211, 300, 301, 400, 401};
    const Rgba ink = Color(Armed ? kArmed : kDisarmed);
    // Index 20, for example, holds code 211, which splits into group 2 and kind 11.
    const int group = kCodes[Index] / 100;
    const int kind = kCodes[Index] % 100;
    switch (group) {
    case 1:
        c.Frame(3.5, 1.5, 12.5, 14.5, ink);
        c.Disc(10.2, 8.5, 1.1, ink);
        break;
    case 2:
        c.Disc(8, 5, 3, ink);
        c.Fill(3.5, 9.5, 12.5, 14.5, ink);
        break;
    case 3:
        c.Triangle(8, 1.5, 2, 14.5, 14, 14.5, ink);
        break;
    default:
        c.Ring(8, 8, 5.5, 2, ink);
        break;
    }
    // Up to twelve kinds: one to four dots in up to three rows along the left edge.
    for (int dot = 0; dot <= kind % 4; ++dot)
        c.Disc(1.5, 2.5 + 3.5 * dot, 1.1, Color(0xFFFFFF));
    // Dots and bar together encode the kind: kind % 4 + 1 dots on the left, and a bar on the right
    // that grows by 2.5 for each full four. Kind 11 gets four dots and a bar from y 2 to 7; kind 3
    // gets four dots and no bar. Both stay white whether armed or not.
    if (kind >= 4)
        c.Line(14.5, 2, 14.5, 2 + 2.5 * (kind / 4), 1.2, Color(0xFFFFFF));
}

template <std::size_t... I>
std::vector<IconSpec> WithIDmsKindIcons(std::vector<IconSpec> icons, std::index_sequence<I...>)
{
    // Resource ids by image of the board's tiles, from its image 17 on.
    constexpr int kIds[50] = {253, 252, 254, 255, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 270,
                              271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 283, 284, 285, 286, 287,
                              288, 289, 290, 291, 292, 293, 294, 295, 296, 297, 298, 299, 300, 301, 306, 305};
    (icons.push_back({"res/icons/" + std::to_string(kIds[2 * I]) + ".ico", "iDms kind " + std::to_string(I), kTree,
                      IDmsKindMark<I, false>}),
     ...);
    (icons.push_back({"res/icons/" + std::to_string(kIds[2 * I + 1]) + ".ico",
                      "iDms kind " + std::to_string(I) + " armed", kTree, IDmsKindMark<I, true>}),
     ...);
    return icons;
}

} // namespace

// The table is built once, on the first call, and the returned reference stays valid until the
// program's static objects are destroyed. Its order is also the order of the cells on the contact
// sheet. An entry that names no hot spot keeps the default of -1 and is encoded as an icon.
const std::vector<IconSpec>& AllIcons()
{
    static const std::vector<IconSpec> icons = WithIDmsKindIcons({
        {"res/icons/128.ico", "program", {16, 32, 48}, ProgramIcon},
        {"res/icons/1005.ico", "device online", kTree, Compose<DeviceBox, State::Online, false, false>},
        {"res/icons/1006.ico", "device offline", kTree, Compose<DeviceBox, State::Offline, false, false, true>},
        {"res/icons/1007.ico", "channel", kTree, Compose<BoxCamera, State::Idle, false, false>},
        {"res/icons/1034.ico", "channel playing", kTree, Compose<BoxCamera, State::Streaming, true, false>},
        {"res/icons/1008.ico", "alarm output", kTree, [](Canvas& c) { Bolt(c, kBodyDim); }},
        {"res/icons/1009.ico", "alarm output on", kTree, [](Canvas& c) { Bolt(c, kAlarm); }},
        {"res/icons/1011.ico", "department", kTree, [](Canvas& c) { Folder(c, false); }},
        {"res/icons/1012.ico", "organisation", kTree, Building},
        {"res/icons/1013.ico", "favourite", kTree, Star},
        {"res/icons/1014.ico", "history", kTree, Clock},
        {"res/icons/1015.ico", "dome channel", kTree, Compose<DomeCamera, State::Idle, false, false>},
        {"res/icons/1016.ico", "dome playing", kTree, Compose<DomeCamera, State::Streaming, true, false>},
        {"res/icons/1017.ico", "PTZ channel", kTree, Compose<PtzCamera, State::Idle, false, false>},
        {"res/icons/1018.ico", "PTZ playing", kTree, Compose<PtzCamera, State::Streaming, true, false>},
        {"res/icons/1019.ico", "IPC online", kTree, Compose<BulletCamera, State::Online, false, false>},
        {"res/icons/1020.ico", "IPC playing", kTree, Compose<BulletCamera, State::Streaming, true, false>},
        {"res/icons/1028.ico", "IPC offline", kTree, Compose<BulletCamera, State::Offline, false, false, true>},
        {"res/icons/1029.ico", "decoder/server online", kTree, [](Canvas& c) { Decoder(c, State::Online); }},
        {"res/icons/1030.ico", "decoder/server offline", kTree,
         [](Canvas& c) {
             // Box first and slash second, as in Compose; the other way round the opaque box would
             // hide most of the slash.
             Decoder(c, State::Offline);
             OfflineMark(c);
         }},
        {"res/icons/1031.ico", "server channel", kTree, Monitor},
        {"res/icons/1032.ico", "alarm host online", kTree, [](Canvas& c) { AlarmHostPanel(c, State::Online); }},
        {"res/icons/1033.ico", "alarm host offline", kTree,
         [](Canvas& c) {
             AlarmHostPanel(c, State::Offline);
             OfflineMark(c);
         }},
        {"res/icons/152.ico", "IPC recording", kTree, Compose<BulletCamera, State::Online, false, true>},
        {"res/icons/151.ico", "IPC playing, recording", kTree, Compose<BulletCamera, State::Streaming, true, true>},
        {"res/icons/155.ico", "channel recording", kTree, Compose<BoxCamera, State::Idle, false, true>},
        {"res/icons/156.ico", "channel playing, recording", kTree, Compose<BoxCamera, State::Streaming, true, true>},
        {"res/icons/153.ico", "channel recording (dim)", kTree, Compose<BoxCamera, State::Offline, false, true>},
        {"res/icons/154.ico", "channel playing, recording (dim)", kTree,
         Compose<BoxCamera, State::Offline, true, true>},
        {"res/icons/158.ico", "dome recording", kTree, Compose<DomeCamera, State::Idle, false, true>},
        {"res/icons/159.ico", "dome playing, recording", kTree, Compose<DomeCamera, State::Streaming, true, true>},
        {"res/icons/141.ico", "PTZ recording", kTree, Compose<PtzCamera, State::Idle, false, true>},
        {"res/icons/140.ico", "PTZ playing, recording", kTree, Compose<PtzCamera, State::Streaming, true, true>},
        {"res/icons/143.ico", "device recording", kTree, Compose<DeviceBox, State::Online, false, true>},
        {"res/icons/142.ico", "device playing, recording", kTree, Compose<DeviceBox, State::Online, true, true>},
        {"res/icons/144.ico", "NVR", kTree, [](Canvas& c) { NvrBox(c, State::Online); }},
        {"res/icons/1021.ico", "video loss alarm", kTree, VideoLossAlarm},
        {"res/icons/1022.ico", "motion alarm", kTree, MotionAlarm},
        {"res/icons/1023.ico", "video cover alarm", kTree, CoverAlarm},
        {"res/icons/1024.ico", "external alarm", kTree, ExternalAlarm},
        {"res/icons/1025.ico", "disconnect alarm", kTree, DisconnectAlarm},
        {"res/icons/1026.ico", "alarm host alarm", kTree, HostAlarm},
        {"res/icons/1027.ico", "alarm input / host", kTree, [](Canvas& c) { Bell(c, kAlarm); }},
        {"res/icons/150.ico", "video loss in alarm", kTree, LossMark<kAlarmOn>},
        {"res/icons/169.ico", "video loss in alarm, dark phase", kTree, LossMark<kAlarmOff>},
        {"res/icons/168.ico", "video loss armed", kTree, LossMark<kArmed>},
        {"res/icons/157.ico", "video loss disarmed", kTree, LossMark<kDisarmed>},
        {"res/icons/145.ico", "video loss armed, state list", kTree, LossMark<kArmed>},
        {"res/icons/164.ico", "motion in alarm", kTree, MotionMark<kAlarmOn>},
        {"res/icons/167.ico", "motion in alarm, dark phase", kTree, MotionMark<kAlarmOff>},
        {"res/icons/174.ico", "motion armed", kTree, MotionMark<kArmed>},
        {"res/icons/149.ico", "motion disarmed", kTree, MotionMark<kDisarmed>},
        {"res/icons/148.ico", "motion armed, state list", kTree, MotionMark<kArmed>},
        {"res/icons/160.ico", "cover in alarm", kTree, CoverMark<kAlarmOn>},
        {"res/icons/171.ico", "cover in alarm, dark phase", kTree, CoverMark<kAlarmOff>},
        {"res/icons/170.ico", "cover armed", kTree, CoverMark<kArmed>},
        {"res/icons/161.ico", "cover disarmed", kTree, CoverMark<kDisarmed>},
        {"res/icons/146.ico", "cover armed, state list", kTree, CoverMark<kArmed>},
        {"res/icons/162.ico", "external in alarm", kTree, DotMark<kAlarmOn>},
        {"res/icons/173.ico", "external in alarm, dark phase", kTree, DotMark<kAlarmOff>},
        {"res/icons/172.ico", "external armed", kTree, DotMark<kArmed>},
        {"res/icons/163.ico", "external disarmed", kTree, DotMark<kDisarmed>},
        {"res/icons/147.ico", "external armed, state list", kTree, DotMark<kArmed>},
        {"res/icons/190.ico", "zone bypassed", kTree, CrossedBox<kArmed>},
        {"res/icons/191.ico", "zone not bypassed", kTree, CrossedBox<kDisarmed>},
        {"res/icons/194.ico", "bypass pending", kTree, CrossedBox<kPending>},
        {"res/icons/193.ico", "arming pending", kTree, DotMark<kPending>},
        {"res/icons/201.ico", "alarm list mark", kTree, AlarmListMark},
        {"res/icons/208.ico", "list cell: play (left half)", kTree,
         [](Canvas& c) {
             c.Disc(8, 8, 6.5, kInk);
             c.Disc(8, 8, 5.7, kStream);
             // The triangle's box is off centre, but its centroid is at x (6.3 + 6.3 + 11.3) / 3 =
             // 7.97, so it looks centred in the disc.
             c.Triangle(6.3, 5.0, 6.3, 11.0, 11.3, 8.0, kWhite);
         }},
        {"res/icons/209.ico", "list cell: stop (right half)", kTree,
         [](Canvas& c) {
             c.Disc(8, 8, 6.5, kInk);
             c.Disc(8, 8, 5.7, kRecord);
             c.Fill(5.5, 5.5, 10.5, 10.5, kWhite);
         }},
        {"res/icons/220.ico", "favourite folder", kTree, [](Canvas& c) { Folder(c, false); }},
        {"res/icons/224.ico", "favourites root", kTree, Star},
        {"res/icons/223.ico", "history root", kTree, Calendar},
        {"res/icons/226.ico", "history task", kTree, [](Canvas& c) { TurnArrows(c, false); }},
        {"res/icons/228.ico", "history plan", kTree, [](Canvas& c) { TurnArrows(c, true); }},
        {"Icon/Host_DVR.ico", "host DVR", {16, 32}, [](Canvas& c) { DeviceBox(c, State::Online); }},
        {"Icon/Host_NVR.ico", "host NVR", {16, 32}, [](Canvas& c) { NvrBox(c, State::Online); }},
        {"Icon/Host_IPC.ico", "host IPC", {16, 32}, [](Canvas& c) { BulletCamera(c, State::Online); }},
        {"Icon/Host_NVD.ico", "host decoder", {16, 32}, [](Canvas& c) { Decoder(c, State::Online); }},
        {"Icon/Host_Server.ico", "host server", {16, 32}, [](Canvas& c) { ServerTower(c, State::Online); }},
        {"Icon/Host_AlarmHost.ico", "host alarm host", {16, 32}, [](Canvas& c) { AlarmHostPanel(c, State::Online); }},
        {"Icon/Host_iDms.ico", "host iDms", {16, 32}, [](Canvas& c) { Bell(c, kStream); }},
        {"res/cursors/318.cur", "zoom cursor", {32}, Magnifier, 6.5, 6.5},
    }, std::make_index_sequence<25>());
    return icons;
}

namespace {

// Low byte first, as icon files require on any host. Bits above the sixteenth are dropped.
void Put16(std::vector<std::uint8_t>& out, unsigned value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// The low half goes first, so 0x12345678 is stored as 78 56 34 12.
void Put32(std::vector<std::uint8_t>& out, unsigned value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// One image as the icon format keeps it: a DIB header of twice the height, bottom-up BGRA rows,
// then the 1-bit AND mask with rows padded to 32 bits.
std::vector<std::uint8_t> EncodeImage(const Canvas& canvas)
{
    const int size = canvas.Size();
    std::vector<std::uint8_t> out;
    Put32(out, 40);
    Put32(out, static_cast<unsigned>(size));
    // The format counts the colour rows and the mask rows together, hence twice the height; the
    // directory entry in EncodeIco holds the plain size.
    Put32(out, static_cast<unsigned>(size * 2));
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, 0);
    // Bytes per mask row, rounded up to whole groups of 32 pixels: 4 for sizes 16 and 32, 8 for
    // size 48.
    const int maskStride = ((size + 31) / 32) * 4;
    // Size of the pixel data without the 40-byte header. At size 16 that is 1024 + 64 = 1088, so
    // the whole image takes 1128 bytes.
    Put32(out, static_cast<unsigned>(size * size * 4 + maskStride * size));
    // The last four header fields, both resolutions and both palette counts, stay zero; with them
    // the header reaches the 40 bytes it declares.
    for (int i = 0; i < 4; ++i)
        Put32(out, 0);
    // Rows are stored from the bottom up, so y counts down; counting up would turn the icon upside
    // down. The mask below has to use the same order.
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const Rgba& p = canvas.At(x, y);
            out.push_back(p.b);
            out.push_back(p.g);
            out.push_back(p.r);
            out.push_back(p.a);
        }
    }
    for (int y = size - 1; y >= 0; --y) {
        // A fresh zeroed row each time keeps the padding bits clear. A set bit marks a fully
        // transparent pixel and the leftmost pixel is the highest bit: x 10 sets 0x20 in byte 1.
        // Soft edge pixels have some alpha and stay unmarked.
        std::vector<std::uint8_t> row(static_cast<std::size_t>(maskStride), 0);
        for (int x = 0; x < size; ++x)
            if (canvas.At(x, y).a == 0)
                row[static_cast<std::size_t>(x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

} // namespace

// Images are encoded first because each directory entry needs the length of its image and the
// offset that follows from the lengths before it. Entries and image data both keep the order of
// the canvases.
std::vector<std::uint8_t> EncodeIco(const std::vector<Canvas>& images)
{
    std::vector<std::vector<std::uint8_t>> encoded;
    for (const Canvas& canvas : images)
        encoded.push_back(EncodeImage(canvas));
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, static_cast<unsigned>(images.size()));
    // Data starts after the 6-byte header and one 16-byte entry per image. For sizes 16, 32 and 48
    // the offsets are 54, 1182 (54 + 1128) and 5446 (1182 + 4264).
    unsigned offset = 6 + 16 * static_cast<unsigned>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].Size();
        // Width and height have one byte each, in which the format uses 0 to mean 256.
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(static_cast<std::uint8_t>(size >= 256 ? 0 : size));
        out.push_back(0);
        out.push_back(0);
        Put16(out, 1);
        Put16(out, 32);
        Put32(out, static_cast<unsigned>(encoded[i].size()));
        Put32(out, offset);
        offset += static_cast<unsigned>(encoded[i].size());
    }
    for (const auto& image : encoded)
        out.insert(out.end(), image.begin(), image.end());
    return out;
}

std::vector<std::uint8_t> EncodeCur(const std::vector<Canvas>& images, double hotX, double hotY)
{
    std::vector<std::uint8_t> out = EncodeIco(images);
    // A cursor file differs from an icon file only in its type and in each entry's colour planes
    // and bits, which hold the hot spot instead.
    out[2] = 2;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const int size = images[i].Size();
        // Scales from the 16-unit grid to pixels and cuts off the fraction: 6.5 at size 32 gives
        // 13. The clamp keeps the spot on the image, so a hot spot of 16 lands on the last pixel.
        const auto x = static_cast<unsigned>(std::clamp(static_cast<int>(hotX * size / 16), 0, size - 1));
        const auto y = static_cast<unsigned>(std::clamp(static_cast<int>(hotY * size / 16), 0, size - 1));
        // Steps over the 6-byte header to entry i. Bytes 4 to 7 are the two 16-bit fields
        // EncodeIco filled with 1 and 32; the pointer stays valid because nothing is added to the
        // vector here.
        std::uint8_t* entry = &out[6 + 16 * i];
        entry[4] = static_cast<std::uint8_t>(x & 0xFF);
        entry[5] = static_cast<std::uint8_t>(x >> 8);
        entry[6] = static_cast<std::uint8_t>(y & 0xFF);
        entry[7] = static_cast<std::uint8_t>(y >> 8);
    }
    return out;
}

// Only hotX decides, so a hot spot at 0 still makes a cursor, and a cursor entry has to set both
// coordinates.
std::vector<std::uint8_t> EncodeSpec(const IconSpec& spec, const std::vector<Canvas>& images)
{
    return spec.hotX >= 0 ? EncodeCur(images, spec.hotX, spec.hotY) : EncodeIco(images);
}

} // namespace icongen
