#pragma once
// The whole alarm configuration as one XML document (root "Alarm"), saved as ".valarm". Unlike
// the binary files it keeps every persistent field: the iDms choices, the TV-wall targets and the
// forwarding targets. Used only on the engine's worker thread.

#include <cstdint>

#include "alarm/engine/AlarmRecords.h"

class TiXmlDocument;
class TiXmlElement;

class CAlarmXmlFile {
public:
    CAlarmXmlFile() = default;

    void SetLists(const AlarmTaskMap& tasks, const AlarmPlanMap& plans, const AlarmGlobalList& globals,
                  const AlarmRelateList& relates);
    void GetLists(AlarmTaskMap& tasks, AlarmPlanMap& plans, AlarmGlobalList& globals, AlarmRelateList& relates) const;

    // Path in the ANSI code page. 0, or -101, -102, -201, -202 with the error text set. A saved
    // file replaces the old one only once it is written whole.
    int Save(const char* path);
    int Load(const char* path);

    const char* GetErrorText() const { return errorText; }

    int Build(TiXmlDocument& document) const;
    int Parse(const TiXmlElement* root);

private:
    int ReadTask(const TiXmlElement* element, tagAlarmTask& task);
    int ReadSource(const TiXmlElement* element, tagAlarmParam& source);
    int ReadGlobal(const TiXmlElement* element, tagAlarmGlobal& global);
    int ReadRelate(const TiXmlElement* element, tagAlarmRelate& relate);
    int MissingAttribute(const char* name);

    AlarmTaskMap tasks;
    AlarmPlanMap plans;
    AlarmGlobalList globals;
    AlarmRelateList relates;
    char errorText[1024] = {};
};
