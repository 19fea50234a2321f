#pragma once
// The electronic-map document (root "Maps"), read only: a tree of map pictures, each with the
// cameras and alarm devices placed on it and with nested sub-maps. Entries of one map are kept in
// key order (ids ascending, id texts in byte order); a later entry with the same key replaces an
// earlier one.

#include <cstdint>
#include <map>
#include <string>

template <class Key, class T>
class XmlKeyedMap {
public:
    XmlKeyedMap() = default;
    ~XmlKeyedMap() { Clear(); }
    XmlKeyedMap(const XmlKeyedMap&) = delete;
    XmlKeyedMap& operator=(const XmlKeyedMap&) = delete;

    // Takes ownership; a record already under the key is deleted.
    void Put(const Key& key, T* item)
    {
        auto [it, inserted] = items.try_emplace(key, item);
        if (!inserted) {
            delete it->second;
            it->second = item;
        }
    }
    T* Get(const Key& key) const
    {
        auto it = items.find(key);
        return it == items.end() ? nullptr : it->second;
    }
    T* First()
    {
        cursor = items.begin();
        return cursor == items.end() ? nullptr : cursor->second;
    }
    T* Next()
    {
        if (cursor == items.end())
            return nullptr;
        ++cursor;
        return cursor == items.end() ? nullptr : cursor->second;
    }
    void Clear()
    {
        std::map<Key, T*> doomed;
        doomed.swap(items);
        cursor = items.end();
        for (auto& entry : doomed)
            delete entry.second;
    }
    const std::map<Key, T*>& Items() const { return items; }

private:
    std::map<Key, T*> items;
    typename std::map<Key, T*>::iterator cursor = items.end();
};

class XMLCamera {
public:
    virtual ~XMLCamera() = default;

    char id[32] = {};
    std::int32_t type = 0;
    std::int32_t direction = 0;
    char pos[16] = {};
    char deviceid[32] = {};
    char title[256] = {};
    char deviceclass[32] = {};
    std::int32_t channelIndex = 0;  // "num" - 1
};

class XMLAlarmDev {
public:
    virtual ~XMLAlarmDev() = default;

    char id[32] = {};
    char deviceid[32] = {};
    std::int32_t type = 0;
    char pos[16] = {};
    std::int32_t channelIndex = 0;  // "num" - 1
    char title[256] = {};
    char attribute[256] = {};
};

class XMLImage {
public:
    XMLImage() = default;
    virtual ~XMLImage() = default;
    XMLImage(const XMLImage&) = delete;
    XMLImage& operator=(const XMLImage&) = delete;

    XMLImage* FirstSubMap() { return subMaps.First(); }
    XMLImage* NextSubMap() { return subMaps.Next(); }
    XMLCamera* FirstCamera() { return cameras.First(); }
    XMLCamera* NextCamera() { return cameras.Next(); }
    XMLAlarmDev* FirstAlarmDev() { return alarmDevs.First(); }
    XMLAlarmDev* NextAlarmDev() { return alarmDevs.Next(); }

    // This map only.
    XMLCamera* GetCamera(const char* cameraId) const;
    // The searches look at this map first, then at each sub-map in id order, depth first.
    XMLImage* FindSubMap(int mapId) const;
    XMLCamera* FindCameraById(const char* cameraId) const;
    XMLAlarmDev* FindAlarmDevById(const char* alarmDevId) const;
    XMLCamera* FindCamera(const char* deviceId, int channelIndex) const;
    XMLAlarmDev* FindAlarmDev(const char* deviceId, int channelIndex) const;

    std::int32_t id = 0;
    char name[64] = {};
    char title[64] = {};
    char image[64] = {};
    char linkPos[16] = {};

private:
    friend class XMLMaps;

    XmlKeyedMap<int, XMLImage> subMaps;
    XmlKeyedMap<std::string, XMLCamera> cameras;
    XmlKeyedMap<std::string, XMLAlarmDev> alarmDevs;
};

class TiXmlElement;

class XMLMaps {
public:
    XMLMaps() = default;
    virtual ~XMLMaps() = default;
    XMLMaps(const XMLMaps&) = delete;
    XMLMaps& operator=(const XMLMaps&) = delete;

    int LoadFile(const char* path);
    const char* GetErrorText() const { return errorText; }
    void Clear() { maps.Clear(); }

    XMLImage* FirstMap() { return maps.First(); }
    XMLImage* NextMap() { return maps.Next(); }
    // A sub-map with the id wins over a top-level map with it.
    XMLImage* FindMap(int mapId) const;
    XMLCamera* FindCamera(const char* deviceId, int channelIndex) const;
    XMLAlarmDev* FindAlarmDev(const char* deviceId, int channelIndex) const;
    XMLCamera* FindCameraById(const char* cameraId) const;

    char imgRoot[128] = {};
    char url1[256] = {};  // the "url1" text followed by imgRoot
    char url2[256] = {};

private:
    int Missing(const char* attribute);
    // Reads the five attributes of a "Map"; the name of the first one missing, or null.
    static const char* ReadMapAttributes(const TiXmlElement* element, XMLImage& image);
    int ReadMapContent(const TiXmlElement* element, XMLImage& image);

    char errorText[1024] = {};
    XmlKeyedMap<int, XMLImage> maps;
};
