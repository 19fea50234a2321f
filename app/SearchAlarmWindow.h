#pragma once
// The alarm-log search page in the program: the playback module makes it as its alarm-search page
// through the maker registered here, and the page reaches the program through the host below.

class CSearchAlarmDlg;
class ISearchAlarmHost;

// Registers the page's maker with the playback module; the module's window calls it when it is
// created. Idempotent.
void RegisterSearchAlarmPage();
// The one host, over the application object and context of the running program.
ISearchAlarmHost& GetSearchAlarmHost();
