#pragma once
// Hooks of the simulated VMS servers, for tests and demonstrations. The servers are those of type
// "VMS" in the site file of the admin folder; a server listens on the first port that the site's
// system parameters give for its address, or on any port when they give none.

#include <string>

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
