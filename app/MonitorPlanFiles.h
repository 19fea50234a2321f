#pragma once
// The per-user monitor documents: the monitor plan "<server>_<user>.vplan" in the program folder
// and the monitor state "<server>_<user>.velaMonitor" or "<server>.velaMonitor" in its
// "MonitorState" folder. A file that does not load is replaced by the empty document; one that
// exists is first moved aside, so that a damaged file keeps its tasks for someone to rescue.

#include "mfc/CString.h"

class XMLMonitorScheme;

// What a plan or state file holds when it had to be created: the declaration and an empty root.
extern const char kEmptyMonitorScheme[];

// Server and user name pass through the rights file's rule for file-name parts.
CString MonitorPlanPath(const CString& programFolder, const CString& server, const CString& user);
CString MonitorStateFolder(const CString& programFolder);
// Form A names the user ("srvA_operator.velaMonitor"), form B only the server ("srvA.velaMonitor").
CString MonitorStatePath(const CString& programFolder, const CString& server, const CString& user, bool withUser);

// The first free name beside the file for a copy kept aside: "<path>.bad", then "<path>.bad2", ...
// Empty when every candidate is taken.
CString AsideFileName(const CString& path);

// Loads the document; when that fails, keeps an existing file aside and writes the empty document
// in its place. Returns the document's load result (negative when the empty document was used).
int LoadMonitorSchemeOrEmpty(XMLMonitorScheme& scheme, const CString& path);
int SaveMonitorScheme(XMLMonitorScheme& scheme, const CString& path);
