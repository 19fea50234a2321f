/*
 * Holds cruises and their pre-points in owned lists, looks them up by id or name, and moves them
 * between memory and a CruiseConfig XML text. LoadFromText rebuilds everything through AddCruise
 * and AddPrePoint and then puts the stored point ids back, while SaveToBuffer walks the lists in
 * order. Each cruise also keeps a tour position, an iterator into its own points, which has to be
 * reset whenever the point it rests on goes away.
 */
#include "model/XMLCruiseConfig.h"

#include <limits>
#include <new>

#include "win/Utf.h"
#include "model/XmlNames.h"
#include "model/XmlPrint.h"
#include "model/XmlReading.h"

XMLCruise::~XMLCruise()
{
    ClearPrePoints();
}

void XMLCruise::SetName(const char* text)
{
    if (text != nullptr)
        CopyFixedText(name, text);
}

XMLPrePoint* XMLCruise::AddPrePoint(int code, int stay)
{
    // A stored pointId may already be the last id there is.
    if (pointId == std::numeric_limits<std::int32_t>::max())
        return nullptr;
    XMLPrePoint* point = new (std::nothrow) XMLPrePoint();
    if (point == nullptr)
        return nullptr;
    // Ids come from a counter that removal does not lower, so a removed point's id is not handed
    // out again: with pointId 3 the new point gets 4, even if point 3 is gone.
    ++pointId;
    point->id = pointId;
    point->code = code;
    point->stay = stay;
    points.Append(point);
    return point;
}

// Returns 0 after deleting the point and -1 when no point has the id. Pointers to the deleted
// point that callers still hold become invalid.
int XMLCruise::RemovePrePoint(int pointToRemove)
{
    auto it = points.Find([pointToRemove](const XMLPrePoint* p) { return p->id == pointToRemove; });
    if (it == points.End())
        return -1;
    // A tour resting on the removed point ends; it goes on after StartTour.
    if (tour == it)
        tour = points.End();
    delete points.Unlink(it);
    return 0;
}

void XMLCruise::ClearPrePoints()
{
    points.Clear([](XMLPrePoint* point) { delete point; });
    // The old position pointed into the deleted entries; at the end, NextTourPoint gives null
    // until StartTour is called again.
    tour = points.End();
}

// Begins at the first pre-point and returns it; an empty cruise gives null and leaves the tour
// unstarted.
XMLPrePoint* XMLCruise::StartTour()
{
    tour = points.Begin();
    return tour == points.End() ? nullptr : *tour;
}

XMLPrePoint* XMLCruise::NextTourPoint()
{
    if (tour == points.End())
        return nullptr;
    ++tour;
    // Wraps from the last point to the first. The list cannot be empty here, because the tour
    // rested on an element, so the dereference below is valid; with a single point that same point
    // comes back every time.
    if (tour == points.End())
        tour = points.Begin();
    return *tour;
}

XMLCruiseConfig::~XMLCruiseConfig()
{
    Clear();
}

void XMLCruiseConfig::Clear()
{
    cruises.Clear([](XMLCruise* cruise) { delete cruise; });
}

bool XMLCruiseConfig::CruiseExists(int id)
{
    return FindCruise(id) != nullptr;
}

bool XMLCruiseConfig::CruiseNameExists(const char* name)
{
    return FindCruiseByName(name) != nullptr;
}

// The returned cruise still belongs to the config and is deleted by RemoveCruise, by a new load or
// with the config.
XMLCruise* XMLCruiseConfig::FindCruise(int id)
{
    auto it = cruises.Find([id](const XMLCruise* c) { return c->id == id; });
    return it == cruises.End() ? nullptr : *it;
}

XMLCruise* XMLCruiseConfig::FindCruiseByName(const char* name)
{
    auto it = cruises.Find([name](const XMLCruise* c) { return NameEquals(c->name, name); });
    return it == cruises.End() ? nullptr : *it;
}

int XMLCruiseConfig::GetCruiseIdByName(const char* name)
{
    XMLCruise* cruise = FindCruiseByName(name);
    return cruise != nullptr ? cruise->id : -1;
}

// Neither id nor name is checked for duplicates; a caller that needs them unique asks CruiseExists
// or CruiseNameExists first.
XMLCruise* XMLCruiseConfig::AddCruise(const char* name, int id)
{
    if (name == nullptr)
        return nullptr;
    XMLCruise* cruise = new (std::nothrow) XMLCruise();
    if (cruise == nullptr)
        return nullptr;
    cruise->id = id;
    cruise->SetName(name);
    cruises.Append(cruise);
    return cruise;
}

int XMLCruiseConfig::RemoveCruise(int id)
{
    auto it = cruises.Find([id](const XMLCruise* c) { return c->id == id; });
    if (it == cruises.End())
        return -1;
    delete cruises.Unlink(it);
    return 0;
}

int XMLCruiseConfig::LoadFromText(const char* text)
{
    // The old cruises are dropped before the text is parsed, so a failed load does not bring them
    // back. An error further down leaves the cruises and points read up to then in the list.
    Clear();
    TiXmlDocument document;
    if (!ParseXmlText(document, text))
        return XML_ERR_INVALID_PARAM;
    const TiXmlElement* root = document.FirstChildElement("CruiseConfig");
    if (root == nullptr)
        return XML_ERR_NO_ROOT;
    for (const TiXmlElement* c = root->FirstChildElement("Cruise"); c; c = c->NextSiblingElement("Cruise")) {
        int id = 0;
        char name[32];
        int pointId = 0;
        // The name buffer has no initial value; it is used only after all three reads have
        // succeeded.
        if (!ReadXmlNumber(c, "id", &id) || !ReadXmlText(c, "name", name) || !ReadXmlNumber(c, "pointId", &pointId))
            return XML_ERR_NO_ATTRIBUTE;
        XMLCruise* cruise = AddCruise(name, id);
        if (cruise == nullptr)
            return XML_ERR_CREATE_CRUISE;
        // Must be set before the points are added, since AddPrePoint counts on from it.
        cruise->pointId = pointId;
        for (const TiXmlElement* p = c->FirstChildElement("PrePoint"); p; p = p->NextSiblingElement("PrePoint")) {
            int pointIdRead = 0;
            int code = 0;
            int stay = 0;
            if (!ReadXmlNumber(p, "id", &pointIdRead) || !ReadXmlNumber(p, "code", &code) ||
                !ReadXmlNumber(p, "stay", &stay))
                return XML_ERR_NO_ATTRIBUTE;
            // Appending raises pointId once per pre-point, so later ids stay above every stored one.
            XMLPrePoint* point = cruise->AddPrePoint(code, stay);
            if (point == nullptr)
                return XML_ERR_CREATE_PREPOINT;
            // Replaces the id just handed out by the stored one. With a stored pointId of 5 and
            // points 2 and 5, AddPrePoint hands out 6 and 7, the points get 2 and 5 back, and
            // pointId ends at 7, so the next new point becomes 8.
            point->id = pointIdRead;
        }
    }
    return 0;
}

int XMLCruiseConfig::SaveToBuffer(char* buffer, int* counter)
{
    if (buffer == nullptr || counter == nullptr)
        return XML_ERR_INVALID_PARAM;
    TiXmlDocument document;
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("CruiseConfig");
    document.LinkEndChild(root);
    for (const XMLCruise* cruise : cruises) {
        TiXmlElement* element = new TiXmlElement("Cruise");
        // The cast writes a negative number in its unsigned form, -1 as 4294967295.
        SetXmlAttributeUnsigned(element, "id", static_cast<std::uint32_t>(cruise->id));
        element->SetAttribute("name", std::string(FieldText(cruise->name)));
        SetXmlAttributeUnsigned(element, "pointId", static_cast<std::uint32_t>(cruise->pointId));
        for (const XMLPrePoint* point : cruise->PrePoints()) {
            TiXmlElement* item = new TiXmlElement("PrePoint");
            SetXmlAttributeUnsigned(item, "id", static_cast<std::uint32_t>(point->id));
            SetXmlAttributeUnsigned(item, "code", static_cast<std::uint32_t>(point->code));
            SetXmlAttributeUnsigned(item, "stay", static_cast<std::uint32_t>(point->stay));
            element->LinkEndChild(item);
        }
        root->LinkEndChild(element);
    }
    // The size is fixed, not passed in, so the caller's buffer must really have
    // XML_CRUISE_TEXT_SIZE bytes.
    if (!PrintToBuffer(document, buffer, XML_CRUISE_TEXT_SIZE, counter))
        return XML_ERR_FILE;
    return 0;
}
