// The wall screens of the simulated VMS servers: what the last VMS operation for a screen put on
// it. The Tunnel text is read here with the platform's own reading of the few elements it needs.

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <tinyxml.h>

#include "orbinet/Orbinet.h"
#include "orbinet/OrbinetSimulator.h"
#include "win/XmlText.h"

// Defined in Orbinet.cpp and declared here because the simulator's header leaves it out; both
// signatures must stay the same.
void OrbinetNotifyServer(const std::string& serverId, const std::string& text);

namespace {

// Screens are numbered 0 to 63 by their byte's place in ChannelIndex; bytes past that are ignored.
constexpr int kScreens = 64;
constexpr int kWindows = 64;

struct Screens {
    std::mutex mutex;
    // Keyed by server id and screen number. An operation replaces a screen's whole window list.
    std::map<std::pair<std::string, int>, std::vector<OrbinetScreenWindow>> shown;  // guarded by mutex
};

Screens& AllScreens()
{
    static Screens screens;
    return screens;
}

// Gives an empty string for a missing or empty element, so callers can build a std::string without
// a null check.
const char* ChildText(const TiXmlElement* parent, const char* name)
{
    const TiXmlElement* child = parent->FirstChildElement(name);
    const char* text = child != nullptr ? child->GetText() : nullptr;
    return text != nullptr ? text : "";
}

}  // namespace

int OrbinetTakeVmsOperation(const std::string& serverId, const std::string& text)
{
    // Checked before parsing, because TinyXML parses nested elements by recursion.
    if (!XmlNestingWithin(text))
        return VMSNET_ERR_PARAM;
    TiXmlDocument document;
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    const TiXmlElement* root = document.Error() ? nullptr : document.RootElement();
    if (root == nullptr || std::string(root->Value()) != "Tunnel" || std::string(ChildText(root, "CmdType")) != "1500")
        return VMSNET_ERR_PARAM;
    const std::string flags = ChildText(root, "ChannelIndex");
    std::vector<OrbinetScreenWindow> windows;
    // Without LinkCfg the list stays empty, which blanks the marked screens.
    if (const TiXmlElement* link = root->FirstChildElement("LinkCfg")) {
        for (const TiXmlElement* w = link->FirstChildElement("Window"); w != nullptr; w = w->NextSiblingElement("Window")) {
            int number = 0;
            if (w->QueryIntAttribute("wndNO", &number) != TIXML_SUCCESS || number < 1 || number > kWindows)
                continue;
            // The list grows to the highest number seen: a lone wndNO of 3 gives three windows,
            // the first two empty. A repeated number adds its channels to the same window.
            if (static_cast<int>(windows.size()) < number)
                windows.resize(static_cast<std::size_t>(number));
            OrbinetScreenWindow& window = windows[static_cast<std::size_t>(number - 1)];
            for (const TiXmlElement* c = w->FirstChildElement("Channel"); c != nullptr;
                 c = c->NextSiblingElement("Channel")) {
                const char* title = c->Attribute("chlTitle");
                const char* id = c->Attribute("id");
                window.channels.emplace_back(title != nullptr ? title : (id != nullptr ? id : ""));
            }
        }
    }
    std::string changed;
    {
        // The lock ends with this block, so the library's mutex is not taken while this one is
        // held.
        Screens& screens = AllScreens();
        std::lock_guard<std::mutex> guard(screens.mutex);
        for (int n = 0; n < kScreens && n < static_cast<int>(flags.size()); ++n)
            if (flags[static_cast<std::size_t>(n)] == '\x01') {
                screens.shown[{serverId, n}] = windows;
                changed += (changed.empty() ? "" : ",") + std::to_string(n);
            }
    }
    // Marking screens 2 and 5 with two windows sends {"screens":[2,5],"windows":2}. With no screen
    // marked nothing is sent, yet the result is still 0.
    if (!changed.empty())
        OrbinetNotifyServer(serverId, "{\"screens\":[" + changed + "],\"windows\":" + std::to_string(windows.size()) + "}");
    return 0;
}

// Returns a copy, so the caller may keep it while later operations change the screen.
std::vector<OrbinetScreenWindow> OrbinetScreenWindows(const std::string& serverId, int screen)
{
    Screens& screens = AllScreens();
    std::lock_guard<std::mutex> guard(screens.mutex);
    auto found = screens.shown.find({serverId, screen});
    return found != screens.shown.end() ? found->second : std::vector<OrbinetScreenWindow>{};
}

// Sends no message to the logins.
void OrbinetClearScreens()
{
    Screens& screens = AllScreens();
    std::lock_guard<std::mutex> guard(screens.mutex);
    screens.shown.clear();
}
