/*
 * Holds a monitoring scheme as four owned lists, of tasks, projects, sends and configs, and moves
 * it between memory and an XML file. Tasks and configs each carry a fixed array of window slots
 * whose windows hold channels, while projects refer to tasks by id only. LoadFile empties all four
 * lists, then fills them group by group and stops at the first missing attribute, keeping what was
 * read until then. SaveFile builds a complete document from the lists and writes it out. The
 * objects returned by the Add and Find methods stay owned by the scheme and are freed by the
 * Remove and Clear methods, by a new load or by the destructor.
 */
#include "model/XMLMonitorScheme.h"

#include <new>

#include "win/Utf.h"
#include "model/XmlNames.h"
#include "model/XmlReading.h"

namespace {

// Sets the count and creates the windows missing below it, but never deletes one: going from 4 to
// 2 leaves slots 2 and 3 in place. A count above XML_MAX_WINDOWS gives -1 and changes nothing.
// Zero or a negative count is stored and creates no window.
int SetWindowSlots(XMLWindow** windows, std::int32_t& windowCount, int n)
{
    if (n > XML_MAX_WINDOWS)
        return -1;
    windowCount = n;
    for (int i = 0; i < n; ++i)
        if (windows[i] == nullptr)
            windows[i] = new XMLWindow(i);
    return 0;
}

// Goes through the whole array, not just up to the window count, because slots above the count can
// still hold windows. Nulling each slot makes a second call harmless, which matters when
// ClearWindows is followed by the destructor.
void DeleteWindowSlots(XMLWindow** windows)
{
    for (int i = 0; i < XML_MAX_WINDOWS; ++i) {
        delete windows[i];
        windows[i] = nullptr;
    }
}

void WriteWindows(TiXmlElement* owner, XMLWindow* const* windows, int windowCount, bool withTitle)
{
    // The stored count can exceed the array, since AppendTask and AddConfig keep it unchecked, so
    // the loop is capped at the array's size.
    int limit = windowCount < XML_MAX_WINDOWS ? windowCount : XML_MAX_WINDOWS;
    for (int i = 0; i < limit; ++i) {
        // A slot below the count may be empty, for example in a task from AddTask whose
        // SetWindowCount was never called.
        if (windows[i] == nullptr)
            continue;
        TiXmlElement* window = new TiXmlElement("Window");
        // Window numbers in the file start at 1, so slot 0 is written as 1. LoadWindows subtracts
        // the 1 again.
        SetXmlAttributeNumber(window, "wndNO", i + 1);
        for (const XMLChannel* channel : windows[i]->Channels())
            WriteChannelElement(window, *channel, withTitle);
        // LinkEndChild passes ownership of the element to its parent, so nothing is deleted here.
        owner->LinkEndChild(window);
    }
}

// The attribute is optional: without it the creator value keeps what it had, which during a load
// is the 0 set by the Clear methods.
void ReadIdCreator(const TiXmlElement* group, std::uint32_t& idCreator)
{
    int value = 0;
    if (ReadXmlNumber(group, "idCreator", &value))
        idCreator = static_cast<std::uint32_t>(value);
}

}  // namespace

XMLTask::~XMLTask()
{
    DeleteWindowSlots(windows);
}

int XMLTask::SetWindowCount(int n)
{
    return SetWindowSlots(windows, windowCount, n);
}

// Unlike SetWindowCount, this deletes the windows that fall outside the new count: from 9 to 4 it
// frees slots 4 to 8 with their channels. Growing from 4 to 9 fills the empty slots among 4 to 8
// and leaves the lower ones as they are. Above XML_MAX_WINDOWS it returns -1 and changes nothing.
int XMLTask::ResizeWindows(int n)
{
    if (n > XML_MAX_WINDOWS)
        return -1;
    // Capped because the stored count may be larger than the array, and both loops below use it as
    // a slot index.
    int oldCount = windowCount < XML_MAX_WINDOWS ? windowCount : XML_MAX_WINDOWS;
    if (n < oldCount) {
        // A negative count is treated as 0 for the index, so all windows below the old count go,
        // although the negative value itself is stored afterwards.
        for (int i = n < 0 ? 0 : n; i < oldCount; ++i) {
            delete windows[i];
            windows[i] = nullptr;
        }
    } else {
        for (int i = oldCount < 0 ? 0 : oldCount; i < n; ++i)
            if (windows[i] == nullptr)
                windows[i] = new XMLWindow(i);
    }
    windowCount = n;
    return 0;
}

// Frees the windows but leaves windowCount unchanged; SetWindowCount with the same number creates
// empty ones again.
void XMLTask::ClearWindows()
{
    DeleteWindowSlots(windows);
}

XMLProject::~XMLProject()
{
    ClearITasks();
}

// The task id is not checked against the scheme's tasks, and a repeated id simply adds another
// entry. The project owns the entry it returns.
XMLITask* XMLProject::AddITask(std::uint32_t taskId, std::uint32_t beginTime, std::uint32_t endTime)
{
    XMLITask* entry = new XMLITask{taskId, beginTime, endTime};
    entries.Append(entry);
    return entry;
}

// Removes the first entry with the id, and returns -1 when there is none.
int XMLProject::RemoveITask(std::uint32_t taskId)
{
    auto it = entries.Find([taskId](const XMLITask* entry) { return entry->taskId == taskId; });
    if (it == entries.End())
        return -1;
    // Unlink takes the entry out of the list and hands back the pointer, which leaves the delete
    // to this line.
    delete entries.Unlink(it);
    return 0;
}

void XMLProject::ClearITasks()
{
    entries.Clear([](XMLITask* entry) { delete entry; });
}

// The list is told how to free its items through the function passed to Clear, so the owner has to
// make this call itself.
XMLSend::~XMLSend()
{
    servers.Clear([](XMLServerRef* server) { delete server; });
}

// Appends without looking for an equal server, so one send can list the same server more than
// once.
XMLServerRef* XMLSend::AddServer(const char* serverid, std::uint32_t id, std::int32_t num)
{
    XMLServerRef* server = new XMLServerRef();
    CopyFixedText(server->serverid, serverid);
    server->id = id;
    server->num = num;
    servers.Append(server);
    return server;
}

XMLConfig::~XMLConfig()
{
    DeleteWindowSlots(windows);
}

int XMLConfig::SetWindowCount(int n)
{
    return SetWindowSlots(windows, windowCount, n);
}

void XMLConfig::ClearWindows()
{
    DeleteWindowSlots(windows);
}

// The order is free, because projects name their tasks by id and hold no pointers to them.
XMLMonitorScheme::~XMLMonitorScheme()
{
    ClearProjects();
    ClearTasks();
    ClearSends();
    ClearConfigs();
}

bool XMLMonitorScheme::ProjectExists(const char* name)
{
    return FindProject(name) != nullptr;
}

// Names need not be unique, as AddProject does not look for an existing one; the first match in
// list order is returned.
XMLProject* XMLMonitorScheme::FindProject(const char* name)
{
    auto it = projects.Find([name](const XMLProject* p) { return NameEquals(p->name, name); });
    return it == projects.End() ? nullptr : *it;
}

XMLProject* XMLMonitorScheme::FindProjectById(std::uint32_t id)
{
    auto it = projects.Find([id](const XMLProject* p) { return p->id == id; });
    return it == projects.End() ? nullptr : *it;
}

XMLProject* XMLMonitorScheme::AddProject(const char* name)
{
    if (name == nullptr)
        return nullptr;
    XMLProject* project = new XMLProject();
    CopyFixedText(project->name, name);
    // The id is chosen while the new project is still outside the list, so its own unset id plays
    // no part in the choice. projectIdCreator is not consulted.
    project->id = LowestFreeId(projects);
    projects.Append(project);
    return project;
}

// Returns 0 whether or not a project had the name; only a null name gives -1. RemoveTask reports
// the two cases the other way round.
int XMLMonitorScheme::RemoveProject(const char* name)
{
    if (name == nullptr)
        return -1;
    auto it = projects.Find([name](const XMLProject* p) { return NameEquals(p->name, name); });
    if (it != projects.End())
        delete projects.Unlink(it);
    return 0;
}

// Also resets the creator value, so a file without an idCreator starts from 0 and not from the
// value of the previous scheme.
void XMLMonitorScheme::ClearProjects()
{
    projects.Clear([](XMLProject* project) { delete project; });
    projectIdCreator = 0;
}

bool XMLMonitorScheme::TaskExists(const char* name)
{
    return FindTask(name) != nullptr;
}

XMLTask* XMLMonitorScheme::FindTask(const char* name)
{
    auto it = tasks.Find([name](const XMLTask* t) { return NameEquals(t->name, name); });
    return it == tasks.End() ? nullptr : *it;
}

XMLTask* XMLMonitorScheme::FindTaskById(std::uint32_t id)
{
    auto it = tasks.Find([id](const XMLTask* t) { return t->id == id; });
    return it == tasks.End() ? nullptr : *it;
}

// Shared by AddTask, which picks a free id, and LoadTasks, which keeps the stored one. The window
// count is only recorded: no window exists until SetWindowCount or ResizeWindows creates it.
XMLTask* XMLMonitorScheme::AppendTask(const char* name, int windowCount, std::uint32_t id)
{
    XMLTask* task = new XMLTask();
    CopyFixedText(task->name, name);
    task->windowCount = windowCount;
    task->id = id;
    tasks.Append(task);
    return task;
}

XMLTask* XMLMonitorScheme::AddTask(const char* name, int windowCount)
{
    if (name == nullptr)
        return nullptr;
    return AppendTask(name, windowCount, LowestFreeId(tasks));
}

// A null name counts as done and gives 0, while an unknown name gives -1.
int XMLMonitorScheme::RemoveTask(const char* name)
{
    if (name == nullptr)
        return 0;
    auto it = tasks.Find([name](const XMLTask* t) { return NameEquals(t->name, name); });
    if (it == tasks.End())
        return -1;
    XMLTask* task = tasks.Unlink(it);
    // Projects refer to the task by id, so their entries for it are dropped too. This needs
    // task->id, hence the delete comes after the loop.
    for (XMLProject* project : projects)
        project->RemoveITask(task->id);
    delete task;
    return 0;
}

void XMLMonitorScheme::ClearTasks()
{
    tasks.Clear([](XMLTask* task) { delete task; });
    taskIdCreator = 0;
}

bool XMLMonitorScheme::SendExists(const char* name)
{
    return FindSend(name) != nullptr;
}

XMLSend* XMLMonitorScheme::FindSend(const char* name)
{
    auto it = sends.Find([name](const XMLSend* s) { return NameEquals(s->name, name); });
    return it == sends.End() ? nullptr : *it;
}

XMLSend* XMLMonitorScheme::FindSendById(std::uint32_t id)
{
    auto it = sends.Find([id](const XMLSend* s) { return s->id == id; });
    return it == sends.End() ? nullptr : *it;
}

XMLSend* XMLMonitorScheme::AddSend(const char* name, int type, int oper, int time, int tvid)
{
    if (name == nullptr)
        return nullptr;
    XMLSend* send = new XMLSend();
    CopyFixedText(send->name, name);
    send->type = type;
    send->oper = oper;
    send->time = time;
    send->tvid = tvid;
    // As with projects, the id is picked before the send joins its list, and sendIdCreator has no
    // part in it.
    send->id = LowestFreeId(sends);
    sends.Append(send);
    return send;
}

// Uses the argument only for its name: the first send in the list with that name is deleted, which
// need not be the object passed in. Having no match still returns 0. If the argument itself was
// the match, the caller's pointer is invalid afterwards.
int XMLMonitorScheme::RemoveSend(const XMLSend* send)
{
    if (send == nullptr)
        return -1;
    // Works on a copy so that a terminator can be forced into the last byte, since the argument is
    // const and its field might be filled to the end.
    char name[sizeof send->name];
    std::memcpy(name, send->name, sizeof name);
    name[sizeof name - 1] = '\0';
    auto it = sends.Find([&name](const XMLSend* s) { return NameEquals(s->name, name); });
    if (it != sends.End())
        delete sends.Unlink(it);
    return 0;
}

void XMLMonitorScheme::ClearSends()
{
    sends.Clear([](XMLSend* send) { delete send; });
    sendIdCreator = 0;
}

// As in AppendTask, the window count is recorded without creating windows.
XMLConfig* XMLMonitorScheme::AddConfig(int num, int wndNO, const char* name, int windowCount, std::uint32_t id,
                                       int type)
{
    if (name == nullptr)
        return nullptr;
    XMLConfig* config = new XMLConfig();
    config->num = num;
    config->wndNO = wndNO;
    CopyFixedText(config->name, name);
    config->windowCount = windowCount;
    // An id of 0 asks for a free one, and any other value is taken as given, without a test for
    // duplicates.
    config->id = id != 0 ? id : LowestFreeId(configs);
    config->type = type;
    configs.Append(config);
    return config;
}

void XMLMonitorScheme::ClearConfigs()
{
    configs.Clear([](XMLConfig* config) { delete config; });
    configIdCreator = 0;
}

// Gives the readers below one statement that both stores the error text and yields the code to
// return.
int XMLMonitorScheme::Missing(const char* attribute)
{
    SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, attribute);
    return XML_ERR_NO_ATTRIBUTE;
}

int XMLMonitorScheme::LoadFile(const char* path)
{
    if (path == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    // A null path has returned by now and left the scheme intact. From here on the old content is
    // gone, even if the file cannot be read.
    ClearProjects();
    ClearTasks();
    ClearSends();
    ClearConfigs();
    TiXmlDocument document;
    if (!LoadXmlFile(document, path)) {
        SetXmlErrorText(errorText, XML_TEXT_LOAD_FAILED);
        return XML_ERR_FILE;
    }
    const TiXmlElement* root = document.FirstChildElement("MonitorScheme");
    if (root == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_NO_ROOT);
        return XML_ERR_NO_ROOT;
    }
    int result = 0;
    // Each group may be absent, which is not an error. Once one group fails, result is no longer 0
    // and the remaining groups are skipped, while items already read stay in the lists.
    if (const TiXmlElement* group = root->FirstChildElement("Tasks"); group != nullptr && result == 0)
        result = LoadTasks(group);
    if (const TiXmlElement* group = root->FirstChildElement("Projects"); group != nullptr && result == 0)
        result = LoadProjects(group);
    if (const TiXmlElement* group = root->FirstChildElement("Servers"); group != nullptr && result == 0)
        result = LoadSends(group);
    if (const TiXmlElement* group = root->FirstChildElement("Configs"); group != nullptr && result == 0)
        result = LoadConfigs(group);
    return result;
}

// Fills windows that must exist already, so SetWindowCount has to run first. Tasks and configs
// share it and differ only in withTitle, which is handed on to the reading of each channel.
int XMLMonitorScheme::LoadWindows(const TiXmlElement* owner, XMLWindow* const* windows, bool withTitle)
{
    for (const TiXmlElement* w = owner->FirstChildElement("Window"); w; w = w->NextSiblingElement("Window")) {
        int wndNO = 0;
        if (!ReadXmlNumber(w, "wndNO", &wndNO))
            return Missing("wndNO");
        // The file counts windows from 1, so wndNO 3 means slot 2. A number outside the array, or
        // one whose slot is empty, such as 5 in a task of 4 windows, is passed over together with
        // its channels and raises no error.
        if (wndNO < 1 || wndNO > XML_MAX_WINDOWS || windows[wndNO - 1] == nullptr)
            continue;
        XMLWindow* window = windows[wndNO - 1];
        for (const TiXmlElement* c = w->FirstChildElement("Channel"); c; c = c->NextSiblingElement("Channel")) {
            XMLChannelKeys keys;
            if (const char* missing = ReadChannelKeys(c, keys))
                return Missing(missing);
            XMLChannel* channel = window->AddChannel(keys.id, keys.subStream, keys.timeSpan, keys.presetPos, 0);
            // AddChannel can return null, and then there is no channel to take the remaining
            // attributes.
            if (channel != nullptr)
                ReadChannelExtras(c, *channel, withTitle);
        }
    }
    return 0;
}

int XMLMonitorScheme::LoadTasks(const TiXmlElement* group)
{
    ReadIdCreator(group, taskIdCreator);
    for (const TiXmlElement* t = group->FirstChildElement("Task"); t; t = t->NextSiblingElement("Task")) {
        int id = 0;
        int windowCount = 0;
        char name[64];
        if (!ReadXmlNumber(t, "id", &id))
            return Missing("id");
        if (!ReadXmlNumber(t, "windows", &windowCount))
            return Missing("windows");
        if (!ReadXmlText(t, "name", name))
            return Missing("name");
        // The stored id is kept, unlike that of a project, so the ITask entries read later still
        // point to the right tasks.
        XMLTask* task = AppendTask(name, windowCount, static_cast<std::uint32_t>(id));
        // The result is ignored: a count above XML_MAX_WINDOWS stays as AppendTask stored it, but
        // no windows are created, so LoadWindows passes over all the windows of that task.
        task->SetWindowCount(windowCount);
        // On failure the task stays in the list with the channels read so far, and the error ends
        // the load.
        if (int result = LoadWindows(t, task->windows, true); result != 0)
            return result;
    }
    return 0;
}

int XMLMonitorScheme::LoadProjects(const TiXmlElement* group)
{
    ReadIdCreator(group, projectIdCreator);
    for (const TiXmlElement* p = group->FirstChildElement("Project"); p; p = p->NextSiblingElement("Project")) {
        char name[64];
        // Called without a destination: the id has to be there, but its value is not used.
        if (!ReadXmlNumber(p, "id", nullptr))
            return Missing("id");
        if (!ReadXmlText(p, "name", name))
            return Missing("name");
        // Projects are numbered afresh in the order read; the stored id is not kept.
        XMLProject* project = AddProject(name);
        for (const TiXmlElement* e = p->FirstChildElement("ITask"); e; e = e->NextSiblingElement("ITask")) {
            int taskId = 0;
            int beginTime = 0;
            int endTime = 0;
            if (!ReadXmlNumber(e, "id", &taskId))
                return Missing("id");
            if (!ReadXmlNumber(e, "beginTime", &beginTime))
                return Missing("beginTime");
            if (!ReadXmlNumber(e, "endTime", &endTime))
                return Missing("endTime");
            // The times and the task id are read as int and stored unsigned, so -1 in the file
            // becomes 4294967295.
            project->AddITask(static_cast<std::uint32_t>(taskId), static_cast<std::uint32_t>(beginTime),
                              static_cast<std::uint32_t>(endTime));
        }
    }
    return 0;
}

int XMLMonitorScheme::LoadSends(const TiXmlElement* group)
{
    ReadIdCreator(group, sendIdCreator);
    for (const TiXmlElement* s = group->FirstChildElement("Send"); s; s = s->NextSiblingElement("Send")) {
        char name[64];
        int type = 0;
        int oper = 0;
        int time = 0;
        int tvid = 0;
        // Like a project, a send must have an id in the file but gets a new one from AddSend.
        if (!ReadXmlNumber(s, "id", nullptr))
            return Missing("id");
        if (!ReadXmlText(s, "name", name))
            return Missing("name");
        if (!ReadXmlNumber(s, "type", &type))
            return Missing("type");
        if (!ReadXmlNumber(s, "oper", &oper))
            return Missing("oper");
        if (!ReadXmlNumber(s, "time", &time))
            return Missing("time");
        if (!ReadXmlNumber(s, "tvid", &tvid))
            return Missing("tvid");
        // Never null here, because name is a local array, so the servers below can be added
        // without a test.
        XMLSend* send = AddSend(name, type, oper, time, tvid);
        for (const TiXmlElement* r = s->FirstChildElement("Server"); r; r = r->NextSiblingElement("Server")) {
            int id = 0;
            char serverid[32];
            int num = 0;
            if (!ReadXmlNumber(r, "id", &id))
                return Missing("id");
            if (!ReadXmlText(r, "serverid", serverid))
                return Missing("serverid");
            if (!ReadXmlNumber(r, "num", &num))
                return Missing("num");
            send->AddServer(serverid, static_cast<std::uint32_t>(id), num);
        }
    }
    return 0;
}

int XMLMonitorScheme::LoadConfigs(const TiXmlElement* group)
{
    ReadIdCreator(group, configIdCreator);
    for (const TiXmlElement* c = group->FirstChildElement("Config"); c; c = c->NextSiblingElement("Config")) {
        int id = 0;
        char name[64];
        int type = 0;
        int wndNO = 0;
        int num = 0;
        int windowCount = 0;
        if (!ReadXmlNumber(c, "id", &id))
            return Missing("id");
        if (!ReadXmlText(c, "name", name))
            return Missing("name");
        if (!ReadXmlNumber(c, "type", &type))
            return Missing("type");
        if (!ReadXmlNumber(c, "wndNO", &wndNO))
            return Missing("wndNO");
        if (!ReadXmlNumber(c, "num", &num))
            return Missing("num");
        if (!ReadXmlNumber(c, "windows", &windowCount))
            return Missing("windows");
        // The stored id is kept unless it is 0, in which case AddConfig assigns a free one.
        XMLConfig* config = AddConfig(num, wndNO, name, windowCount, static_cast<std::uint32_t>(id), type);
        // Must come before LoadWindows, which skips window numbers whose slot is still empty.
        config->SetWindowCount(windowCount);
        if (int result = LoadWindows(c, config->windows, false); result != 0)
            return result;
    }
    return 0;
}

// Builds the tree from the root down, and each LinkEndChild passes ownership on, so the document
// ends up owning everything and frees it when destroyed.
void XMLMonitorScheme::BuildDocument(TiXmlDocument& document)
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = new TiXmlElement("MonitorScheme");
    document.LinkEndChild(root);
    // An empty list writes no group at all, and its creator value is lost with it: after the next
    // load it is 0.
    if (!tasks.Empty()) {
        TiXmlElement* group = new TiXmlElement("Tasks");
        SetXmlAttributeUnsigned(group, "idCreator", taskIdCreator);
        for (const XMLTask* task : tasks) {
            TiXmlElement* element = new TiXmlElement("Task");
            SetXmlAttributeUnsigned(element, "id", task->id);
            element->SetAttribute("name", std::string(FieldText(task->name)));
            // Writes the recorded count, even when fewer Window elements follow because slots are
            // empty. Loading creates the windows again from this number.
            SetXmlAttributeNumber(element, "windows", task->windowCount);
            WriteWindows(element, task->windows, task->windowCount, true);
            group->LinkEndChild(element);
        }
        root->LinkEndChild(group);
    }
    if (!projects.Empty()) {
        TiXmlElement* group = new TiXmlElement("Projects");
        SetXmlAttributeUnsigned(group, "idCreator", projectIdCreator);
        for (XMLProject* project : projects) {
            TiXmlElement* element = new TiXmlElement("Project");
            SetXmlAttributeUnsigned(element, "id", project->id);
            element->SetAttribute("name", std::string(FieldText(project->name)));
            // The walk uses the project's own cursor, as its users do.
            for (XMLITask* entry = project->FirstITask(); entry; entry = project->NextITask()) {
                TiXmlElement* item = new TiXmlElement("ITask");
                SetXmlAttributeUnsigned(item, "id", entry->taskId);
                SetXmlAttributeUnsigned(item, "beginTime", entry->beginTime);
                SetXmlAttributeUnsigned(item, "endTime", entry->endTime);
                element->LinkEndChild(item);
            }
            group->LinkEndChild(element);
        }
        root->LinkEndChild(group);
    }
    if (!sends.Empty()) {
        // The group is named "Servers" although its elements are "Send"; LoadSends looks for
        // exactly these names, so both sides must change together.
        TiXmlElement* group = new TiXmlElement("Servers");
        SetXmlAttributeUnsigned(group, "idCreator", sendIdCreator);
        for (XMLSend* send : sends) {
            TiXmlElement* element = new TiXmlElement("Send");
            SetXmlAttributeUnsigned(element, "id", send->id);
            element->SetAttribute("name", std::string(FieldText(send->name)));
            SetXmlAttributeNumber(element, "type", send->type);
            SetXmlAttributeNumber(element, "oper", send->oper);
            SetXmlAttributeNumber(element, "time", send->time);
            SetXmlAttributeNumber(element, "tvid", send->tvid);
            // This walk goes through the send's own First and Next calls, so the outer loop cannot
            // take the sends as const, as it does with tasks and configs.
            for (XMLServerRef* server = send->FirstServer(); server; server = send->NextServer()) {
                TiXmlElement* item = new TiXmlElement("Server");
                SetXmlAttributeUnsigned(item, "id", server->id);
                item->SetAttribute("serverid", std::string(FieldText(server->serverid)));
                SetXmlAttributeNumber(item, "num", server->num);
                element->LinkEndChild(item);
            }
            group->LinkEndChild(element);
        }
        root->LinkEndChild(group);
    }
    if (!configs.Empty()) {
        TiXmlElement* group = new TiXmlElement("Configs");
        SetXmlAttributeUnsigned(group, "idCreator", configIdCreator);
        for (const XMLConfig* config : configs) {
            TiXmlElement* element = new TiXmlElement("Config");
            SetXmlAttributeUnsigned(element, "id", config->id);
            element->SetAttribute("name", std::string(FieldText(config->name)));
            SetXmlAttributeNumber(element, "windows", config->windowCount);
            SetXmlAttributeNumber(element, "type", config->type);
            SetXmlAttributeNumber(element, "wndNO", config->wndNO);
            SetXmlAttributeNumber(element, "num", config->num);
            // Channel titles are left out for configs, matching the false that LoadConfigs passes
            // when reading.
            WriteWindows(element, config->windows, config->windowCount, false);
            group->LinkEndChild(element);
        }
        root->LinkEndChild(group);
    }
}

// Returns 0 on success. A failure sets the error text and leaves the lists as they were, so the
// save can be tried again with another path.
int XMLMonitorScheme::SaveFile(const char* path)
{
    if (path == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    TiXmlDocument document;
    BuildDocument(document);
    if (!SaveXmlDocument(document, path)) {
        SetXmlErrorText(errorText, XML_TEXT_SAVE_FAILED);
        return XML_ERR_FILE;
    }
    return 0;
}
