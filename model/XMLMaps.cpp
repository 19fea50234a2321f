/*
 * Reads a map document into an owned tree of images and answers searches over it. LoadFile takes
 * the root texts and the top-level maps, and ReadMapContent fills each map with cameras, alarm
 * devices and then sub-maps, calling itself for every nesting level. A missing attribute on the
 * root or on a top-level map ends the load with an error, while a failure inside a map only cuts
 * that map short. The searches walk the finished tree and return pointers that the tree still
 * owns, so Clear or another load makes them invalid.
 */
#include "model/XMLMaps.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "win/Utf.h"
#include "model/XmlReading.h"

namespace {

// Compares a fixed-size field with a terminated text. strnlen keeps the scan inside the field even
// when it holds no terminator, and memcmp runs only once the lengths are equal, so it stays in
// bounds too. A null text matches nothing.
bool SameText(const char* field, std::size_t size, const char* text)
{
    return text != nullptr && strnlen(field, size) == std::strlen(text) &&
           std::memcmp(field, text, std::strlen(text)) == 0;
}

// Turns the stored "num" into a zero-based index, so 1 becomes 0 and 0 becomes -1. INT_MIN is
// returned as it is because subtracting 1 from it would overflow.
int ChannelIndexOf(int num)
{
    return num == INT_MIN ? INT_MIN : num - 1;
}

}  // namespace

// The cameras are keyed by std::string, which must not be built from a null pointer, hence the
// test before the lookup.
XMLCamera* XMLImage::GetCamera(const char* cameraId) const
{
    return cameraId != nullptr ? cameras.Get(cameraId) : nullptr;
}

// Tests only the maps below this one, never this map's own id. Direct children are looked up by
// key before descending, so a direct child wins over a deeper map with the same id.
XMLImage* XMLImage::FindSubMap(int mapId) const
{
    if (XMLImage* own = subMaps.Get(mapId))
        return own;
    for (const auto& [key, sub] : subMaps.Items())
        if (XMLImage* found = sub->FindSubMap(mapId))
            return found;
    return nullptr;
}

XMLCamera* XMLImage::FindCameraById(const char* cameraId) const
{
    if (cameraId == nullptr)
        return nullptr;
    if (XMLCamera* own = cameras.Get(cameraId))
        return own;
    for (const auto& [key, sub] : subMaps.Items())
        if (XMLCamera* found = sub->FindCameraById(cameraId))
            return found;
    return nullptr;
}

// The null test comes first because the id is turned into a std::string key for the lookup.
XMLAlarmDev* XMLImage::FindAlarmDevById(const char* alarmDevId) const
{
    if (alarmDevId == nullptr)
        return nullptr;
    if (XMLAlarmDev* own = alarmDevs.Get(alarmDevId))
        return own;
    for (const auto& [key, sub] : subMaps.Items())
        if (XMLAlarmDev* found = sub->FindAlarmDevById(alarmDevId))
            return found;
    return nullptr;
}

// Cameras are keyed by their own id, not by device, so this is a linear scan in which device id
// and channel index must both match. The index is zero-based: a camera stored with num 3 is found
// with channelIndex 2.
XMLCamera* XMLImage::FindCamera(const char* deviceId, int channelIndex) const
{
    if (deviceId == nullptr)
        return nullptr;
    for (const auto& [key, camera] : cameras.Items())
        if (camera->channelIndex == channelIndex && SameText(camera->deviceid, sizeof camera->deviceid, deviceId))
            return camera;
    for (const auto& [key, sub] : subMaps.Items())
        if (XMLCamera* found = sub->FindCamera(deviceId, channelIndex))
            return found;
    return nullptr;
}

XMLAlarmDev* XMLImage::FindAlarmDev(const char* deviceId, int channelIndex) const
{
    if (deviceId == nullptr)
        return nullptr;
    for (const auto& [key, dev] : alarmDevs.Items())
        if (dev->channelIndex == channelIndex && SameText(dev->deviceid, sizeof dev->deviceid, deviceId))
            return dev;
    for (const auto& [key, sub] : subMaps.Items())
        if (XMLAlarmDev* found = sub->FindAlarmDev(deviceId, channelIndex))
            return found;
    return nullptr;
}

// The top-level hit is kept aside and returned only after the sub-maps of every top-level map have
// been searched. FindSubMap does not test the image it is called on, so a top-level map can be
// found only through this first lookup.
XMLImage* XMLMaps::FindMap(int mapId) const
{
    XMLImage* topLevel = maps.Get(mapId);
    for (const auto& [key, image] : maps.Items())
        if (XMLImage* found = image->FindSubMap(mapId))
            return found;
    return topLevel;
}

XMLCamera* XMLMaps::FindCamera(const char* deviceId, int channelIndex) const
{
    for (const auto& [key, image] : maps.Items())
        if (XMLCamera* found = image->FindCamera(deviceId, channelIndex))
            return found;
    return nullptr;
}

XMLAlarmDev* XMLMaps::FindAlarmDev(const char* deviceId, int channelIndex) const
{
    for (const auto& [key, image] : maps.Items())
        if (XMLAlarmDev* found = image->FindAlarmDev(deviceId, channelIndex))
            return found;
    return nullptr;
}

// A null id needs no test here, as each image's search returns null for it.
XMLCamera* XMLMaps::FindCameraById(const char* cameraId) const
{
    for (const auto& [key, image] : maps.Items())
        if (XMLCamera* found = image->FindCameraById(cameraId))
            return found;
    return nullptr;
}

// Records the attribute's name in the error text and returns the matching code, so that a reader
// can report and leave in one statement.
int XMLMaps::Missing(const char* attribute)
{
    SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, attribute);
    return XML_ERR_NO_ATTRIBUTE;
}

// Stops at the first absent attribute and returns its name as a string literal, which stays valid
// after the caller deletes the image. Being static it cannot set the error text; the caller does
// that through Missing.
const char* XMLMaps::ReadMapAttributes(const TiXmlElement* element, XMLImage& image)
{
    int id = 0;
    if (!ReadXmlNumber(element, "id", &id))
        return "id";
    image.id = id;
    if (!ReadXmlText(element, "name", image.name))
        return "name";
    if (!ReadXmlText(element, "title", image.title))
        return "title";
    if (!ReadXmlText(element, "image", image.image))
        return "image";
    if (!ReadXmlText(element, "linkPos", image.linkPos))
        return "linkPos";
    return nullptr;
}

// A failure ends the reading of this map's remaining content; the caller goes on with the next.
int XMLMaps::ReadMapContent(const TiXmlElement* element, XMLImage& image)
{
    for (const TiXmlElement* c = element->FirstChildElement("Camera"); c; c = c->NextSiblingElement("Camera")) {
        // The camera belongs to this loop until Put takes it over, so the failure path below has
        // to delete it.
        auto* camera = new XMLCamera();
        int num = 0;
        const char* missing = nullptr;
        if (!ReadXmlText(c, "id", camera->id))
            missing = "id";
        else if (!ReadXmlNumber(c, "type", &camera->type))
            missing = "type";
        else if (!ReadXmlNumber(c, "direction", &camera->direction))
            missing = "direction";
        else if (!ReadXmlText(c, "deviceid", camera->deviceid))
            missing = "deviceid";
        else if (!ReadXmlText(c, "pos", camera->pos))
            missing = "pos";
        else if (!ReadXmlNumber(c, "num", &num))
            missing = "num";
        else if (!ReadXmlText(c, "title", camera->title))
            missing = "title";
        else if (!ReadXmlText(c, "deviceclass", camera->deviceclass))
            missing = "deviceclass";
        // Returning here also skips the alarm devices and sub-maps of this map, which are read
        // after the cameras. Cameras already stored stay.
        if (missing != nullptr) {
            delete camera;
            return Missing(missing);
        }
        camera->channelIndex = ChannelIndexOf(num);
        image.cameras.Put(std::string(FieldText(camera->id)), camera);
    }
    for (const TiXmlElement* a = element->FirstChildElement("AlarmDev"); a; a = a->NextSiblingElement("AlarmDev")) {
        auto* dev = new XMLAlarmDev();
        int num = 0;
        const char* missing = nullptr;
        if (!ReadXmlText(a, "id", dev->id))
            missing = "id";
        else if (!ReadXmlNumber(a, "type", &dev->type))
            missing = "type";
        else if (!ReadXmlNumber(a, "num", &num))
            missing = "num";
        else if (!ReadXmlText(a, "pos", dev->pos))
            missing = "pos";
        else if (!ReadXmlText(a, "deviceid", dev->deviceid))
            missing = "deviceid";
        else if (!ReadXmlText(a, "title", dev->title))
            missing = "title";
        if (missing != nullptr) {
            delete dev;
            return Missing(missing);
        }
        // The one optional attribute: its result is ignored, and its absence does not reject the
        // device.
        ReadXmlText(a, "attribute", dev->attribute);
        // Alarm devices need a num of 1 or more, unlike cameras, which are accepted with any
        // number. This refusal returns a code but sets no error text.
        if (num <= 0) {
            delete dev;
            return XML_ERR_INVALID_PARAM;
        }
        dev->channelIndex = ChannelIndexOf(num);
        image.alarmDevs.Put(std::string(FieldText(dev->id)), dev);
    }
    for (const TiXmlElement* m = element->FirstChildElement("Map"); m; m = m->NextSiblingElement("Map")) {
        auto* sub = new XMLImage();
        if (const char* missing = ReadMapAttributes(m, *sub)) {
            delete sub;
            return Missing(missing);
        }
        // The sub-map is handed over before its content is read, so whatever was read before a
        // failure stays in the tree. The nested result is dropped, and the loop goes on with the
        // next sub-map.
        image.subMaps.Put(sub->id, sub);
        ReadMapContent(m, *sub);
    }
    return 0;
}

int XMLMaps::LoadFile(const char* path)
{
    if (path == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    // Done after the path test, so a null path leaves the loaded maps alone, whereas any later
    // failure has already discarded them.
    Clear();
    TiXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        SetXmlErrorText(errorText, XML_TEXT_LOAD_FAILED);
        return XML_ERR_FILE;
    }
    const TiXmlElement* root = document.FirstChildElement("Maps");
    if (root == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_NO_ROOT);
        return XML_ERR_NO_ROOT;
    }
    char url1Text[128];
    char url2Text[128];
    if (!ReadXmlText(root, "imgRoot", imgRoot))
        return Missing("imgRoot");
    if (!ReadXmlText(root, "url1", url1Text))
        return Missing("url1");
    if (!ReadXmlText(root, "url2", url2Text))
        return Missing("url2");
    // Both parts come from 128-byte buffers, so at most 127 + 127 characters and the terminator,
    // 255 bytes, go into the 256-byte field.
    std::snprintf(url1, sizeof url1, "%s%s", url1Text, imgRoot);
    std::snprintf(url2, sizeof url2, "%s%s", url2Text, imgRoot);
    for (const TiXmlElement* m = root->FirstChildElement("Map"); m; m = m->NextSiblingElement("Map")) {
        auto* image = new XMLImage();
        // Ends the whole load, unlike a failure in a map's content. The top-level maps stored
        // before this one remain available.
        if (const char* missing = ReadMapAttributes(m, *image)) {
            delete image;
            return Missing(missing);
        }
        maps.Put(image->id, image);
        // The result is not passed on, so a return value of 0 does not mean that every map was
        // read to its end.
        ReadMapContent(m, *image);
    }
    return 0;
}
