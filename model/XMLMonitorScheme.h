#pragma once
// The monitoring-layout document (root "MonitorScheme"): monitoring tasks with their windows and
// channels, projects that run tasks between two times, the send records of the VMS send dialog,
// and saved screen states (configs). One format serves the per-user monitor plan, VMS plan and
// monitor state files. Names are 8-bit, compared byte for byte and cut to their fields.

#include <cstdint>

#include "model/XMLWindow.h"
#include "model/XmlCursorList.h"

constexpr int XML_MAX_WINDOWS = 64;

class XMLTask {
public:
    XMLTask() = default;
    virtual ~XMLTask();
    XMLTask(const XMLTask&) = delete;
    XMLTask& operator=(const XMLTask&) = delete;

    // Above 64: -1 and nothing changes. Otherwise creates the empty slots below n; 0.
    int SetWindowCount(int n);
    // Above 64: -1. Shrinking deletes the windows from n up; growing creates the missing ones; 0.
    int ResizeWindows(int n);
    // Deletes every window; the count stays.
    void ClearWindows();

    char name[64] = {};
    std::int32_t windowCount = 0;
    std::uint32_t id = 0;
    XMLWindow* windows[XML_MAX_WINDOWS] = {};
};

struct XMLITask {
    std::uint32_t taskId = 0;
    std::uint32_t beginTime = 0;  // seconds since 1970
    std::uint32_t endTime = 0;
};

class XMLProject {
public:
    XMLProject() = default;
    virtual ~XMLProject();
    XMLProject(const XMLProject&) = delete;
    XMLProject& operator=(const XMLProject&) = delete;

    XMLITask* AddITask(std::uint32_t taskId, std::uint32_t beginTime, std::uint32_t endTime);
    // Deletes the first entry of that task; 0, or -1 when there is none.
    int RemoveITask(std::uint32_t taskId);
    void ClearITasks();
    XMLITask* FirstITask() { return entries.First(); }
    XMLITask* NextITask() { return entries.Next(); }

    char name[64] = {};
    std::uint32_t id = 0;

private:
    XmlCursorList<XMLITask> entries;
};

struct XMLServerRef {
    char serverid[32] = {};
    std::int32_t num = 0;
    std::uint32_t id = 0;
};

class XMLSend {
public:
    XMLSend() = default;
    virtual ~XMLSend();
    XMLSend(const XMLSend&) = delete;
    XMLSend& operator=(const XMLSend&) = delete;

    XMLServerRef* AddServer(const char* serverid, std::uint32_t id, std::int32_t num);
    XMLServerRef* FirstServer() { return servers.First(); }
    XMLServerRef* NextServer() { return servers.Next(); }

    char name[64] = {};
    std::int32_t type = 0;
    std::int32_t oper = 0;
    std::int32_t time = 0;
    std::int32_t tvid = 0;
    std::uint32_t id = 0;

private:
    XmlCursorList<XMLServerRef> servers;
};

class XMLConfig {
public:
    XMLConfig() = default;
    virtual ~XMLConfig();
    XMLConfig(const XMLConfig&) = delete;
    XMLConfig& operator=(const XMLConfig&) = delete;

    int SetWindowCount(int n);
    void ClearWindows();

    char name[64] = {};
    std::int32_t windowCount = 0;
    std::int32_t type = 0;  // 0 nothing ran, 1 a task, 2 a project
    std::int32_t wndNO = 0;
    std::int32_t num = 0;
    std::uint32_t id = 0;   // the task or project that ran
    XMLWindow* windows[XML_MAX_WINDOWS] = {};
};

class XMLMonitorScheme {
public:
    XMLMonitorScheme() = default;
    virtual ~XMLMonitorScheme();
    XMLMonitorScheme(const XMLMonitorScheme&) = delete;
    XMLMonitorScheme& operator=(const XMLMonitorScheme&) = delete;

    int LoadFile(const char* path);
    int SaveFile(const char* path);
    const char* GetErrorText() const { return errorText; }

    bool ProjectExists(const char* name);
    XMLProject* FindProject(const char* name);
    XMLProject* FindProjectById(std::uint32_t id);
    XMLProject* AddProject(const char* name);
    int RemoveProject(const char* name);
    void ClearProjects();
    XMLProject* FirstProject() { return projects.First(); }
    XMLProject* NextProject() { return projects.Next(); }

    bool TaskExists(const char* name);
    XMLTask* FindTask(const char* name);
    XMLTask* FindTaskById(std::uint32_t id);
    XMLTask* AddTask(const char* name, int windowCount);
    // Also deletes, in every project, the first entry that runs the task.
    int RemoveTask(const char* name);
    void ClearTasks();
    XMLTask* FirstTask() { return tasks.First(); }
    XMLTask* NextTask() { return tasks.Next(); }

    bool SendExists(const char* name);
    XMLSend* FindSend(const char* name);
    XMLSend* FindSendById(std::uint32_t id);
    XMLSend* AddSend(const char* name, int type, int oper, int time, int tvid);
    // Deletes the first send record with the given record's name.
    int RemoveSend(const XMLSend* send);
    void ClearSends();
    XMLSend* FirstSend() { return sends.First(); }
    XMLSend* NextSend() { return sends.Next(); }

    // An id of 0 takes the lowest free config id.
    XMLConfig* AddConfig(int num, int wndNO, const char* name, int windowCount, std::uint32_t id, int type);
    void ClearConfigs();
    XMLConfig* FirstConfig() { return configs.First(); }
    XMLConfig* NextConfig() { return configs.Next(); }

private:
    XMLTask* AppendTask(const char* name, int windowCount, std::uint32_t id);
    int LoadTasks(const TiXmlElement* group);
    int LoadProjects(const TiXmlElement* group);
    int LoadSends(const TiXmlElement* group);
    int LoadConfigs(const TiXmlElement* group);
    int LoadWindows(const TiXmlElement* owner, XMLWindow* const* windows, bool withTitle);
    int Missing(const char* attribute);
    void BuildDocument(TiXmlDocument& document);

    XmlCursorList<XMLProject> projects;
    XmlCursorList<XMLTask> tasks;
    XmlCursorList<XMLSend> sends;
    XmlCursorList<XMLConfig> configs;
    std::uint32_t taskIdCreator = 0;
    std::uint32_t projectIdCreator = 0;
    std::uint32_t sendIdCreator = 0;
    std::uint32_t configIdCreator = 0;
    char errorText[1024] = {};
};
