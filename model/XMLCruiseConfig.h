#pragma once
// The PTZ cruises (tours) of one camera: each cruise is an ordered list of pre-points, each naming
// a preset to move to and how long to stay. The document prints itself into the 7168-byte cruise
// text and reads it back.

#include <cstdint>

#include "model/XmlCursorList.h"

constexpr int XML_CRUISE_TEXT_SIZE = 7168;

struct XMLPrePoint {
    std::int32_t id = 0;
    std::int32_t code = 0;  // preset number
    std::int32_t stay = 0;  // seconds
};

class XMLCruise {
public:
    XMLCruise() = default;
    virtual ~XMLCruise();
    XMLCruise(const XMLCruise&) = delete;
    XMLCruise& operator=(const XMLCruise&) = delete;

    // Copies at most 31 characters; a null name changes nothing.
    void SetName(const char* name);
    // The new pre-point takes the next pointId.
    XMLPrePoint* AddPrePoint(int code, int stay);
    int RemovePrePoint(int id);
    void ClearPrePoints();
    XMLPrePoint* FirstPrePoint() { return points.First(); }
    XMLPrePoint* NextPrePoint() { return points.Next(); }
    // The tour loops over the pre-points; until it is started NextTourPoint gives null.
    XMLPrePoint* StartTour();
    XMLPrePoint* NextTourPoint();

    const XmlCursorList<XMLPrePoint>& PrePoints() const { return points; }

    std::int32_t id = 0;
    char name[32] = {};
    std::int32_t pointId = 0;  // the last pre-point id handed out

private:
    XmlCursorList<XMLPrePoint> points;
    XmlCursorList<XMLPrePoint>::Iterator tour = points.End();
};

class XMLCruiseConfig {
public:
    XMLCruiseConfig() = default;
    virtual ~XMLCruiseConfig();
    XMLCruiseConfig(const XMLCruiseConfig&) = delete;
    XMLCruiseConfig& operator=(const XMLCruiseConfig&) = delete;

    int LoadFromText(const char* text);
    // Prints the cruise text into a buffer of XML_CRUISE_TEXT_SIZE bytes; the counter, set to 0
    // by the caller, ends with the text's length. 0, -101 for a null buffer, -102 when too long.
    int SaveToBuffer(char* buffer, int* counter);

    bool CruiseExists(int id);
    bool CruiseNameExists(const char* name);
    XMLCruise* FindCruise(int id);
    XMLCruise* FindCruiseByName(const char* name);
    // -1 when no cruise has the name.
    int GetCruiseIdByName(const char* name);
    XMLCruise* AddCruise(const char* name, int id);
    int RemoveCruise(int id);
    XMLCruise* FirstCruise() { return cruises.First(); }
    XMLCruise* NextCruise() { return cruises.Next(); }

private:
    void Clear();

    XmlCursorList<XMLCruise> cruises;
};
