// The map document and pictures from the platform: the downloaded document is written to
// "map.xml" and loaded, and a picture the map control misses is asked for once while its request
// is in flight.

#include "PictureDlg.h"

#include "corvex/LogicCommand.h"

#include "win/Files.h"
#include "win/Time.h"
#include "win/WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// A request that gets no answer is forgotten after this long, so the map can ask again.
constexpr ULONGLONG kPictureRequestLifeMs = 60000;

// Accepts a bare file name only, because the name is appended both to the picture folder and to
// the download sources. Null, empty, and names with a separator, a colon or a double dot are
// refused.
bool PlainPictureName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    const std::string text(name);
    return text.find('/') == std::string::npos && text.find('\\') == std::string::npos &&
           text.find("..") == std::string::npos && text.find(':') == std::string::npos;
}

// Appends text to a fixed 8-bit field, at most limit characters of it.
void AppendBounded(char* field, std::size_t size, const char* text, std::size_t limit)
{
    // A field that is full or lacks its zero is left unchanged.
    const std::size_t used = strnlen(field, size);
    if (used + 1 >= size || text == nullptr)
        return;
    // One byte stays reserved for the zero: a 256-byte field with 250 used takes 5 more
    // characters.
    const std::size_t room = std::min(size - used - 1, limit);
    const std::size_t length = std::min(strnlen(text, limit), room);
    std::memcpy(field + used, text, length);
    field[used + length] = '\0';
}

}  // namespace

// Returns -1 before anything in memory changes if there is no data or the write fails. 0 says that
// the file was written, not that the map loaded.
int CPictureDlg::SaveDownloadedMapXml(const char* data, int length)
{
    if (data == nullptr || length <= 0)
        return -1;
    {
        std::error_code error;
        std::filesystem::create_directories(NativePath(pictureFolder.GetString()), error);
        if (!WriteWholeFile(mapXmlPath.GetString(), std::string_view(data, static_cast<std::size_t>(length))))
            return -1;
    }
    mapControl.SetFolder(pictureFolder);
    // The tree items hold raw pointers into maps, so items and kinds have to go together with the
    // document.
    maps.Clear();
    itemKinds.clear();
    if (mapTree.GetSafeHwnd() != nullptr)
        mapTree.DeleteAllItems();
    // LoadMapDocument returns without reading anything unless this is 0.
    loaded = 0;
    CloseMapVideo();
    LoadMapDocument();
    if (IsWindowVisible())
        RefreshObjectStates(false, "", 0, -1);
    else
        reloadMark = 1;
    return 0;
}

// RequestMapPicture runs this first, so an expired entry no longer blocks a new request for its
// map.
void CPictureDlg::ForgetStalePictureRequests()
{
    const ULONGLONG now = GetTickCount64();
    for (auto it = picturesInFlight.begin(); it != picturesInFlight.end();)
        it = now - it->second.askedAt >= kPictureRequestLifeMs ? picturesInFlight.erase(it) : std::next(it);
}

// Requests are keyed by map id: while one is in flight, another picture for the same map is not
// asked for.
void CPictureDlg::RequestMapPicture(int mapId, const char* urlRoot, const char* picture)
{
    ForgetStalePictureRequests();
    if (picturesInFlight.count(mapId) != 0 || !PlainPictureName(picture))
        return;
    picturesInFlight[mapId] = PictureRequest{0, GetTickCount64()};
    LogicCommand record = MakeLogicCommand(LOGIC_CMD_MAP_PICTURE);
    record.kind = mapId;
    record.value = 1;
    record.channel = 10;
    // The sources at +52 and the local path at +316, each within its field.
    char* sources = reinterpret_cast<char*>(&record) + 52;
    char* local = reinterpret_cast<char*>(&record) + 316;
    // Two sources joined by a bar: root "a/", second root "b/" and picture "p.jpg" give
    // "a/p.jpg|b/p.jpg". Text beyond 255 characters is cut.
    AppendBounded(sources, 256, urlRoot, 255);
    AppendBounded(sources, 256, picture, 255);
    AppendBounded(sources, 256, "|", 255);
    AppendBounded(sources, 256, maps.url2, 255);
    AppendBounded(sources, 256, picture, 255);
    const CStringA path(pictureFolder + L"\\" + CString(picture));
    AppendBounded(local, 255, path.GetString(), 254);
    host.PostLogicCommand(record);
}

// Mode 4 and the other modes keep separate lists of map ids already handled. LoadMapDocument
// empties both, so each new document may ask again.
void CPictureDlg::OnMapPictureNeeded(int mapId, const char* image, int mode)
{
    if (!PlainPictureName(image))
        return;
    const CString local = pictureFolder + L"\\" + CString(image);
    if (mode == 4) {
        if (std::find(openingMapDownloads.begin(), openingMapDownloads.end(), mapId) != openingMapDownloads.end())
            return;
        // In mode 4 the id is remembered even when the file turns out to exist; in the other modes
        // only when it is missing.
        openingMapDownloads.push_back(mapId);
    }
    if (std::filesystem::exists(NativePath(local.GetString())))
        return;
    if (mode == 4) {
        RequestMapPicture(mapId, maps.url1, image);
        // RequestMapPicture creates its entry with kind 0, so the kind can be set only afterwards,
        // and only if there is an entry: 2 for mode 4, 1 otherwise.
        if (auto found = picturesInFlight.find(mapId); found != picturesInFlight.end())
            found->second.kind = 2;
        return;
    }
    if (std::find(otherMapDownloads.begin(), otherMapDownloads.end(), mapId) != otherMapDownloads.end())
        return;
    otherMapDownloads.push_back(mapId);
    RequestMapPicture(mapId, maps.url1, image);
    if (auto found = picturesInFlight.find(mapId); found != picturesInFlight.end())
        found->second.kind = 1;
}
