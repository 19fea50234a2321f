/*
 * Turns the XML text of a map document into a flat list of maps whose nesting is kept as parent
 * and child indices. Load reads the file and hands its text to Parse, which checks size and
 * nesting before tinyxml builds its tree. A Reader then walks that tree and appends straight into
 * the document's own vector, so Parse empties the document again when the Reader gives up halfway.
 */
#include "MapDocument.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include <tinyxml.h>

#include "win/Files.h"
#include "win/XmlText.h"

namespace chartix {
namespace {

std::string Attribute(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value != nullptr ? value : "";
}

// An absent attribute gives 0, and so does text without a leading number. What follows the digits
// is ignored, so "12px" reads as 12.
int Number(const TiXmlElement* element, const char* name)
{
    const char* value = element->Attribute(name);
    return value != nullptr ? static_cast<int>(std::strtol(value, nullptr, 10)) : 0;
}

// One Reader serves all top-level maps of a document, so its object count runs over the whole of
// it.
class Reader {
public:
    explicit Reader(std::vector<MapPicture>& maps) : maps(maps) {}

    bool ReadMap(const TiXmlElement* element, int parent)
    {
        // Maps, cameras and alarm devices draw on one budget: object number 20000 still passes,
        // the next one ends the reading.
        if (++objects > MapDocument::kMaxObjects)
            return false;
        MapPicture map;
        map.id = Number(element, "id");
        map.parent = parent;
        map.title = Attribute(element, "title");
        map.image = Attribute(element, "image");
        map.linkPos = ParsePoint(element->Attribute("linkPos"));
        for (const TiXmlElement* c = element->FirstChildElement("Camera"); c; c = c->NextSiblingElement("Camera")) {
            if (++objects > MapDocument::kMaxObjects)
                return false;
            MapCamera camera;
            camera.id = Attribute(c, "id");
            camera.deviceId = Attribute(c, "deviceid");
            camera.title = Attribute(c, "title");
            camera.pos = ParsePoint(c->Attribute("pos"));
            camera.direction = Number(c, "direction");
            camera.type = Number(c, "type");
            map.cameras.push_back(std::move(camera));
        }
        for (const TiXmlElement* a = element->FirstChildElement("AlarmDev"); a; a = a->NextSiblingElement("AlarmDev")) {
            if (++objects > MapDocument::kMaxObjects)
                return false;
            MapAlarmDevice device;
            device.id = Attribute(a, "id");
            device.deviceId = Attribute(a, "deviceid");
            device.title = Attribute(a, "title");
            device.attribute = Attribute(a, "attribute");
            device.pos = ParsePoint(a->Attribute("pos"));
            device.type = Number(a, "type");
            map.alarmDevices.push_back(std::move(device));
        }
        // The map is stored before its sub-maps are read, so a parent has a lower index than its
        // children. The parent is reached by index because push_back may move the vector's
        // elements.
        const int index = static_cast<int>(maps.size());
        maps.push_back(std::move(map));
        if (parent >= 0)
            maps[static_cast<std::size_t>(parent)].children.push_back(index);
        for (const TiXmlElement* m = element->FirstChildElement("Map"); m; m = m->NextSiblingElement("Map"))
            if (!ReadMap(m, index))
                return false;
        return true;
    }

private:
    std::vector<MapPicture>& maps;
    std::size_t objects = 0;
};

}  // namespace

POINT ParsePoint(const char* text)
{
    POINT point{};
    if (text == nullptr)
        return point;
    long x = 0;
    long y = 0;
    // Both numbers must be there and lie within 100000 of zero, else the point stays (0,0), as for
    // "12" or "200000,5". Text after the second number is ignored.
    if (std::sscanf(text, "%ld,%ld", &x, &y) == 2 && x >= -100000 && x <= 100000 && y >= -100000 && y <= 100000) {
        point.x = static_cast<LONG>(x);
        point.y = static_cast<LONG>(y);
    }
    return point;
}

void MapDocument::Clear()
{
    maps.clear();
    url1.clear();
}

int MapDocument::IndexOf(int mapId) const
{
    // When ids repeat, the first map in document order wins.
    for (std::size_t i = 0; i < maps.size(); ++i)
        if (maps[i].id == mapId)
            return static_cast<int>(i);
    return -1;
}

int MapDocument::Load(const std::wstring& path)
{
    Clear();
    std::ifstream file(NativePath(path.c_str()), std::ios::binary | std::ios::ate);
    if (!file)
        return -1;
    // The file was opened at its end, so the position is its size.
    const std::streamoff size = file.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > kMaxFileBytes)
        return -2;
    file.seekg(0);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!file.read(text.data(), size))
        return -1;
    return Parse(text);
}

int MapDocument::Parse(const std::string& text)
{
    Clear();
    if (text.size() > kMaxFileBytes)
        return -2;
    // Maps nest inside "Maps", objects inside their map.
    if (!XmlNestingWithin(text, kMaxDepth + 2))
        return -3;
    TiXmlDocument document;
    document.Parse(text.c_str());
    if (document.Error())
        return -3;
    const TiXmlElement* root = document.FirstChildElement("Maps");
    if (root == nullptr)
        return -4;
    // The two are joined without a separator, so a slash between them has to come from the
    // attributes.
    url1 = Attribute(root, "url1") + Attribute(root, "imgRoot");
    Reader reader(maps);
    for (const TiXmlElement* m = root->FirstChildElement("Map"); m; m = m->NextSiblingElement("Map")) {
        if (!reader.ReadMap(m, -1)) {
            Clear();
            return -5;
        }
    }
    return 0;
}

}  // namespace chartix
