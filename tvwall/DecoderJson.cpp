/*
 * Turns a decoder's plan file or a set of control values into one-line JSON messages, and reads a
 * decoder's state reply into a fixed struct. The builders assemble a Json::Value tree, print it
 * with PrintCompact and pass the text to CopyMessage, which alone writes the caller's buffer. For
 * a task message the XML is walked from the VMS element through its task list, tasks and windows
 * down to the links. Attributes are taken by number, not by name, so their order in the plan file
 * matters.
 */
#include "DecoderJson.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>

#include <json/json.h>
#include <tinyxml.h>

#include "VmsPlanFiles.h"
#include "win/Files.h"
#include "win/XmlText.h"

namespace {

// Compact, keys in order, bytes from 0x80 up copied as they are (the texts are 8-bit ANSI).
std::string PrintCompact(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return Json::writeString(builder, value) + "\n";
}

// The text must be shorter than the buffer to leave room for the zero: 81920 bytes hold at most
// 81919 characters. A refused text writes nothing, so the buffer keeps what the caller put there.
int CopyMessage(const std::string& text, char* buffer, std::size_t size, const char* what)
{
    if (buffer == nullptr || text.size() >= size) {
        std::fprintf(stderr, "decoder message: %s of %zu bytes does not fit %zu, not sent\n", what, text.size(), size);
        return -1;
    }
    std::memcpy(buffer, text.data(), text.size());
    buffer[text.size()] = '\0';
    return static_cast<int>(text.size());
}

Json::Value RequestObject(const char* operateType, const char* subType)
{
    Json::Value request(Json::objectValue);
    request["Name"] = "VMS_TASK";
    request["OperateType"] = operateType;
    request["SubType"] = subType;
    return request;
}

// The comparison is exact and case-sensitive; a null or any other kind gives 0.
int Protocol(const char* kind)
{
    return kind != nullptr && std::strcmp(kind, "dahua") == 0 ? 1 : 0;
}

// A missing attribute becomes an empty text, so neither sscanf nor a Json::Value is handed a null
// pointer.
const char* TextAt(const TiXmlElement* element, int n)
{
    const char* value = AttributeAt(element, n);
    return value != nullptr ? value : "";
}

Json::Value ClockObject(int hour, int minute, int second)
{
    Json::Value clock(Json::objectValue);
    clock["hour"] = hour;
    clock["minute"] = minute;
    clock["second"] = second;
    return clock;
}

// Another element, or a link without attributes, gives a JSON null. The caller appends that too,
// so it keeps its place in "chan" and is counted in "nChannelNum".
Json::Value BuildVmsLinkJson(const TiXmlElement* link, int windowIndex)
{
    if (std::strcmp(link->Value(), "linkChannel") != 0 || link->FirstAttribute() == nullptr)
        return Json::Value();
    Json::Value object(Json::objectValue);
    object["nChannel"] = VmsLess(NumberAt(link, 7));
    object["nElapseTime"] = NumberAt(link, 8);
    object["nPort"] = NumberAt(link, 3);
    object["nProtocol"] = Protocol(TextAt(link, 6));
    object["nWindowIndex"] = windowIndex;
    object["szIP"] = TextAt(link, 2);
    object["szPasswd"] = TextAt(link, 5);
    object["szUser"] = TextAt(link, 4);
    return object;
}

// The window objects of one task element; the index carries over a window without attributes.
Json::Value BuildVmsWindowJson(const TiXmlElement* task)
{
    Json::Value windows(Json::arrayValue);
    int windowIndex = 0;
    for (const TiXmlElement* w = task->FirstChildElement(); w != nullptr; w = w->NextSiblingElement()) {
        // A foreign element leaves a null in the array, so the windows after it keep their
        // positions.
        if (std::strcmp(w->Value(), "Window") != 0) {
            windows.append(Json::Value());
            continue;
        }
        // After a window with index 2, one without attributes reports 2 again; before any index
        // has been read it reports 0.
        if (w->FirstAttribute() != nullptr)
            windowIndex = VmsLess(NumberAt(w, 1));
        Json::Value window(Json::objectValue);
        int count = 0;
        for (const TiXmlElement* l = w->FirstChildElement(); l != nullptr; l = l->NextSiblingElement()) {
            // The first append creates the "chan" array, so a window without child elements has no
            // such member and an "nChannelNum" of 0.
            window["chan"].append(BuildVmsLinkJson(l, windowIndex));
            ++count;
        }
        window["nChannelNum"] = count;
        window["nID"] = windowIndex;
        windows.append(window);
    }
    return windows;
}

int ReplyInt(const Json::Value& object, const char* key)
{
    // Looking up a key in an array or a number would throw, so anything but an object answers 0
    // here. A missing key yields a null, which is no integer and ends as 0 below.
    if (!object.isObject())
        return 0;
    const Json::Value& value = object[key];
    if (value.isInt())
        return value.asInt();
    return 0;
}

}  // namespace

// A count takes the code of the range it falls in: 6 gives 3 and 12 gives 5. Zero, negative counts
// and counts above 36 share code 0 with a single window.
int VmsSplitType(int n)
{
    if (n == 1)
        return 0;
    if (n >= 2 && n <= 4)
        return 2;
    if (n >= 5 && n <= 8)
        return 3;
    if (n == 9)
        return 4;
    if (n >= 10 && n <= 16)
        return 5;
    if (n >= 17 && n <= 36)
        return 11;
    return 0;
}

int BuildVmsTaskJson(const std::string& planPath, char* buffer, std::size_t size)
{
    if (buffer == nullptr || planPath.empty())
        return -1;
    std::string text;
    {
        FILE* file = std::fopen(NativePath(planPath.c_str()).c_str(), "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "decoder message: no plan file %s, no task message\n", planPath.c_str());
            return -1;
        }
        char chunk[65536];
        std::size_t got;
        // Reading stops once the text has passed the limit, so a huge file costs at most one chunk
        // more than the limit; a file of exactly the limit is accepted.
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0 && text.size() <= kVmsFileLimit)
            text.append(chunk, got);
        std::fclose(file);
        if (text.size() > kVmsFileLimit) {
            std::fprintf(stderr, "decoder message: plan file %s too large, no task message\n", planPath.c_str());
            return -1;
        }
    }
    TiXmlDocument document;
    // TinyXML parses by recursion, so the nesting is checked first. A refused text is never
    // parsed, leaves the document without a root and ends in the "holds no plan" branch. The
    // legacy encoding stops the parser from treating ANSI bytes as UTF-8.
    if (XmlNestingWithin(text))
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    const TiXmlElement* vms = root != nullptr ? root->FirstChildElement() : nullptr;
    if (vms == nullptr || std::strcmp(vms->Value(), "VMS") != 0 || vms->FirstChildElement() == nullptr) {
        std::fprintf(stderr, "decoder message: plan file %s holds no plan, no task message\n", planPath.c_str());
        return -1;
    }
    // The first child is taken as the task list whatever its name.
    const TiXmlElement* taskList = vms->FirstChildElement();
    Json::Value message(Json::objectValue);
    message["Request"] = RequestObject("SetConfig", "task");
    message["nCmd"] = 0;
    message["nInterval"] = NumberAt(vms, 4);
    message["nScreenNum"] = 1;
    message["nTaskNum"] = NumberAt(taskList, 1);
    // Counts every child element, also those without attributes, so "nTaskID" is the position in
    // the list: when the second task has no attributes, the third still gets 3.
    int k = 1;
    for (const TiXmlElement* t = taskList->FirstChildElement(); t != nullptr; t = t->NextSiblingElement(), ++k) {
        // Stays null when the element has neither attributes nor children, and is appended even
        // so.
        Json::Value task;
        if (t->FirstAttribute() != nullptr) {
            task["nScreenID"] = 0;
            task["nTaskID"] = k;
            task["nWindowNum"] = NumberAt(t, 4);
            // The start time reads into the end time's values, so a part it lacks keeps the end's.
            int hour = 0, minute = 0, second = 0;
            std::sscanf(TextAt(t, 3), "%2d:%2d:%2d", &hour, &minute, &second);
            task["timeSlice"]["timeEnd"] = ClockObject(hour, minute, second);
            // With an end of 18:30:00 and a start of just "08" only the hour is scanned, which
            // gives 8:30:00.
            std::sscanf(TextAt(t, 2), "%2d:%2d:%2d", &hour, &minute, &second);
            task["timeSlice"]["timeStart"] = ClockObject(hour, minute, second);
        }
        if (t->FirstChildElement() != nullptr)
            task["winInfo"] = BuildVmsWindowJson(t);
        message["taskInfo"].append(task);
    }
    return CopyMessage(PrintCompact(message), buffer, size, "task message");
}

int BuildVmsControlJson(const char* user, const char* password, int command, const char* address, int port,
                        const char* kind, int windowIndex, int channel, char* buffer, std::size_t size)
{
    Json::Value device(Json::objectValue);
    device["nChannel"] = channel;
    device["nElapseTime"] = 0;
    device["nPort"] = port;
    device["nProtocol"] = Protocol(kind);
    device["nWindowIndex"] = windowIndex;
    device["szIP"] = address != nullptr ? address : "";
    device["szPasswd"] = password != nullptr ? password : "";
    device["szUser"] = user != nullptr ? user : "";
    Json::Value message(Json::objectValue);
    message["Request"] = RequestObject("SetConfig", "control");
    message["devInfo"] = device;
    // Command 0 carries the channel here; the other commands carry the window index.
    message["nChn"] = command == 0 ? channel : windowIndex;
    message["nCmd"] = command;
    // The window index stands for a layout of one window more: index 8 means 9 windows, code 4.
    message["nSplitType"] = VmsSplitType(VmsMore(windowIndex));
    return CopyMessage(PrintCompact(message), buffer, size, "control message");
}

int BuildVmsStateQueryJson(char* buffer, std::size_t size)
{
    Json::Value message(Json::objectValue);
    message["Request"] = RequestObject("GetConfig", "state");
    message["nChn"] = 0;
    message["nCmd"] = 0;
    message["nSplitType"] = 0;
    return CopyMessage(PrintCompact(message), buffer, size, "state query");
}

bool ParseVmsStateReply(const char* reply, tagVmsDecoderState& state)
{
    if (reply == nullptr)
        return false;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    const char* end = reply + std::strlen(reply);
    try {
        // Nothing is stored before the reply has proved to be an object, which keeps state
        // unchanged on failure.
        if (!reader->parse(reply, end, &root, &errors) || !root.isObject())
            return false;
    } catch (const Json::Exception&) {
        // The reader throws rather than answer false for a reply nested deeper than it goes.
        return false;
    }
    state.nChannel = ReplyInt(root, "nChannel");
    state.nChnCount = ReplyInt(root, "nChnCount");
    const Json::Value& entries = root["chnState"];
    // The count comes from the reply, so it is capped: 40 reads 32 entries, zero or a negative
    // number reads none. Entries beyond the count keep their earlier values.
    const int count = state.nChannel < kVmsStateEntries ? state.nChannel : kVmsStateEntries;
    for (int i = 0; i < count; ++i) {
        // When "chnState" is no array or is shorter than the count, the null value stands in and
        // ReplyInt turns it into zeros.
        const Json::Value& entry =
            entries.isArray() && i < static_cast<int>(entries.size()) ? entries[i] : Json::Value::nullSingleton();
        state.entries[i].nPlay = ReplyInt(entry, "nPlay");
        state.entries[i].nState = ReplyInt(entry, "nState");
        state.entries[i].nShow = ReplyInt(entry, "nShow");
    }
    return true;
}
