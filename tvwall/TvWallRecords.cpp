/*
 * Reads a wall list from XML text into a map keyed by wall id and provides the one map that the
 * program's callers share. The text is checked for size and nesting before it is parsed, and the
 * result is built aside, so a refused text leaves the caller's walls untouched. Single bad walls
 * or screens are dropped without failing the rest.
 */
#include "TvWallRecords.h"

#include <cstdio>
#include <cstring>

#include <tinyxml.h>

#include "VmsPlanFiles.h"
#include "win/Utf.h"
#include "win/XmlText.h"

// Accepts a bare file name of 1 to 255 bytes. Separators, colons and ".." are refused anywhere, so
// "a..b.bmp" fails too.
bool IsSafePictureName(const std::string& name)
{
    return !name.empty() && name.size() <= 255 && name.find_first_of("/\\:") == std::string::npos &&
           name.find("..") == std::string::npos;
}

int ParseTvWallText(const char* text, std::map<int, tagTvWallRecord>& walls)
{
    // strnlen looks at one byte more than the limit, enough to tell a text of exactly the limit
    // from a longer one.
    if (text == nullptr || strnlen(text, kTvWallTextLimit + 1) > kTvWallTextLimit) {
        std::fprintf(stderr, "tv walls: no text or a text over %zu bytes, walls kept\n", kTvWallTextLimit);
        return -1;
    }
    // This comes before Parse because TinyXML descends recursively, and deep nesting could exhaust
    // the stack.
    if (!XmlNestingWithin(text, std::strlen(text))) {
        std::fprintf(stderr, "tv walls: the text is nested too deep, walls kept\n");
        return -1;
    }
    TiXmlDocument document;
    document.Parse(text, nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    if (root == nullptr || std::strcmp(root->Value(), "TvWalls") != 0) {
        std::fprintf(stderr, "tv walls: the text is not a wall list, walls kept\n");
        return -1;
    }
    std::map<int, tagTvWallRecord> read;
    for (const TiXmlElement* w = root->FirstChildElement("Wall"); w != nullptr; w = w->NextSiblingElement("Wall")) {
        tagTvWallRecord wall;
        wall.id = VmsNumber(w->Attribute("id"));
        const char* name = w->Attribute("name");
        const char* picture = w->Attribute("picture");
        wall.name = name != nullptr ? name : "";
        wall.picture = picture != nullptr ? picture : "";
        if (!IsSafePictureName(wall.picture)) {
            std::fprintf(stderr, "tv walls: wall %d refused: picture name \"%s\"\n", wall.id, wall.picture.c_str());
            continue;
        }
        for (const TiXmlElement* s = w->FirstChildElement("Screen"); s != nullptr;
             s = s->NextSiblingElement("Screen")) {
            tagTvWallScreen screen{};
            const char* server = s->Attribute("server");
            CopyFixedText(screen.serverId, server != nullptr ? server : "");
            screen.number = VmsNumber(s->Attribute("output"));
            screen.x = VmsNumber(s->Attribute("x"));
            screen.y = VmsNumber(s->Attribute("y"));
            screen.width = VmsNumber(s->Attribute("width"));
            screen.height = VmsNumber(s->Attribute("height"));
            if (screen.number < 0 || screen.number >= kTvWallScreenNumbers || screen.width < 0 || screen.height < 0)
                continue;
            wall.screens.push_back(screen);
        }
        // When an id occurs twice, the later wall replaces the earlier one.
        read[wall.id] = std::move(wall);
    }
    // The old records are gone after this, so pointers or references to them must not be kept
    // across a call.
    walls = std::move(read);
    return 0;
}

std::map<int, tagTvWallRecord>& SharedTvWalls()
{
    static std::map<int, tagTvWallRecord> walls;
    return walls;
}
