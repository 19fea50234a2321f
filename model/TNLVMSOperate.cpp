/*
 * Converts the channel layout of a TV wall to XML and back. BuildXml prints the send type, alarm
 * fields and flags, then a LinkCfg element with one Window element for each existing window below
 * windowNum. ParseXml reads the same elements and has to create the window slots through
 * SetWindowNum before it can fill them with channels. The operation object owns its windows.
 */
#include "model/TNLVMSOperate.h"

#include <cstring>
#include <new>
#include <string>

#include "win/Utf.h"
#include "model/XmlReading.h"

XMLProtocalWindow::~XMLProtocalWindow()
{
    // Release instead of delete: a channel on which other code holds a reference outlives its
    // window.
    channels.Clear([](XMLProtocalChannel* channel) { channel->Release(); });
}

XMLProtocalChannel* XMLProtocalWindow::AddChannel(std::uint32_t id, std::int32_t subStream, std::uint32_t timeSpan,
                                                  std::uint32_t presetPos, std::int32_t devType)
{
    XMLProtocalChannel* channel = NewChannel<XMLProtocalChannel>(id, subStream, timeSpan, presetPos, devType);
    if (channel != nullptr)
        channels.Append(channel);
    return channel;
}

CTNLVMSOperate::CTNLVMSOperate()
{
    cmdType = 1500;
    std::memset(channelFlags, '0', sizeof channelFlags);
}

// Goes through all 64 slots, not just the first windowNum, because lowering the count with
// SetWindowNum leaves the windows above it in place.
CTNLVMSOperate::~CTNLVMSOperate()
{
    for (XMLProtocalWindow*& window : windows) {
        delete window;
        window = nullptr;
    }
}

// Existing windows keep their channels: going from 4 to 6 creates only slots 4 and 5.
int CTNLVMSOperate::SetWindowNum(int n)
{
    if (n > kMaxWindows)
        return -1;
    windowNum = n;
    for (int i = 0; i < n; ++i)
        if (windows[i] == nullptr)
            windows[i] = new XMLProtocalWindow(i);
    return 0;
}

bool CTNLVMSOperate::BuildXml()
{
    TiXmlDocument document;
    TiXmlElement* root = StartDocument(document);
    AddTunnelNumber(root, "SendType", sendType);
    AddTunnelNumber(root, "Alarm", alarm);
    // Flags travel as 63 characters; a zero byte is written as '0'.
    char flags[64];
    for (int i = 0; i < 63; ++i)
        flags[i] = channelFlags[i] != '\0' ? channelFlags[i] : '0';
    flags[63] = '\0';
    AddTunnelText(root, "ChannelIndex", flags);
    // FieldText gives a view without a guaranteed terminator, so a temporary string supplies one;
    // it lives until the call returns.
    AddTunnelText(root, "AlarmId", std::string(FieldText(alarmId)).c_str());
    TiXmlElement* link = new TiXmlElement("LinkCfg");
    AddTunnelNumber(link, "WindowNum", windowNum);
    // ParseXml stores the count even when SetWindowNum refuses it, so a parsed WindowNum of 70 has
    // to be capped at 64 here to stay inside the array.
    int limit = windowNum < kMaxWindows ? windowNum : kMaxWindows;
    for (int i = 0; i < limit; ++i) {
        if (windows[i] == nullptr)
            continue;
        TiXmlElement* window = new TiXmlElement("Window");
        SetXmlAttributeNumber(window, "wndNO", windows[i]->index + 1);
        for (const XMLProtocalChannel* channel : windows[i]->Channels())
            WriteChannelElement(window, *channel, true);
        link->LinkEndChild(window);
    }
    root->LinkEndChild(link);
    return PrintDocument(document);
}

bool CTNLVMSOperate::ParseXml(const char* text)
{
    TiXmlDocument document;
    const TiXmlElement* root = ParseTunnel(document, text);
    if (root == nullptr)
        return false;
    sendType = TunnelNumber(root, "SendType");
    alarm = TunnelNumber(root, "Alarm");
    const char* flags = XmlChildText(root, "ChannelIndex");
    std::size_t length = strnlen(flags, 63);
    std::memcpy(channelFlags, flags, length);
    // At most 63 flags were copied, so the terminator lands at index 63 at the latest. On a fresh
    // object "101" puts it at index 3, and BuildXml then writes 101 followed by sixty '0'
    // characters.
    channelFlags[length] = '\0';
    CopyFixedText(alarmId, XmlChildText(root, "AlarmId"));
    const TiXmlElement* link = root->FirstChildElement("LinkCfg");
    if (link == nullptr)
        return true;
    windowNum = TunnelNumber(link, "WindowNum");
    SetWindowNum(windowNum);
    for (const TiXmlElement* w = link->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
        int wndNO = 0;
        if (!ReadXmlNumber(w, "wndNO", &wndNO)) {
            // A missing attribute stops the reading, but the result is still true: what was read
            // so far stays, and errorText names the attribute.
            SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, "wndNO");
            break;
        }
        // wndNO counts from 1, so 1 fills slot 0 and 64 fills slot 63. A number outside that
        // range, or one whose window was not created, is skipped and the next Window is read.
        if (wndNO < 1 || wndNO > kMaxWindows || windows[wndNO - 1] == nullptr)
            continue;
        XMLProtocalWindow* window = windows[wndNO - 1];
        for (const TiXmlElement* c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
            XMLChannelKeys keys;
            if (const char* missing = ReadChannelKeys(c, keys)) {
                SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, missing);
                return true;
            }
            XMLProtocalChannel* channel =
                window->AddChannel(keys.id, keys.subStream, keys.timeSpan, keys.presetPos, 0);
            if (channel != nullptr)
                ReadChannelExtras(c, *channel, true);
        }
    }
    return true;
}
