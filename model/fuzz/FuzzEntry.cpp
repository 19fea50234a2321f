/*
 * Drives one generated input through a chosen reader and on through the code that uses what was
 * read. The readers that take a path get the text by way of a scratch file, removed at the end of
 * the run; the others get it from memory. Several targets save or print what they loaded and read
 * that back, so the writers run on odd data too. No content is compared: trouble shows as a crash,
 * a hang or a sanitizer report.
 */
#include "FuzzEntry.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "model/TNLAlarm.h"
#include "model/TNLVMSOperate.h"
#include "model/XMLCruiseConfig.h"
#include "model/XMLHistory.h"
#include "model/XMLMaps.h"
#include "model/XMLMonitorScheme.h"
#include "model/XmlPrint.h"
#include "model/XmlReading.h"

namespace {

std::string ScratchPath(const char* suffix)
{
    // The process id keeps fuzzers running side by side from overwriting each other's files.
    return "/tmp/vela-model-fuzz-" + std::to_string(getpid()) + suffix;
}

bool WriteScratch(const std::string& path, const std::string& text)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    // Written by length, so zero bytes inside the input reach the file readers; the targets given
    // c_str() stop at the first one.
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    return true;
}

void MonitorScheme(const std::string& text)
{
    std::string path = ScratchPath(".vplan");
    if (!WriteScratch(path, text))
        return;
    XMLMonitorScheme scheme;
    scheme.LoadFile(path.c_str());
    // The load's result is ignored, so whatever a failed load left behind is walked and halved as
    // well.
    for (XMLTask* task = scheme.FirstTask(); task; task = scheme.NextTask())
        task->ResizeWindows(task->windowCount / 2);
    if (XMLTask* first = scheme.FirstTask())
        scheme.RemoveTask(first->name);
    std::string saved = ScratchPath(".saved.vplan");
    if (scheme.SaveFile(saved.c_str()) == 0) {
        XMLMonitorScheme again;
        again.LoadFile(saved.c_str());
    }
    std::remove(saved.c_str());
    std::remove(path.c_str());
}

void Maps(const std::string& text)
{
    std::string path = ScratchPath(".maps.xml");
    if (!WriteScratch(path, text))
        return;
    XMLMaps maps;
    maps.LoadFile(path.c_str());
    for (XMLImage* image = maps.FirstMap(); image; image = maps.NextMap()) {
        maps.FindMap(image->id);
        for (XMLCamera* camera = image->FirstCamera(); camera; camera = image->NextCamera())
            maps.FindCamera(camera->deviceid, camera->channelIndex);
    }
    std::remove(path.c_str());
}

void History(const std::string& text)
{
    std::string path = ScratchPath(".history.xml");
    if (!WriteScratch(path, text))
        return;
    XMLHistory history;
    history.LoadFile(path.c_str());
    if (XMLHistoryBase* first = history.FirstItem()) {
        first->AddRef();
        if (history.DetachItem(first) >= 0)
            history.AttachItem(first);
        else
            first->Release();
        first->Release();
    }
    // Saves over the input file and loads it into the same object, which still holds the earlier
    // items.
    history.SaveFile(path.c_str());
    history.LoadFile(path.c_str());
    std::remove(path.c_str());
}

void Cruise(const std::string& text)
{
    XMLCruiseConfig cruises;
    cruises.LoadFromText(text.c_str());
    for (XMLCruise* cruise = cruises.FirstCruise(); cruise; cruise = cruises.NextCruise()) {
        cruise->StartTour();
        cruise->NextTourPoint();
    }
    std::vector<char> buffer(XML_CRUISE_TEXT_SIZE);
    int counter = 0;
    if (cruises.SaveToBuffer(buffer.data(), &counter) == 0) {
        XMLCruiseConfig again;
        again.LoadFromText(buffer.data());
    }
}

void Tunnel(const std::string& text)
{
    PeekCmdType(text.c_str());
    CTNLAlarm alarm;
    if (alarm.ParseXml(text.c_str()))
        alarm.BuildXml();
    CTNLAlarmVerify verify;
    if (verify.ParseXml(text.c_str()))
        verify.BuildXml();
    CTNLVMSOperate operate;
    if (operate.ParseXml(text.c_str()) && operate.BuildXml())
        PeekCmdType(operate.GetXmlText());
}

void Printer(const std::string& text)
{
    TiXmlDocument document;
    if (!ParseXmlText(document, text.data(), text.size()))
        return;
    // Sizes grow until one holds the print: a document needing 150 bytes is tried at 1 and 16,
    // then stops at 200, so running out of room is exercised first.
    for (int size : {1, 16, 200, 4096, 1 << 20}) {
        std::vector<char> buffer(static_cast<std::size_t>(size));
        int counter = 0;
        if (PrintToBuffer(document, buffer.data(), size, &counter)) {
            TiXmlDocument again;
            ParseXmlText(again, buffer.data(), std::strlen(buffer.data()));
            break;
        }
    }
}

}  // namespace

int ModelFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    // An empty input has no byte to choose a target with, and size - 1 below would wrap.
    if (size == 0)
        return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // A first byte of 9 gives 9 % 6 = 3, the cruise target.
    switch (data[0] % 6) {
    case 0: MonitorScheme(text); break;
    case 1: Maps(text); break;
    case 2: History(text); break;
    case 3: Cruise(text); break;
    case 4: Tunnel(text); break;
    default: Printer(text); break;
    }
    return 0;
}
