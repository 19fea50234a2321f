/*
 * Turns the alarm lists into one XML tree and back. Saving goes from SetLists through Build, which
 * writes the records with the Write helpers, to the file; loading goes from Load through Parse,
 * which fills fresh records with the Read methods, and GetLists then copies them out. The four
 * lists and the error text are the state both directions share. Writer and reader are separate
 * code that must agree on element and attribute names, so a new field needs a line in both. An
 * AttributeReader notes the first missing attribute of an element, and that ends the load with an
 * error.
 */
#include "alarm/engine/AlarmXmlFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <tinyxml.h>

#include "alarm/engine/AlarmText.h"
#include "model/XmlReading.h"
#include "win/Files.h"
#include "win/Utf.h"

namespace {

// A chosen iDms type is stored as the character 1, one not chosen as 2, which stands for the
// record's 0 byte (a 0 would end the text). Other codes are kept as they are.
constexpr char kIdmsNotChosen = 2;

// Reads the attributes of one element; the first required one that is missing is remembered.
class AttributeReader {
public:
    explicit AttributeReader(const TiXmlElement* element) : element(element) {}

    // On failure out keeps the value it had, so a record's default survives until the caller looks
    // at missing.
    void Int(const char* name, std::int32_t& out)
    {
        int value = 0;
        if (ReadXmlNumber(element, name, &value))
            out = value;
        else
            Missing(name);
    }

    // Times and addresses are written as unsigned 32-bit numbers; reading them signed would
    // turn every value from 2^31 on negative.
    void Unsigned(const char* name, std::uint32_t& out)
    {
        if (const char* text = Required(name))
            out = ParseUnsigned(text);
    }

    // The stored number is 32 bits wide and is widened without a sign: 4294967295 stays that value
    // and does not become -1.
    void Time(const char* name, std::int64_t& out)
    {
        if (const char* text = Required(name))
            out = static_cast<std::int64_t>(ParseUnsigned(text));
    }

    // The result is not recorded in missing, so an absent text does not stop a load the way an
    // absent number or name does.
    template <std::size_t N>
    void Text(const char* name, char (&field)[N])
    {
        ReadXmlText(element, name, field);
    }

    // Goes through a full-size buffer because AnsiToWide may write up to 1024 units, while the
    // field holds 32.
    void Name(const char* name, wchar_t (&field)[32])
    {
        if (const char* text = Required(name)) {
            wchar_t wide[ALARM_TEXT_BUFFER];
            CopyFixedText(field, AnsiToWide(text, wide));
        }
    }

    // Null while nothing required is missing. It is tested once after a run of reads, which
    // therefore need no check in between; it keeps the name pointer it was given, here a string
    // literal.
    const char* missing = nullptr;

private:
    void Missing(const char* name)
    {
        if (missing == nullptr)
            missing = name;
    }

    const char* Required(const char* name)
    {
        const char* text = element->Attribute(name);
        if (text == nullptr)
            Missing(name);
        return text;
    }

    static std::uint32_t ParseUnsigned(const char* text)
    {
        // Blanks are skipped by hand so that a minus sign behind them is seen. strtoull would
        // accept "-2" too, but as a huge 64-bit number that the range check below turns into
        // 4294967295 instead of 4294967294.
        while (*text == ' ' || *text == '\t')
            ++text;
        // A value written signed by another writer still reads back as the same 32 bits.
        if (*text == '-')
            return static_cast<std::uint32_t>(XmlDecimal(text));
        // strtoull sets errno on overflow but does not reset it, so an old ERANGE would make a
        // good number look too large.
        errno = 0;
        char* end = nullptr;
        const unsigned long long value = std::strtoull(text, &end, 10);
        if (end == text)
            return 0;
        // Too large a number is held at the top of the range, not wrapped: 4294967296 gives
        // 4294967295, where a plain cast would give 0.
        if (errno == ERANGE || value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
        return static_cast<std::uint32_t>(value);
    }

    const TiXmlElement* element;
};

// Length of the valid UTF-8 sequence at the start of text, 0 when it is not one.
std::size_t Utf8SequenceLength(std::string_view text)
{
    // Reads through unsigned char, because a plain char may be signed and a lead byte such as 0xC3
    // would then compare as negative. The text must not be empty, as the first byte is read at
    // once.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    if (lead < 0x80)
        return 1;
    // 0x80 to 0xBF are continuation bytes, 0xC0 and 0xC1 could only start overlong forms, and
    // leads above 0xF4 lie past the last Unicode character; these leave length at 0.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4;
    // Tested before the loop so that it does not read past the end. A field that was cut after the
    // first byte of a 2-byte character ends here with 0.
    if (length == 0 || text.size() < length)
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    }
    return length;
}

// The parser reads attribute values as UTF-8: a stray lead byte would swallow the closing quote
// and make the whole saved file unreadable, so bytes that are no UTF-8 are written as '?'.
void SetText(TiXmlElement* element, const char* name, std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = Utf8SequenceLength(text);
        // Only the one bad byte is replaced and the scan resumes at the next, so good text after
        // it survives: C3 41 becomes "?A". Output is never longer than input, which makes the
        // reserve above enough.
        if (length == 0) {
            clean.push_back('?');
            text.remove_prefix(1);
        } else {
            clean.append(text.substr(0, length));
            text.remove_prefix(length);
        }
    }
    element->SetAttribute(name, clean.c_str());
}

void SetName(TiXmlElement* element, const char* name, const wchar_t (&field)[32])
{
    // WideToMultiByte looks for a terminating NUL, which a view of a fixed field does not promise;
    // the copy supplies one. At most 32 characters of up to 4 bytes each stay far below the
    // 1024-byte buffer.
    const std::wstring wide(FieldText(field));
    char ansi[ALARM_TEXT_BUFFER];
    element->SetAttribute(name, WideToMultiByte(wide.c_str(), ansi, false));
}

// Keeps the low 32 bits, matching what AttributeReader::Time reads: times from 0 to 4294967295
// come back unchanged.
void SetTime(TiXmlElement* element, const char* name, std::int64_t time)
{
    SetXmlAttributeUnsigned(element, name, static_cast<std::uint32_t>(static_cast<std::uint64_t>(time)));
}

// The parent takes ownership of the new element. The returned pointer is for adding attributes and
// children and must not be deleted.
TiXmlElement* AddChild(TiXmlNode* parent, const char* name)
{
    return parent->LinkEndChild(new TiXmlElement(name))->ToElement();
}

// The attributes that name a device channel, the same for a task's sources, relations and their
// cameras.
template <class Channel>
void WriteChannelAttributes(TiXmlElement* element, const Channel& channel)
{
    SetXmlAttributeNumber(element, "id", channel.id);
    SetText(element, "devid", FieldText(channel.devid));
    SetXmlAttributeNumber(element, "chlindex", channel.chlindex);
    SetXmlAttributeNumber(element, "chlid", channel.chlid);
    SetText(element, "devname", FieldText(channel.devname));
    SetText(element, "chlname", FieldText(channel.chlname));
}

template <class Channel>
void ReadChannelAttributes(AttributeReader& read, Channel& channel)
{
    read.Int("id", channel.id);
    read.Text("devid", channel.devid);
    read.Int("chlindex", channel.chlindex);
    read.Int("chlid", channel.chlid);
    read.Text("devname", channel.devname);
    read.Text("chlname", channel.chlname);
}

void WriteSource(TiXmlElement* parent, const tagAlarmParam& source)
{
    TiXmlElement* element = AddChild(parent, "Channel");
    WriteChannelAttributes(element, source);
    SetXmlAttributeNumber(element, "devtype", source.devtype);
    SetXmlAttributeNumber(element, "alarmtype", source.alarmtype);
    SetXmlAttributeNumber(element, "valid", source.valid);
    char choices[IDMS_ALARM_TYPES + 1] = {};
    // Codes 1, 0, 1 are written as 1, 2, 1, and ReadSource turns the 2 back into 0. Left as it is,
    // the 0 would end the text after one choice. The array has one element more than there are
    // types, so the text stays terminated even when each position is filled.
    for (int i = 0; i < IDMS_ALARM_TYPES; ++i)
        choices[i] = source.idmsalarm[i] == 0 ? kIdmsNotChosen : source.idmsalarm[i];
    SetText(element, "idmsalarm", choices);
}

// Serves both the tasks under the root and the entries of a plan; only the parent differs, and
// ReadTask reads both.
void WriteTask(TiXmlElement* parent, const tagAlarmTask& task)
{
    TiXmlElement* element = AddChild(parent, "Task");
    SetXmlAttributeNumber(element, "id", task.id);
    SetName(element, "name", task.name);
    SetXmlAttributeNumber(element, "change", task.change);
    SetXmlAttributeNumber(element, "used", task.used);
    SetXmlAttributeNumber(element, "show", task.show);
    SetTime(element, "start", task.start);
    SetTime(element, "end", task.end);
    for (const tagAlarmParam& source : task.channels)
        WriteSource(element, source);
}

void WriteAction(TiXmlElement* parent, const char* name, const tagAlarmAction& block)
{
    TiXmlElement* element = AddChild(parent, name);
    SetXmlAttributeNumber(element, "nparam1", block.nparam1);
    SetXmlAttributeNumber(element, "nparam2", block.nparam2);
    SetXmlAttributeNumber(element, "nparam10", block.nparam10);
}

void WriteGlobal(TiXmlElement* parent, const tagAlarmGlobal& global)
{
    TiXmlElement* element = AddChild(parent, "Global");
    SetXmlAttributeNumber(element, "alarmtype", global.alarmtype);
    SetXmlAttributeNumber(element, "switch", global.switchBits);
    SetXmlAttributeNumber(element, "nparam1", global.nparam1);
    SetXmlAttributeNumber(element, "nparam2", global.nparam2);
    SetText(element, "szParam2", FieldText(global.szParam2));
    // The TV-wall record ends after its targets, without action blocks. ReadGlobal copes with that
    // because an absent block is no error and leaves the defaults of 0. For other alarm types the
    // tvs list is not written.
    if (global.alarmtype == GLOBAL_TV_RECORD) {
        for (const tagAlarmTv& tv : global.tvs) {
            TiXmlElement* target = AddChild(element, "AlarmTv");
            SetXmlAttributeNumber(target, "devid", tv.devid);
            SetXmlAttributeNumber(target, "chlindex", tv.chlindex);
            SetXmlAttributeNumber(target, "wndnum", tv.wndnum);
        }
        return;
    }
    TiXmlElement* audio = AddChild(element, "Autio");
    SetXmlAttributeNumber(audio, "nparam1", global.Autio.nparam1);
    SetXmlAttributeNumber(audio, "nparam2", global.Autio.nparam2);
    SetText(audio, "szParam10", FieldText(global.Autio.szParam10));
    // The blocks are written whatever the switch bits say, so the settings of an action that is
    // switched off are kept.
    WriteAction(element, "Video", global.Video);
    WriteAction(element, "Assistant", global.Assistant);
    WriteAction(element, "Record", global.Record);
}

// Children of several kinds share one parent. ReadRelate tells them apart by element name, so the
// order between kinds is free, while the order within a kind is the order of its list.
void WriteRelate(TiXmlElement* parent, const tagAlarmRelate& relate)
{
    TiXmlElement* element = AddChild(parent, "Relate");
    WriteChannelAttributes(element, relate);
    SetXmlAttributeNumber(element, "devtype", relate.devtype);
    SetXmlAttributeNumber(element, "alarmtype", relate.alarmtype);
    SetXmlAttributeNumber(element, "nparam2", relate.nparam2);
    for (const tagRelateChannel& camera : relate.channels) {
        TiXmlElement* child = AddChild(element, "Channel");
        WriteChannelAttributes(child, camera);
        SetText(child, "depname", FieldText(camera.depname));
        SetText(child, "point", FieldText(camera.point));
        SetXmlAttributeNumber(child, "devtype", camera.devtype);
        SetXmlAttributeNumber(child, "nparam2", camera.nparam2);
    }
    for (std::int32_t id : relate.cds)
        SetXmlAttributeNumber(AddChild(element, "Cds"), "id", id);
    for (const tagRelateTts& tts : relate.tts) {
        TiXmlElement* child = AddChild(element, "Tts");
        SetText(child, "ip", FieldText(tts.ip));
        SetXmlAttributeNumber(child, "port", tts.port);
        SetXmlAttributeNumber(child, "language", tts.language);
    }
    for (const tagRelateSend& send : relate.sends) {
        TiXmlElement* child = AddChild(element, "Send");
        SetText(child, "ip", FieldText(send.ip));
        SetXmlAttributeNumber(child, "port", send.port);
        SetText(child, "telephone", FieldText(send.telephone));
    }
    for (const tagRelateTv& tv : relate.tvs) {
        TiXmlElement* child = AddChild(element, "AlarmTv");
        SetXmlAttributeUnsigned(child, "devid", tv.devid);
        SetXmlAttributeNumber(child, "chlindex", tv.chlindex);
    }
}

}  // namespace

// Takes copies, so later changes to the caller's lists do not reach a Save until SetLists is
// called again.
void CAlarmXmlFile::SetLists(const AlarmTaskMap& taskMap, const AlarmPlanMap& planMap,
                             const AlarmGlobalList& globalList, const AlarmRelateList& relateList)
{
    tasks = taskMap;
    plans = planMap;
    globals = globalList;
    relates = relateList;
}

// Replaces what the caller's lists held before. After a failed Parse these are the records read up
// to the failure, so the result of Load should be checked first.
void CAlarmXmlFile::GetLists(AlarmTaskMap& taskMap, AlarmPlanMap& planMap, AlarmGlobalList& globalList,
                             AlarmRelateList& relateList) const
{
    taskMap = tasks;
    planMap = plans;
    globalList = globals;
    relateList = relates;
}

// Builds the whole tree in memory before the file is touched. The error text is set on failure but
// not cleared on success, so it has a meaning only after a non-zero result.
int CAlarmXmlFile::Save(const char* path)
{
    if (path == nullptr || *path == '\0') {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    TiXmlDocument document;
    Build(document);
    if (!SaveXmlDocument(document, NativePath(path))) {
        SetXmlErrorText(errorText, XML_TEXT_SAVE_FAILED);
        return XML_ERR_FILE;
    }
    return 0;
}

// Until Parse starts, a failure leaves the lists as they were. Parse copies the values out, so
// nothing refers to the document once it is destroyed on return.
int CAlarmXmlFile::Load(const char* path)
{
    if (path == nullptr || *path == '\0') {
        SetXmlErrorText(errorText, XML_TEXT_INVALID_PARAM);
        return XML_ERR_INVALID_PARAM;
    }
    TiXmlDocument document;
    if (!LoadXmlFile(document, NativePath(path).c_str())) {
        SetXmlErrorText(errorText, XML_TEXT_LOAD_FAILED);
        return XML_ERR_FILE;
    }
    const TiXmlElement* root = document.FirstChildElement("Alarm");
    if (root == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_NO_ROOT);
        return XML_ERR_NO_ROOT;
    }
    return Parse(root);
}

// Appends to the document without clearing it, so the caller passes an empty one. The document
// owns the root once it is linked at the end.
int CAlarmXmlFile::Build(TiXmlDocument& document) const
{
    document.LinkEndChild(new TiXmlDeclaration("1.0", "UTF-8", ""));
    auto* root = new TiXmlElement("Alarm");
    // Written in ascending id order. The map key itself is not stored: Parse takes the key from
    // the record's own id, so the two must agree for a task to return under the same key.
    for (const auto& [id, task] : tasks)
        WriteTask(root, task);
    for (const auto& [id, plan] : plans) {
        TiXmlElement* element = AddChild(root, "Plan");
        SetXmlAttributeNumber(element, "id", plan.id);
        SetName(element, "name", plan.name);
        SetXmlAttributeNumber(element, "change", plan.change);
        SetXmlAttributeNumber(element, "used", plan.used);
        for (const tagAlarmTask& entry : plan.entries)
            WriteTask(element, entry);
    }
    for (const tagAlarmGlobal& global : globals)
        WriteGlobal(root, global);
    for (const tagAlarmRelate& relate : relates)
        WriteRelate(root, relate);
    document.LinkEndChild(root);
    return 0;
}

int CAlarmXmlFile::MissingAttribute(const char* name)
{
    SetXmlErrorText(errorText, XML_TEXT_NO_ATTRIBUTE, name);
    return XML_ERR_NO_ATTRIBUTE;
}

// Expects a freshly constructed source, because what the element leaves out keeps its default.
int CAlarmXmlFile::ReadSource(const TiXmlElement* element, tagAlarmParam& source)
{
    AttributeReader read(element);
    ReadChannelAttributes(read, source);
    read.Int("devtype", source.devtype);
    read.Int("alarmtype", source.alarmtype);
    read.Int("valid", source.valid);
    if (read.missing != nullptr)
        return MissingAttribute(read.missing);
    // Optional: without the attribute the choices stay 0. A text shorter than 25 characters leaves
    // the remaining ones 0, and a longer one is cut there, inside the 28-byte field.
    if (const char* choices = element->Attribute("idmsalarm")) {
        for (int i = 0; i < IDMS_ALARM_TYPES && choices[i] != '\0'; ++i)
            source.idmsalarm[i] = choices[i] == kIdmsNotChosen ? 0 : choices[i];
    }
    return 0;
}

int CAlarmXmlFile::ReadTask(const TiXmlElement* element, tagAlarmTask& task)
{
    AttributeReader read(element);
    read.Int("id", task.id);
    read.Name("name", task.name);
    read.Int("change", task.change);
    read.Int("used", task.used);
    read.Int("show", task.show);
    read.Time("start", task.start);
    read.Time("end", task.end);
    if (read.missing != nullptr)
        return MissingAttribute(read.missing);
    for (const TiXmlElement* child = element->FirstChildElement("Channel"); child != nullptr;
         child = child->NextSiblingElement("Channel")) {
        tagAlarmParam source;
        // The error text is already set by ReadSource, so only the code is passed up; one bad
        // source fails the whole task.
        if (const int result = ReadSource(child, source); result != 0)
            return result;
        task.channels.push_back(source);
    }
    return 0;
}

int CAlarmXmlFile::ReadGlobal(const TiXmlElement* element, tagAlarmGlobal& global)
{
    AttributeReader read(element);
    read.Int("alarmtype", global.alarmtype);
    read.Int("switch", global.switchBits);
    read.Int("nparam1", global.nparam1);
    read.Int("nparam2", global.nparam2);
    read.Text("szParam2", global.szParam2);
    if (read.missing != nullptr)
        return MissingAttribute(read.missing);
    // One pass over the children, chosen by name. Unknown names are skipped, since nothing is then
    // read and missing stays null. A repeated action block overwrites the earlier one, while
    // AlarmTv targets add up.
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        // A new reader for each child keeps missing tied to that child's own attributes.
        AttributeReader block(child);
        if (name == "Autio") {
            block.Int("nparam1", global.Autio.nparam1);
            block.Int("nparam2", global.Autio.nparam2);
            block.Text("szParam10", global.Autio.szParam10);
        } else if (name == "Video" || name == "Assistant" || name == "Record") {
            tagAlarmAction& action = name == "Video" ? global.Video : name == "Assistant" ? global.Assistant : global.Record;
            block.Int("nparam1", action.nparam1);
            block.Int("nparam2", action.nparam2);
            block.Int("nparam10", action.nparam10);
        } else if (name == "AlarmTv") {
            tagAlarmTv tv;
            block.Int("devid", tv.devid);
            block.Int("chlindex", tv.chlindex);
            block.Int("wndnum", tv.wndnum);
            if (block.missing == nullptr)
                global.tvs.push_back(tv);
        }
        if (block.missing != nullptr)
            return MissingAttribute(block.missing);
    }
    return 0;
}

int CAlarmXmlFile::ReadRelate(const TiXmlElement* element, tagAlarmRelate& relate)
{
    AttributeReader read(element);
    ReadChannelAttributes(read, relate);
    read.Int("devtype", relate.devtype);
    read.Int("alarmtype", relate.alarmtype);
    read.Int("nparam2", relate.nparam2);
    if (read.missing != nullptr)
        return MissingAttribute(read.missing);
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const std::string name = child->ValueStr();
        AttributeReader part(child);
        if (name == "Channel") {
            // Unlike the other parts, a linked camera has no default member values, so it has to
            // start from the zeroed one.
            tagRelateChannel camera = MakeRelateChannel();
            ReadChannelAttributes(part, camera);
            part.Text("depname", camera.depname);
            part.Text("point", camera.point);
            part.Int("devtype", camera.devtype);
            part.Int("nparam2", camera.nparam2);
            if (part.missing == nullptr)
                relate.channels.push_back(camera);
        } else if (name == "Cds") {
            std::int32_t id = 0;
            part.Int("id", id);
            if (part.missing == nullptr)
                relate.cds.push_back(id);
        } else if (name == "Tts") {
            tagRelateTts tts;
            part.Text("ip", tts.ip);
            part.Int("port", tts.port);
            part.Int("language", tts.language);
            if (part.missing == nullptr)
                relate.tts.push_back(tts);
        } else if (name == "Send") {
            tagRelateSend send;
            part.Text("ip", send.ip);
            part.Int("port", send.port);
            part.Text("telephone", send.telephone);
            if (part.missing == nullptr)
                relate.sends.push_back(send);
        } else if (name == "AlarmTv") {
            tagRelateTv tv;
            // Must be read unsigned like it was written, or addresses with the top bit set would
            // not come back.
            part.Unsigned("devid", tv.devid);
            part.Int("chlindex", tv.chlindex);
            if (part.missing == nullptr)
                relate.tvs.push_back(tv);
        }
        if (part.missing != nullptr)
            return MissingAttribute(part.missing);
    }
    return 0;
}

int CAlarmXmlFile::Parse(const TiXmlElement* root)
{
    // Cleared before anything is read, so a load replaces the old configuration and does not merge
    // with it. From here on a failure leaves the lists empty or partly filled.
    tasks.clear();
    plans.clear();
    globals.clear();
    relates.clear();
    if (root == nullptr) {
        SetXmlErrorText(errorText, XML_TEXT_NO_ROOT);
        return XML_ERR_NO_ROOT;
    }
    // Visits only direct children of the root, so the Task elements inside a Plan are not taken
    // for tasks of their own. Each kind has its own pass, which lets the kinds stand in any order
    // in the file.
    for (const TiXmlElement* element = root->FirstChildElement("Task"); element != nullptr;
         element = element->NextSiblingElement("Task")) {
        tagAlarmTask task;
        if (const int result = ReadTask(element, task); result != 0)
            return result;
        // std::move is only a cast, so task.id is still intact when it is used as the key. Of two
        // tasks with the same id the later one wins.
        tasks[task.id] = std::move(task);
    }
    for (const TiXmlElement* element = root->FirstChildElement("Plan"); element != nullptr;
         element = element->NextSiblingElement("Plan")) {
        tagAlarmPlan plan;
        AttributeReader read(element);
        read.Int("id", plan.id);
        read.Name("name", plan.name);
        read.Int("change", plan.change);
        read.Int("used", plan.used);
        if (read.missing != nullptr)
            return MissingAttribute(read.missing);
        for (const TiXmlElement* child = element->FirstChildElement("Task"); child != nullptr;
             child = child->NextSiblingElement("Task")) {
            tagAlarmTask entry;
            if (const int result = ReadTask(child, entry); result != 0)
                return result;
            // Entries go into a vector: file order is kept, and so are two entries with the same
            // id, unlike the tasks under the root.
            plan.entries.push_back(std::move(entry));
        }
        plans[plan.id] = std::move(plan);
    }
    for (const TiXmlElement* element = root->FirstChildElement("Global"); element != nullptr;
         element = element->NextSiblingElement("Global")) {
        tagAlarmGlobal global;
        if (const int result = ReadGlobal(element, global); result != 0)
            return result;
        // A list, not a map: two records with the same alarm type are both kept.
        globals.push_back(std::move(global));
    }
    for (const TiXmlElement* element = root->FirstChildElement("Relate"); element != nullptr;
         element = element->NextSiblingElement("Relate")) {
        tagAlarmRelate relate;
        if (const int result = ReadRelate(element, relate); result != 0)
            return result;
        relates.push_back(std::move(relate));
    }
    return 0;
}
