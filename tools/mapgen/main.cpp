// The demonstration map generator: from the site's organisation ("Site.xml") and a placement
// description it writes the electronic map document ("map.xml") with the site's cameras (by channel
// id), the alarm inputs of its devices, the alarm host's zones and the iDms channels, and draws the
// map pictures as PNG files. A description that names something the site lacks stops the build.
// With --walls it also draws the picture of every TV wall of the site's VMS servers (a 24-bit
// bitmap named as the wall's "picture"), its screens where the site places them.
//
//   mapgen --site Site.xml --layout campus.json --out <folder> [--walls <folder>]
//   mapgen --site Site.xml --layout campus.json --contact-sheet <file.png>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <json/json.h>
#include <tinyxml.h>

#include "gdi/Region.h"
#include "gdi/Surface.h"
#include "win/Gdi.h"
#include "win/Utf.h"
#include "win/XmlText.h"

namespace {

// Carries its device's id and type as copies, so WriteMap can write a camera from the channel id
// alone without going back to the device.
struct Channel {
    std::string deviceId;
    std::string deviceType;
    // Kept as Site.xml gives it. WriteMap adds one on output, so number 0 becomes num="1".
    int number = 0;
    std::string name;
};

// ReadSite fills these tables and WriteMap only looks things up in them. Channels have one key for
// the whole site, while inputs, zones and iDms channels are numbered per owner and so need the
// owner as an outer key.
struct Site {
    std::map<int, Channel> channels;                                 // by channel id
    std::map<std::string, std::map<int, std::string>> alarmInputs;   // device -> input -> name
    std::map<std::string, std::map<int, std::string>> zones;         // host -> zone -> name
    std::map<std::string, std::map<int, std::string>> idmsChannels;  // iDms -> channel -> name
};

// Ends the run from any depth: main catches the exception, prints its text and returns 1. Being
// noreturn, it lets callers go on without an else after a failed check.
[[noreturn]] void Fail(const std::string& text)
{
    throw std::runtime_error(text);
}

// An absent attribute and one that is not a number both fail here, so a caller never continues
// with the initial 0.
int Attr(const TiXmlElement* e, const char* name)
{
    int value = 0;
    if (e->QueryIntAttribute(name, &value) != TIXML_SUCCESS)
        Fail(std::string("Site.xml: <") + e->Value() + "> without a number in \"" + name + "\"");
    return value;
}

// A missing attribute reads as an empty string. The null test is needed because a std::string must
// not be built from a null pointer.
std::string Text(const TiXmlElement* e, const char* name)
{
    const char* value = e->Attribute(name);
    return value != nullptr ? value : "";
}

// Reads only the elements that a map can refer to. Devices, alarm hosts and iDms are taken as
// direct children of <Site>, and an owner without entries gets no key in the tables.
Site ReadSite(const std::string& path)
{
    TiXmlDocument document;
    if (!document.LoadFile(path.c_str()))
        Fail("cannot read the site " + path);
    const TiXmlElement* root = document.FirstChildElement("Site");
    if (root == nullptr)
        Fail(path + " has no <Site>");
    Site site;
    for (const TiXmlElement* d = root->FirstChildElement("Device"); d; d = d->NextSiblingElement("Device")) {
        const std::string id = Text(d, "number");
        // The key is the channel id alone, so ids have to be unique across devices: a repeated one
        // replaces the earlier channel.
        for (const TiXmlElement* c = d->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel"))
            site.channels[Attr(c, "id")] = Channel{id, Text(d, "type"), Attr(c, "number"), Text(c, "name")};
        for (const TiXmlElement* a = d->FirstChildElement("AlarmIn"); a; a = a->NextSiblingElement("AlarmIn"))
            site.alarmInputs[id][Attr(a, "number")] = Text(a, "name");
    }
    for (const TiXmlElement* h = root->FirstChildElement("AlarmHost"); h; h = h->NextSiblingElement("AlarmHost"))
        for (const TiXmlElement* z = h->FirstChildElement("Zone"); z; z = z->NextSiblingElement("Zone"))
            site.zones[Text(h, "id")][Attr(z, "number")] = Text(z, "name");
    for (const TiXmlElement* n = root->FirstChildElement("IDms"); n; n = n->NextSiblingElement("IDms"))
        for (const TiXmlElement* c = n->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel"))
            site.idmsChannels[Text(n, "id")][Attr(c, "number")] = Text(c, "name");
    return site;
}

// Turns [120, 45] into "120,45", the form of the pos and linkPos attributes. The shape is tested
// before the elements are used, and the message starts with what, so the user can find the entry.
std::string Pair(const Json::Value& value, const std::string& what)
{
    if (!value.isArray() || value.size() != 2 || !value[0].isInt() || !value[1].isInt())
        Fail(what + ": expected a pair of whole numbers [x, y]");
    return std::to_string(value[0].asInt()) + "," + std::to_string(value[1].asInt());
}

// A key missing from the description arrives as a null value and takes the fallback. A value that
// is present must have three elements, so a mistyped colour stops the build instead of turning
// into the default.
COLORREF Colour(const Json::Value& value, COLORREF fallback)
{
    if (value.isNull())
        return fallback;
    if (!value.isArray() || value.size() != 3)
        Fail("a colour is [r, g, b]");
    return RGB(value[0].asInt(), value[1].asInt(), value[2].asInt());
}

// FillRect leaves out the right and bottom edges, so rectangles that share an edge do not overlap.
// The brush lives for this one call.
void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// Outlines the rectangle and leaves what is already painted inside it, because the null brush
// fills nothing. Callers therefore fill first and frame afterwards.
void Frame(HDC dc, const RECT& r, COLORREF colour, int width)
{
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old objects go back before the pen is deleted, since a pen must not be deleted while a
    // DC has it selected. The stock brush needs no deletion.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

// Writes one line of text near the top left corner of r, on top of the existing fill because the
// background mode is transparent.
void Label(HDC dc, const RECT& r, const std::string& text, COLORREF colour)
{
    const std::wstring wide = Utf8ToWide(text);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    // The text box is 20 pixels high whatever the height of r. A rectangle from 0,0 to 200,100
    // gives a box from 8,6 to 192,26, and longer text is cut at its edge.
    RECT box{r.left + 8, r.top + 6, r.right - 8, r.top + 26};
    DrawTextW(dc, wide.c_str(), -1, &box, DT_LEFT | DT_TOP | DT_SINGLELINE);
}

// Paints one area over whatever is there already, so the order of the "areas" list decides which
// one ends up on top.
void DrawArea(HDC dc, const Json::Value& area)
{
    const Json::Value& r = area["rect"];
    if (!r.isArray() || r.size() != 4)
        Fail("an area's \"rect\" is [x, y, width, height]");
    // The description gives a size, RECT wants the far edges: [100, 50, 200, 40] becomes left 100,
    // top 50, right 300, bottom 90.
    const RECT rect{r[0].asInt(), r[1].asInt(), r[0].asInt() + r[2].asInt(), r[1].asInt() + r[3].asInt()};
    // A missing kind reads as an empty string and ends in the failure of the last branch. A
    // missing label just draws no text.
    const std::string kind = area["kind"].asString();
    const std::string label = area["label"].asString();
    if (kind == "road") {
        Fill(dc, rect, RGB(84, 86, 90));
        // The longer side gives the road's direction, and a square counts as running down the
        // picture.
        const bool across = rect.right - rect.left > rect.bottom - rect.top;
        // Dashes are 30 pixels long and start every 60, the first one 10 pixels in. A road 300
        // long from 0 gets them at 10, 70, 130, 190 and 250.
        for (int at = across ? rect.left + 10 : rect.top + 10; at < (across ? rect.right : rect.bottom); at += 60) {
            const RECT dash =
                across ? RECT{at, (rect.top + rect.bottom) / 2 - 2, at + 30, (rect.top + rect.bottom) / 2 + 2}
                       : RECT{(rect.left + rect.right) / 2 - 2, at, (rect.left + rect.right) / 2 + 2, at + 30};
            Fill(dc, dash, RGB(236, 224, 150));
        }
    } else if (kind == "building") {
        // The shadow comes first, moved 8 pixels right and down. The building then covers it
        // except for a strip along its right and bottom sides.
        RECT shadow = rect;
        OffsetRect(&shadow, 8, 8);
        Fill(dc, shadow, RGB(70, 90, 60));
        Fill(dc, rect, RGB(196, 190, 178));
        Frame(dc, rect, RGB(90, 84, 76), 3);
        Label(dc, rect, label, RGB(40, 36, 32));
    } else if (kind == "room") {
        Fill(dc, rect, RGB(246, 244, 238));
        Frame(dc, rect, RGB(60, 60, 64), 4);
        Label(dc, rect, label, RGB(70, 70, 80));
    } else if (kind == "bays" || kind == "yard") {
        // Both kinds share the frame and the label below and differ in the ground colour and the
        // bay lines.
        Fill(dc, rect, kind == "bays" ? RGB(70, 72, 78) : RGB(150, 140, 120));
        if (kind == "bays")
            for (int x = rect.left + 40; x < rect.right; x += 40) {
                // Two rows of bays face each other, each taking two fifths of the height, with the
                // middle fifth left as the lane. At a height of 100 the lines run from 0 to 40 and
                // from 60 to 100.
                const RECT line{x, rect.top, x + 2, rect.top + (rect.bottom - rect.top) * 2 / 5};
                const RECT line2{x, rect.bottom - (rect.bottom - rect.top) * 2 / 5, x + 2, rect.bottom};
                Fill(dc, line, RGB(240, 240, 240));
                Fill(dc, line2, RGB(240, 240, 240));
            }
        Frame(dc, rect, RGB(230, 230, 230), 2);
        Label(dc, rect, label, RGB(250, 250, 250));
    } else if (kind == "gate") {
        // A gate is a plain block of colour, and a label given for it is not drawn.
        Fill(dc, rect, RGB(200, 60, 50));
    } else {
        Fail("unknown area kind \"" + kind + "\" (road, building, room, bays, yard, gate)");
    }
}

// What one run produces, held in memory until the whole description has been accepted. WriteMap
// appends to both members, and main or WriteContactSheet reads them.
struct Output {
    std::string xml;
    // The file name from the map's "image" with its picture. Submaps come before the map that
    // contains them, because WriteMap adds its own picture last.
    std::vector<std::pair<std::string, vela::ui::Surface>> pictures;
};

// Writes one <Map> element with its contents, calls itself for the submaps, and then draws the
// map's picture. An error leaves out half filled, which does no harm as the exception discards it
// before main writes a file.
void WriteMap(const Json::Value& map, const Site& site, int depth, Output& out)
{
    // Depth 0 is indented by 2 spaces and depth 1 by 4, which lines submaps up with the cameras
    // and alarms of their parent.
    const std::string indent(static_cast<std::size_t>(depth) * 2 + 2, ' ');
    if (!map["id"].isInt())
        Fail("a map without a whole-number \"id\"");
    const std::string title = map["title"].asString();
    const std::string image = map["image"].asString();
    // The name is appended to the output folder later, so both kinds of separator are refused and
    // the picture lands directly in that folder.
    if (image.empty() || image.find('/') != std::string::npos || image.find('\\') != std::string::npos)
        Fail("map \"" + title + "\": \"image\" must be a plain file name");
    const std::string where = "map \"" + title + "\"";
    // linkPos may be left out and is then "0,0". If it is present it has to be a valid pair.
    out.xml += indent + "<Map id=\"" + std::to_string(map["id"].asInt()) + "\" name=\"" + EscapeXmlText(title) +
               "\" title=\"" + EscapeXmlText(title) + "\" image=\"" + EscapeXmlText(image) + "\" linkPos=\"" +
               (map.isMember("linkPos") ? Pair(map["linkPos"], where + " linkPos") : std::string("0,0")) + "\">\n";
    // A list missing from the description is a null value and the loop runs zero times. The same
    // holds for the alarms, zones, idms, maps and areas below.
    for (const Json::Value& c : map["cameras"]) {
        const int id = c["channel"].asInt();
        auto found = site.channels.find(id);
        if (found == site.channels.end())
            Fail(where + ": the site has no channel " + std::to_string(id));
        const Channel& ch = found->second;
        // Name, device and type come from the site, while position, type number and direction come
        // from the description. num is counted from one, so it is the site's channel number plus
        // one.
        out.xml += indent + "  <Camera id=\"" + std::to_string(id) + "\" type=\"" +
                   std::to_string(c.get("type", 1).asInt()) + "\" direction=\"" +
                   std::to_string(c.get("direction", 0).asInt()) + "\" deviceid=\"" + EscapeXmlText(ch.deviceId) +
                   "\" pos=\"" + Pair(c["pos"], where + " camera " + std::to_string(id)) + "\" num=\"" +
                   std::to_string(ch.number + 1) + "\" title=\"" + EscapeXmlText(ch.name) + "\" deviceclass=\"" +
                   EscapeXmlText(ch.deviceType) + "\" />\n";
    }
    // Writes the common element for the three alarm sources: type 1 for a device input, 2 for a
    // host zone, 3 for an iDms channel. The id keeps the number as the site has it while num adds
    // one: input 0 of device 100000 gives id "IN-100000-0" and num="1".
    auto alarm = [&](const std::string& id, int type, const std::string& owner, int number, const std::string& name,
                     const Json::Value& pos, const std::string& attribute) {
        out.xml += indent + "  <AlarmDev id=\"" + EscapeXmlText(id) + "\" type=\"" + std::to_string(type) +
                   "\" num=\"" + std::to_string(number + 1) + "\" pos=\"" + Pair(pos, where + " alarm " + id) +
                   "\" deviceid=\"" + EscapeXmlText(owner) + "\" title=\"" + EscapeXmlText(name) + "\" attribute=\"" +
                   EscapeXmlText(attribute) + "\" />\n";
    };
    // Checks owner and number before at() is used, so an unknown pair fails with the map's title
    // in the message. The returned reference points into the site's table, which outlives the
    // call.
    auto lookUp = [&where](const std::map<std::string, std::map<int, std::string>>& table, const std::string& owner,
                           int number, const char* what) -> const std::string& {
        auto o = table.find(owner);
        if (o == table.end() || o->second.count(number) == 0)
            Fail(where + ": the site has no " + what + " " + owner + "/" + std::to_string(number));
        return o->second.at(number);
    };
    for (const Json::Value& a : map["alarms"]) {
        const std::string device = a["device"].asString();
        const int input = a["input"].asInt();
        // The prefixes IN, ZN and ID keep ids apart when an input, a zone and an iDms channel have
        // the same owner and number.
        alarm("IN-" + device + "-" + std::to_string(input), 1, device, input,
              lookUp(site.alarmInputs, device, input, "alarm input"), a["pos"], "");
    }
    for (const Json::Value& z : map["zones"]) {
        const std::string host = z["host"].asString();
        const int zone = z["zone"].asInt();
        // Only zones fill the attribute, with the host type from the description. It stays empty
        // when "hostType" is missing.
        alarm("ZN-" + host + "-" + std::to_string(zone), 2, host, zone, lookUp(site.zones, host, zone, "zone"),
              z["pos"], z["hostType"].asString());
    }
    for (const Json::Value& n : map["idms"]) {
        const std::string idms = n["idms"].asString();
        const int channel = n["channel"].asInt();
        alarm("ID-" + idms + "-" + std::to_string(channel), 3, idms, channel,
              lookUp(site.idmsChannels, idms, channel, "iDms channel"), n["pos"], "");
    }
    // Has to come before the closing tag, as the nesting of the XML elements is what records which
    // map a submap belongs to.
    for (const Json::Value& sub : map["maps"])
        WriteMap(sub, site, depth + 1, out);
    out.xml += indent + "</Map>\n";

    // Both limits are inclusive, and they are tested before the surface is created with this size.
    const Json::Value& size = map["size"];
    if (!size.isArray() || size.size() != 2 || size[0].asInt() < 64 || size[1].asInt() < 64 || size[0].asInt() > 4096 ||
        size[1].asInt() > 4096)
        Fail(where + ": \"size\" is [width, height], 64..4096");
    const int width = size[0].asInt();
    const int height = size[1].asInt();
    vela::ui::Surface surface(width, height);
    HDC dc = vela::ui::CreateTargetDC(surface, POINT{0, 0}, vela::ui::Region(0, 0, width, height));
    // The ground covers the whole picture first, light grey unless the description gives a colour.
    // Areas follow in list order and the title goes on last.
    Fill(dc, RECT{0, 0, width, height}, Colour(map["ground"], RGB(220, 220, 220)));
    for (const Json::Value& area : map["areas"])
        DrawArea(dc, area);
    Label(dc, RECT{width - 260, height - 34, width, height}, title, RGB(255, 255, 255));
    // The DC draws into surface, so it is released before the surface is moved into the output.
    vela::ui::ReleaseTargetDC(dc);
    out.pictures.emplace_back(image, std::move(surface));
}

// Reads both inputs and builds the result without writing a file. Any unknown name or bad value in
// the description therefore stops the run before the output folder is touched.
Output Generate(const std::string& sitePath, const std::string& layoutPath)
{
    const Site site = ReadSite(sitePath);
    std::ifstream file(layoutPath);
    if (!file)
        Fail("cannot read the description " + layoutPath);
    Json::Value layout;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, file, &layout, &errors))
        Fail(layoutPath + " is no valid JSON: " + errors);
    Output out;
    out.xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Maps imgRoot=\"" +
              EscapeXmlText(layout["imgRoot"].asString()) + "\" url1=\"" + EscapeXmlText(layout["url1"].asString()) +
              "\" url2=\"" + EscapeXmlText(layout["url2"].asString()) + "\">\n";
    // A description without maps is an error, not an empty document.
    if (!layout["maps"].isArray() || layout["maps"].empty())
        Fail(layoutPath + ": no \"maps\"");
    for (const Json::Value& map : layout["maps"])
        WriteMap(map, site, 0, out);
    out.xml += "</Maps>\n";
    return out;
}

// Puts the pictures on one sheet in two columns, in the order of out.pictures, each scaled to its
// cell with its file name beneath.
void WriteContactSheet(const Output& out, const std::string& path)
{
    constexpr int kCell = 512;
    const int columns = 2;
    // Rounds up so that an odd last picture gets its own row: 3 pictures give 2 rows. A cell is
    // 512 wide and 384 + 30 = 414 high, so that sheet measures 1024 by 828.
    const int rows = static_cast<int>((out.pictures.size() + 1) / 2);
    vela::ui::Surface sheet(kCell * columns, (kCell * 3 / 4 + 30) * rows);
    HDC dc = vela::ui::CreateTargetDC(sheet, POINT{0, 0}, vela::ui::Region(0, 0, sheet.Width(), sheet.Height()));
    Fill(dc, RECT{0, 0, sheet.Width(), sheet.Height()}, RGB(40, 40, 44));
    for (std::size_t i = 0; i < out.pictures.size(); ++i) {
        const vela::ui::Surface& picture = out.pictures[i].second;
        const int x0 = static_cast<int>(i % columns) * kCell;
        const int y0 = static_cast<int>(i / columns) * (kCell * 3 / 4 + 30);
        // The smaller ratio keeps the proportions and fits both sides into 504 by 376. A picture
        // of 1200 by 600 gets 0.42 and becomes 504 by 252, while a small one is enlarged.
        const double scale = std::min(static_cast<double>(kCell - 8) / picture.Width(),
                                      static_cast<double>(kCell * 3 / 4 - 8) / picture.Height());
        // Goes over the target pixels and fetches the nearest source pixel for each, so enlarging
        // leaves no gaps. Dividing by scale stays inside the picture because x and y stop below
        // the scaled size.
        for (int y = 0; y < static_cast<int>(picture.Height() * scale); ++y)
            for (int x = 0; x < static_cast<int>(picture.Width() * scale); ++x)
                sheet.Set(x0 + 4 + x, y0 + 4 + y,
                          picture.Get(static_cast<int>(x / scale), static_cast<int>(y / scale)));
        Label(dc, RECT{x0, y0 + kCell * 3 / 4, x0 + kCell, y0 + kCell * 3 / 4 + 30}, out.pictures[i].first,
              RGB(240, 240, 240));
    }
    vela::ui::ReleaseTargetDC(dc);
    if (!vela::ui::WritePng(sheet, path))
        Fail("cannot write " + path);
}

// Writes an uncompressed 24-bit BMP by hand: a 14-byte file header, a 40-byte info header, then
// the pixel rows.
void WriteBitmapFile(const vela::ui::Surface& surface, const std::string& path)
{
    const int width = surface.Width();
    const int height = surface.Height();
    // BMP rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes and are stored in 16.
    // The padding stays zero from the vector's initial fill.
    const int row = (width * 3 + 3) & ~3;
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(row * height);
    std::vector<unsigned char> bytes(size, 0);
    // Stores the low byte first, as the format demands, whatever the byte order of the machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<unsigned char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, size);
    // The pixels start right after the two headers, 14 + 40 = 54 bytes in. Header fields not set
    // here stay zero, which for the compression field means none.
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    // A positive height declares the rows as stored from the bottom up, which the copy loop below
    // has to match.
    put32(22, static_cast<std::uint32_t>(height));
    bytes[26] = 1;
    bytes[28] = 24;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // File row 0 is the picture's lowest line: with a height of 600 it reads surface row
            // 599.
            const COLORREF colour = vela::ui::ColorRefFromPixel(surface.Get(x, height - 1 - y));
            unsigned char* pixel = &bytes[54 + static_cast<std::size_t>(y) * row + static_cast<std::size_t>(x) * 3];
            // The format stores blue, green, red, the reverse of the usual order.
            pixel[0] = GetBValue(colour);
            pixel[1] = GetGValue(colour);
            pixel[2] = GetRValue(colour);
        }
    std::ofstream file(path, std::ios::binary);
    if (!file.write(reinterpret_cast<const char*>(bytes.data()), size))
        Fail("cannot write " + path);
}

// A control-room wall: the wall's face, each screen dark with its bezel and output number, and the
// wall's name along the bottom.
void WriteWallPictures(const std::string& sitePath, const std::string& folder)
{
    // The file is read a second time because the Site structure holds nothing about servers or
    // walls.
    TiXmlDocument document;
    if (!document.LoadFile(sitePath.c_str()))
        Fail("cannot read the site " + sitePath);
    const TiXmlElement* root = document.FirstChildElement("Site");
    if (root == nullptr)
        Fail(sitePath + " has no <Site>");
    std::filesystem::create_directories(folder);
    // Only servers directly under <Site> are visited. One nested in another element, such as
    // <System>, is not found.
    for (const TiXmlElement* server = root->FirstChildElement("Server"); server;
         server = server->NextSiblingElement("Server"))
        for (const TiXmlElement* wall = server->FirstChildElement("Wall"); wall;
             wall = wall->NextSiblingElement("Wall")) {
            const std::string picture = Text(wall, "picture");
            // Tested wall by wall, so a bad name stops the run after the pictures of earlier walls
            // have been written.
            if (picture.empty() || picture.find_first_of("/\\") != std::string::npos)
                Fail("Site.xml: a wall's picture must be a plain file name");
            // Every wall gets the same size, and the screens' coordinates are used unscaled, so
            // they count in pixels of this 1200 by 600 area.
            vela::ui::Surface surface(1200, 600);
            HDC dc = vela::ui::CreateTargetDC(surface, POINT{0, 0}, vela::ui::Region(0, 0, 1200, 600));
            Fill(dc, RECT{0, 0, 1200, 600}, RGB(86, 92, 104));
            Fill(dc, RECT{0, 520, 1200, 600}, RGB(58, 62, 70));
            for (const TiXmlElement* screen = wall->FirstChildElement("Screen"); screen;
                 screen = screen->NextSiblingElement("Screen")) {
                const int x = Attr(screen, "x");
                const int y = Attr(screen, "y");
                const RECT face{x, y, x + Attr(screen, "width"), y + Attr(screen, "height")};
                // The bezel is a larger dark rectangle, 10 pixels wider on each side. The face
                // must be painted after it or it would be covered.
                Fill(dc, RECT{face.left - 10, face.top - 10, face.right + 10, face.bottom + 10}, RGB(24, 24, 28));
                Fill(dc, face, RGB(16, 30, 48));
                // Starts 12 pixels below the face and so clears the bezel. Outputs are numbered
                // from zero in the site, so output 0 reads "Output 1".
                Label(dc, RECT{face.left, face.bottom + 12, face.right, face.bottom + 40},
                      "Output " + std::to_string(Attr(screen, "output") + 1), RGB(230, 230, 230));
            }
            Label(dc, RECT{20, 540, 1180, 580}, Text(wall, "name"), RGB(240, 240, 240));
            vela::ui::ReleaseTargetDC(dc);
            WriteBitmapFile(surface, folder + "/" + picture);
        }
}

}  // namespace

// Returns 0 on success, 1 when the work fails and 2 when required options are missing.
int main(int argc, char** argv)
{
    std::string site;
    std::string layout;
    std::string outFolder;
    std::string sheet;
    std::string wallFolder;
    // Takes the arguments in pairs. An unknown option is skipped with its value, a last argument
    // without a partner is ignored, and a repeated option keeps its last value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--site")
            site = argv[i + 1];
        else if (option == "--layout")
            layout = argv[i + 1];
        else if (option == "--out")
            outFolder = argv[i + 1];
        else if (option == "--contact-sheet")
            sheet = argv[i + 1];
        else if (option == "--walls")
            wallFolder = argv[i + 1];
    }
    if (site.empty() || layout.empty() || (outFolder.empty() && sheet.empty())) {
        std::fprintf(stderr,
                     "usage: mapgen --site Site.xml --layout map.json (--out folder | --contact-sheet file.png)\n");
        return 2;
    }
    try {
        const Output out = Generate(site, layout);
        // The contact sheet takes precedence: when it is asked for, --out and --walls have no
        // effect.
        if (!sheet.empty()) {
            WriteContactSheet(out, sheet);
            return 0;
        }
        std::filesystem::create_directories(outFolder);
        // Binary mode keeps the line ends as they are in the string. The temporary stream is
        // closed at the end of the statement.
        std::ofstream(outFolder + "/map.xml", std::ios::binary) << out.xml;
        for (const auto& [name, surface] : out.pictures)
            if (!vela::ui::WritePng(surface, outFolder + "/" + name))
                Fail("cannot write " + outFolder + "/" + name);
        // Walls are drawn last, so the map files are already in place if a wall fails.
        if (!wallFolder.empty())
            WriteWallPictures(site, wallFolder);
    } catch (const std::exception& error) {
        // Also reached by errors from the JSON and filesystem libraries, whose exceptions derive
        // from std::exception.
        std::fprintf(stderr, "mapgen: %s\n", error.what());
        return 1;
    }
    return 0;
}
