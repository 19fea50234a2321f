#pragma once
// The map control's own reading of a map document ("map.xml"): the maps with their pictures and
// link positions, the cameras and alarm devices placed on each, and the nesting of sub-maps. The
// reader refuses documents that are too large, nest too deep or hold too many objects, so a
// damaged file can never exhaust the control.

#include <cstddef>
#include <string>
#include <vector>

#include "win/Types.h"

namespace chartix {

struct MapCamera {
    std::string id;
    std::string deviceId;
    std::string title;
    POINT pos{};
    int direction = 0;  // degrees, 0 = facing right, counter-clockwise
    int type = 0;       // the drawing layer
};

struct MapAlarmDevice {
    std::string id;
    std::string deviceId;
    std::string title;
    std::string attribute;  // alarm hosts: the host type, which names its icon
    POINT pos{};
    int type = 0;  // 2 alarm host, 3 iDms, other: a device's alarm input
};

struct MapPicture {
    int id = 0;
    int parent = -1;  // index of the parent map in the document, -1 for a top-level map
    std::string title;
    std::string image;
    POINT linkPos{};  // where the link to this map sits on its parent
    std::vector<MapCamera> cameras;
    std::vector<MapAlarmDevice> alarmDevices;
    std::vector<int> children;  // indices of the sub-maps
};

class MapDocument {
public:
    static constexpr std::size_t kMaxFileBytes = 8u * 1024u * 1024u;
    static constexpr int kMaxDepth = 16;
    static constexpr std::size_t kMaxObjects = 20000;

    // 0 when read; negative when the file is missing (-1), too large (-2), does not parse or
    // nests too deep (-3), has no "Maps" root (-4) or holds too many objects (-5).
    int Load(const std::wstring& path);
    // The same for a text in memory.
    int Parse(const std::string& text);
    void Clear();

    const std::vector<MapPicture>& Maps() const { return maps; }
    bool Empty() const { return maps.empty(); }
    // Index of the map with this id, -1 when none.
    int IndexOf(int mapId) const;
    const std::string& Url1() const { return url1; }

private:
    std::vector<MapPicture> maps;
    std::string url1;
};

// "x,y" to a point; a malformed text gives (0,0).
POINT ParsePoint(const char* text);

}  // namespace chartix
