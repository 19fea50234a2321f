#pragma once
// Hooks of the simulated VMS servers, for tests and demonstrations. The servers are those of type
// "VMS" in the site file of the admin folder; a server listens on the first port that the site's
// system parameters give for its address, or on any port when they give none.

#include <string>
#include <vector>

// The admin folder read by the next VMSNET_Init; empty (the default) means "admin" in the
// program folder.
void OrbinetSetSiteFolder(const std::string& folder);
// A server going down drops every login to it (disconnect callbacks on the library's thread) and
// refuses logins until it comes back.
int OrbinetSetServerUp(const std::string& address, bool up);
// Sends a message to the message callback of one login; -4 when the handle is no login.
int OrbinetSendMessage(int loginId, int messageType, const std::string& text);
// The logins open now.
int OrbinetLoginCount();

// One window of a wall screen of a simulated VMS server: the titles of its channels (a channel
// without a title by its id).
struct OrbinetScreenWindow {
    std::vector<std::string> channels;
};
// Takes one VMS operation (Tunnel CmdType 1500) for the server with that id, as the device-logic
// library hands it on: every screen whose byte in ChannelIndex is 1 (the byte, not the digit) shows
// the operation's windows from now on, and the logins to that server hear VMSNET_MSG_WALL_STATE.
// 0, or VMSNET_ERR_PARAM for a text that is no VMS operation (nothing changes then).
int OrbinetTakeVmsOperation(const std::string& serverId, const std::string& text);
// The windows a screen of the server shows now; empty when it shows nothing.
std::vector<OrbinetScreenWindow> OrbinetScreenWindows(const std::string& serverId, int screen);
// Every screen shows nothing again (tests).
void OrbinetClearScreens();
