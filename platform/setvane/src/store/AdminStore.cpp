#include "setvane/AdminStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <bitset>
#include <condition_variable>
#include <deque>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <pugixml.hpp>
#include <tinyxml.h>

#include "SiteReading.h"
#include "StoreTree.h"
#include "setvane/PasswordHash.h"
#include "win/FileSignature.h"
#include "win/PageAllocator.h"
#include "win/Utf.h"
#include "win/WholeFile.h"
#include "win/XmlText.h"

namespace setvane {
namespace {

constexpr std::size_t kMaxText = 255;
constexpr const char* kNumberTaken = "device number not positive or repeated";
// Children of one element: a site of 10,000 devices and 100,000 channels, with room to spare.
constexpr std::size_t kMaxItems = 100000;

// The store's files are read with a parser made for speed (a large site's file is megabytes, read
// at every start) and written as before. What it leaves to the store, it reads as the files'
// writer reads them: the lines a problem is told at, and the entities of an attribute.
constexpr unsigned kParseFlags = pugi::parse_minimal;

// False when an element of the tree names an attribute twice: the parser takes the first, the
// files' writer refuses the file, and so does the store.
bool AttributesOnce(pugi::xml_node tree)
{
    // Each element's names are taken once and compared among themselves: walking the attributes
    // again for each pair was a fifth of reading a large site.
    std::vector<const char*> names;
    for (pugi::xml_node node = tree; node;) {
        names.clear();
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const char* name = a.name();
            for (const char* before : names)
                if (before[0] == name[0] && std::strcmp(before, name) == 0)
                    return false;
            names.push_back(name);
        }
        // The next element in document order, within the tree.
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        while (node && node != tree && !node.next_sibling())
            node = node.parent();
        node = node == tree ? pugi::xml_node() : node.next_sibling();
    }
    return true;
}

// The parser's reason a parse is refused, or null: the document parsed, has a root element and
// names no attribute twice.
const char* ParseRefusal(const pugi::xml_parse_result& parsed, const pugi::xml_document& doc)
{
    if (!parsed)
        return parsed.description();
    if (!doc.document_element())
        return "no root element";
    return AttributesOnce(doc) ? nullptr : "an attribute named twice";
}

// Rows as the writer's library counts them: "\r\n", "\n\r" and a lone "\r" or "\n" each end one.
int RowsIn(const char* at, const char* end)
{
    int rows = 0;
    // A file whose lines end in "\n" alone, as the store writes it, has its rows counted a line at
    // a time rather than a character at a time: megabytes of them at a large site.
    if (std::memchr(at, '\r', static_cast<std::size_t>(end - at)) == nullptr) {
        while (const void* newline = std::memchr(at, '\n', static_cast<std::size_t>(end - at))) {
            ++rows;
            at = static_cast<const char*>(newline) + 1;
        }
        return rows;
    }
    for (; at < end; ++at) {
        if (*at == '\n' || *at == '\r') {
            ++rows;
            if (at + 1 < end && (at[1] == '\n' || at[1] == '\r') && at[1] != *at)
                ++at;
        }
    }
    return rows;
}

// Whether a character reference is read as UTF-8, as the writer's library decides it: a document
// that begins with the UTF-8 mark or whose declaration names UTF-8 (or no encoding) is; any other,
// or one without a declaration, takes the reference's low eight bits as one byte.
bool DeclaredUtf8(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        return true;
    std::size_t at = 0;
    auto skipSpace = [&] {
        while (at < text.size() && std::strchr(" \t\r\n", text[at]) != nullptr && text[at] != '\0')
            ++at;
    };
    for (;;) {
        skipSpace();
        const std::string_view rest = text.substr(at);
        if (rest.starts_with("<!--")) {
            const std::size_t close = text.find("-->", at + 4);
            if (close == std::string_view::npos)
                return false;
            at = close + 3;
        } else if (rest.starts_with("<?xml") && rest.size() > 5 && std::strchr(" \t\r\n?", rest[5]) != nullptr &&
                   rest[5] != '\0') {
            const std::string_view declaration = rest.substr(0, rest.find("?>"));
            const std::size_t name = declaration.find("encoding");
            if (name == std::string_view::npos)
                return true;
            std::size_t v = name + 8;
            while (v < declaration.size() && (declaration[v] == ' ' || declaration[v] == '='))
                ++v;
            if (v >= declaration.size() || (declaration[v] != '"' && declaration[v] != '\''))
                return true;
            const std::size_t close = declaration.find(declaration[v], v + 1);
            std::string encoding(declaration.substr(v + 1, close == std::string_view::npos ? 0 : close - v - 1));
            for (char& c : encoding)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return encoding.empty() || encoding == "UTF-8" || encoding == "UTF8";
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            const std::size_t close = text.find('>', at);
            if (close == std::string_view::npos)
                return false;
            at = close + 1;
        } else {
            return false;
        }
    }
}

// An attribute's text with its entities read: the five named ones, and a character by its number
// as UTF-8 (one that is none as U+FFFD) or as one byte (DeclaredUtf8); a text read on to a
// character 0 ends there. An '&' that
// begins none stays as it is. False for a reference by number that is not one.
bool ReadEntities(std::string_view raw, bool utf8, std::string& out)
{
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    out.clear();
    for (std::size_t at = 0; at < raw.size();) {
        const std::size_t amp = raw.find('&', at);
        out.append(raw.substr(at, amp - at));
        if (amp == std::string_view::npos)
            break;
        const std::string_view rest = raw.substr(amp);
        if (rest.starts_with("&#")) {
            const bool hex = rest.starts_with("&#x");
            const std::size_t digitsFrom = hex ? 3 : 2;
            const std::size_t semicolon = rest.find(';');
            if (semicolon == std::string_view::npos)
                return false;
            std::uint64_t code = 0;
            for (char c : rest.substr(digitsFrom, semicolon - digitsFrom)) {
                int digit = -1;
                if (c >= '0' && c <= '9')
                    digit = c - '0';
                else if (hex && c >= 'a' && c <= 'f')
                    digit = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F')
                    digit = c - 'A' + 10;
                if (digit < 0)
                    return false;
                code = std::min<std::uint64_t>(code * (hex ? 16 : 10) + static_cast<unsigned>(digit), 0xFFFFFFFF);
            }
            if (utf8)
                out += WideToUtf8(std::wstring(1, static_cast<wchar_t>(code)));
            else
                out += static_cast<char>(code);
            at = amp + semicolon + 1;
            continue;
        }
        const auto named = std::find_if(std::begin(kNamed), std::end(kNamed),
                                        [&](const auto& entity) { return rest.starts_with(entity.first); });
        if (named != std::end(kNamed)) {
            out += named->second;
            at = amp + named->first.size();
        } else {
            out += '&';
            at = amp + 1;
        }
    }
    return true;
}

// Where a problem is told: the text the element was parsed from (its offsets are the element's),
// the document that text lies in (a site's file is parsed one child of the root at a time), and
// how its character references are read.
struct Report {
    std::string* error = nullptr;
    const char* document = nullptr;  // where the rows are counted from; null: from source
    const char* source = nullptr;
    bool utf8 = true;

    // The line in the document, counted from 1, of the element whose name is at the offset. The
    // rows above are counted only when a problem is told: a large site's file has a hundred
    // thousand, and none to tell of.
    int RowAt(std::ptrdiff_t name) const
    {
        const int rowsAbove = document != nullptr && source != nullptr ? RowsIn(document, source) : 0;
        if (source == nullptr || name <= 0)
            return rowsAbove + 1;
        return rowsAbove + 1 + RowsIn(source, source + name - 1);
    }
};

// A number as strtol reads a whole text in base 10 (the space the C library skips ahead of it, a
// sign, digits to the end), within 32 bits; read from the text where it lies, with nothing to end it.
bool ReadInt32(std::string_view text, int& out)
{
    std::size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    if (at == text.size())
        return false;
    std::int64_t value = 0;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (c < '0' || c > '9')
            return false;
        value = std::min<std::int64_t>(value * 10 + (c - '0'), std::int64_t{1} << 32);
    }
    value = negative ? -value : value;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}

// Reads the attributes of one element, remembering the first problem met.
class Reader {
public:
    Reader(StoreElement element, const Report& report) : element(element), report(report) {}

    bool Ok() const { return ok; }

    int Int(const AttributeName& name, int fallback, bool required = false)
    {
        const std::optional<std::string_view> text = Value(name);
        if (!text) {
            if (required)
                Fail(std::string("missing attribute ").append(name.text));
            return fallback;
        }
        int value = 0;
        if (!ReadInt32(*text, value)) {
            Fail(std::string("bad number in ").append(name.text));
            return fallback;
        }
        return value;
    }

    std::string Text(const AttributeName& name, bool required = false)
    {
        const std::optional<std::string_view> text = Value(name);
        if (!text) {
            if (required)
                Fail(std::string("missing attribute ").append(name.text));
            return {};
        }
        if (text->size() > kMaxText) {
            Fail(std::string("text too long in ").append(name.text));
            return {};
        }
        return std::string(*text);
    }

    void Fail(const std::string& what)
    {
        if (ok && report.error != nullptr)
            *report.error =
                std::string(element.Name()) + " (line " + std::to_string(report.RowAt(element.Offset())) + "): " + what;
        ok = false;
    }

private:
    // The attribute's text as the document means it, up to a character 0 its entities may make;
    // none when it is missing or its entities are not ones (a fault told).
    std::optional<std::string_view> Value(const AttributeName& name)
    {
        const StoreAttribute* const attribute = element.Attribute(name, next);
        if (attribute == nullptr)
            return std::nullopt;
        const std::string_view raw = attribute->value;
        if (raw.find('&') == std::string_view::npos)
            return raw;
        if (!ReadEntities(raw, report.utf8, decoded)) {
            Fail(std::string("bad character reference in ").append(name.text));
            return std::nullopt;
        }
        return std::string_view(decoded.c_str());
    }

    StoreElement element;
    Report report;
    std::string decoded;
    std::size_t next = 0;  // the attribute after the last found: readers ask in the files' order
    bool ok = true;
};

template <typename Visit>
bool ForEachChild(StoreElement parent, std::string_view name, Visit visit)
{
    std::size_t count = 0;
    for (StoreElement child = parent.Child(name); child; child = child.NextSibling(name)) {
        if (++count > kMaxItems || !visit(child))
            return false;
    }
    return true;
}

// Lists held as long as the site are made the size of what the file lists (up to one past the
// most read): grown by doubling, a large site's device list kept room for 16,384 of 10,000, and
// each device's channel list for sixteen of ten (7 MB in all, of a 100,000-channel site).
std::size_t CountChildren(StoreElement parent, std::string_view name)
{
    std::size_t listed = 0;
    for (StoreElement child = parent.Child(name); child && listed <= kMaxItems; child = child.NextSibling(name))
        ++listed;
    return listed;
}

// The numbers met in one list, all below 256: a site reads one such list per device.
class NumbersSeen {
public:
    // False when the number was met before; the number is below 256.
    bool Insert(int number)
    {
        const bool met = seen.test(static_cast<std::size_t>(number));
        seen.set(static_cast<std::size_t>(number));
        return !met;
    }

private:
    std::bitset<256> seen;
};
static_assert(kMaxDeviceChannels <= 256);

bool ReadChannels(StoreElement parent, std::string_view name, std::vector<ChannelInfo>& out, int maxNumber,
                  const Report& report)
{
    out.reserve(out.size() + CountChildren(parent, name));
    NumbersSeen seen;
    return ForEachChild(parent, name, [&](StoreElement e) {
        Reader r(e, report);
        ChannelInfo channel;
        channel.number = r.Int("number", 0, true);
        channel.channelId = r.Int("id", 0, true);
        channel.name = r.Text("name");
        channel.channelType = r.Text("type");
        if (r.Ok() && (channel.number < 0 || channel.number >= maxNumber || !seen.Insert(channel.number)))
            r.Fail("channel number out of range or repeated");
        out.push_back(channel);
        return r.Ok();
    });
}

bool ReadWalls(StoreElement server, std::vector<WallInfo>& out, const Report& report)
{
    return ForEachChild(server, "Wall", [&](StoreElement w) {
        Reader r(w, report);
        WallInfo wall{r.Int("id", 0, true), r.Text("name"), r.Text("picture"), {}};
        const bool screensOk = ForEachChild(w, "Screen", [&](StoreElement e) {
            Reader screen(e, report);
            wall.screens.push_back({screen.Int("output", 0, true), screen.Int("x", 0), screen.Int("y", 0),
                                    screen.Int("width", 0), screen.Int("height", 0)});
            return screen.Ok();
        });
        out.push_back(std::move(wall));
        return r.Ok() && screensOk;
    });
}

bool ReadNamed(StoreElement parent, std::string_view name, std::vector<NamedNumber>& out, int maxNumber,
               const Report& report)
{
    out.reserve(out.size() + CountChildren(parent, name));
    NumbersSeen seen;
    return ForEachChild(parent, name, [&](StoreElement e) {
        Reader r(e, report);
        NamedNumber item{r.Int("number", 0, true), r.Text("name")};
        if (r.Ok() && (item.number < 0 || item.number >= maxNumber || !seen.Insert(item.number)))
            r.Fail("number out of range or repeated");
        out.push_back(item);
        return r.Ok();
    });
}

// One device's fields and lists; whether its number is another's is the site's to tell.
// numberRead: the number was read and is positive.
bool ReadDeviceAlone(StoreElement e, DeviceInfo& d, bool& numberRead, const Report& report)
{
    Reader r(e, report);
    numberRead = false;
    d.number = r.Int("number", 0, true);
    d.departmentId = r.Int("department", 0, true);
    d.name = r.Text("name", true);
    d.deviceType = r.Text("type", true);
    d.protocol = r.Text("protocol");
    d.model = r.Text("model");
    d.description = r.Text("description");
    d.address = r.Text("address");
    d.port = r.Int("port", 0);
    d.userName = r.Text("user");
    d.password = r.Text("password");
    d.outputCount = r.Int("outputs", 0);
    d.decoderWindows = r.Int("windows", 0);
    if (!r.Ok())
        return false;
    if (d.number <= 0) {
        r.Fail(kNumberTaken);
        return false;
    }
    numberRead = true;
    return ReadChannels(e, "Channel", d.channels, kMaxDeviceChannels, report) &&
           ReadNamed(e, "AlarmIn", d.alarmInputs, kMaxDeviceChannels, report) &&
           ReadNamed(e, "AlarmOut", d.alarmOutputs, kMaxDeviceChannels, report);
}

bool ReadDevice(StoreElement e, SiteData& site, const Report& report)
{
    DeviceInfo d;
    bool numberRead = false;
    const bool read = ReadDeviceAlone(e, d, numberRead, report);
    if (numberRead && site.FindDevice(d.number) != nullptr) {
        Reader(e, report).Fail(kNumberTaken);
        return false;
    }
    if (!read)
        return false;
    site.AddDevice(std::move(d));
    return true;
}

void SetText(TiXmlElement* e, const char* name, const std::string& value)
{
    if (!value.empty())
        e->SetAttribute(name, value.c_str());
}

TiXmlElement* AddChild(TiXmlNode* parent, const char* name)
{
    return parent->InsertEndChild(TiXmlElement(name))->ToElement();
}

void PrintChannels(TiXmlElement* parent, const char* name, const std::vector<ChannelInfo>& channels)
{
    for (const ChannelInfo& c : channels) {
        TiXmlElement* e = AddChild(parent, name);
        e->SetAttribute("number", c.number);
        e->SetAttribute("id", c.channelId);
        SetText(e, "name", c.name);
        SetText(e, "type", c.channelType);
    }
}

void PrintWalls(TiXmlElement* server, const std::vector<WallInfo>& walls)
{
    for (const WallInfo& wall : walls) {
        TiXmlElement* w = AddChild(server, "Wall");
        w->SetAttribute("id", wall.id);
        SetText(w, "name", wall.name);
        SetText(w, "picture", wall.picture);
        for (const WallScreenInfo& screen : wall.screens) {
            TiXmlElement* e = AddChild(w, "Screen");
            e->SetAttribute("output", screen.output);
            e->SetAttribute("x", screen.x);
            e->SetAttribute("y", screen.y);
            e->SetAttribute("width", screen.width);
            e->SetAttribute("height", screen.height);
        }
    }
}

void PrintNamed(TiXmlElement* parent, const char* name, const std::vector<NamedNumber>& items)
{
    for (const NamedNumber& item : items) {
        TiXmlElement* e = AddChild(parent, name);
        e->SetAttribute("number", item.number);
        SetText(e, "name", item.name);
    }
}

std::string Print(TiXmlDocument& doc)
{
    TiXmlPrinter printer;
    printer.SetIndent("  ");
    doc.Accept(&printer);
    return printer.Str();
}

// A file's whole text. A site's file is megabytes: its buffer gets pages put in at once, where
// pages faulted in one by one as the read first wrote them cost more than the read; and it is not
// cleared before the read writes every byte of it.
class FileText {
public:
    operator std::string_view() const { return {text.get(), size}; }
    void Assign(std::string_view from)
    {
        Allocate(from.size());
        std::memcpy(text.get(), from.data(), from.size());
    }
    // Room for the text, its bytes as they were; the old text is let go.
    char* Allocate(std::size_t bytes)
    {
        text.reset();
        size = 0;
        text = {PageAllocator<char>().allocate(bytes + 1), Free{bytes + 1}};
        text[bytes] = '\0';
        size = bytes;
        return text.get();
    }
    void Release()
    {
        text.reset();
        size = 0;
    }

private:
    struct Free {
        std::size_t bytes;
        void operator()(char* block) const { PageAllocator<char>().deallocate(block, bytes); }
    };
    std::unique_ptr<char[], Free> text{nullptr, Free{0}};
    std::size_t size = 0;
};

bool ReadWholeFile(const std::string& path, FileText& out)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // Read in one piece of the file's size: a site of ten thousand devices is megabytes, and a
    // growing buffer copied out afterwards held three times that.
    const std::streamoff size = in.tellg();
    if (size >= 0 && in.seekg(0)) {
        in.read(out.Allocate(static_cast<std::size_t>(size)), size);
        return in.gcount() == size;
    }
    in.clear();
    in.seekg(0);
    std::string read;
    char piece[65536];
    while (in.read(piece, sizeof piece) || in.gcount() > 0)
        read.append(piece, static_cast<std::size_t>(in.gcount()));
    out.Assign(read);
    return true;
}

void MakeOwnerOnly(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && (info.st_mode & 077) != 0)
        ::chmod(path.c_str(), info.st_mode & 0700);
}

bool ValidUserName(const std::string& name)
{
    if (name.empty() || name.size() > 31)
        return false;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f)
            return false;
    return true;
}

// The site texts parsed by stores that still hold the parse, by their size and hash, and by the
// file they were read from. A store that reads a text another has parsed shares that parse: a site
// of ten thousand devices takes a third of a second to parse, and the program's session and the
// simulated server both read it, the server at the login. A file unchanged since the parse is not
// even read again: its 8 MB cost a tenth of a second of fresh memory at the login.
class ParsedSites {
public:
    std::shared_ptr<const SiteData> FindFile(const FileSignature& file)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const Entry& entry : entries)
            if (entry.file == file)
                return entry.site.lock();
        return nullptr;
    }

    // A text's key: its size and hash, taken once for both calls below (megabytes to hash).
    using Key = std::pair<std::size_t, std::size_t>;
    static Key KeyOf(std::string_view text) { return {text.size(), std::hash<std::string_view>{}(text)}; }

    std::shared_ptr<const SiteData> Find(const Key& key)
    {
        std::lock_guard<std::mutex> guard(lock);
        for (const Entry& entry : entries)
            if (entry.key == key)
                return entry.site.lock();
        return nullptr;
    }

    // file: the file the text was read from, when a later write cannot keep its signature.
    void Keep(const Key& key, const std::optional<FileSignature>& file, const std::shared_ptr<const SiteData>& site)
    {
        std::lock_guard<std::mutex> guard(lock);
        std::erase_if(entries,
                      [&](const Entry& e) { return e.site.expired() || e.key == key || (file && e.file == file); });
        entries.push_back({key, file, site});
    }

private:
    struct Entry {
        Key key;
        std::optional<FileSignature> file;
        std::weak_ptr<const SiteData> site;
    };
    std::mutex lock;
    std::vector<Entry> entries;  // guarded by lock
};

std::optional<FileSignature> SignatureOf(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileSignature::Of(status);
}

ParsedSites& SharedParses()
{
    static ParsedSites parses;
    return parses;
}

}  // namespace

const DeviceInfo* SiteData::FindDevice(int number) const
{
    const auto at = deviceAt.find(number);
    if (at != deviceAt.end() && at->second < devices.size() && devices[at->second].number == number)
        return &devices[at->second];
    // Devices placed in the list directly are not indexed: they are searched.
    if (deviceAt.size() == devices.size())
        return nullptr;
    for (const DeviceInfo& d : devices)
        if (d.number == number)
            return &d;
    return nullptr;
}

void SiteData::AddDevice(DeviceInfo device)
{
    deviceAt[device.number] = devices.size();
    devices.push_back(std::move(device));
}

DeviceInfo* SiteData::FindDevice(int number)
{
    return const_cast<DeviceInfo*>(static_cast<const SiteData*>(this)->FindDevice(number));
}

const DepartmentInfo* SiteData::FindDepartment(int id) const
{
    for (const DepartmentInfo& d : departments)
        if (d.id == id)
            return &d;
    return nullptr;
}

int DeviceKindNumber(const std::string& protocol)
{
    static const struct {
        const char* code;
        int number;
    } kinds[] = {{"dahua", 1}, {"hik", 2},  {"blue", 3}, {"kvdh", 4}, {"kvhk", 5},  {"dali", 6},
                 {"vl", 8},    {"xm", 9},   {"bk", 10},  {"qy", 11},  {"tvt", 12}};
    for (const auto& kind : kinds)
        if (protocol == kind.code)
            return kind.number;
    return 0;
}

namespace {

// Reads a text whole into the tree: false, with the reason, for a text the parser would not read,
// or nested deeper than any of the store's files (refused before it is read, as every reader of the
// program's XML refuses it). The text ends at its first zero byte, as for the files' writer's
// library. The tree points into the document.
bool ParseStoreXml(pugi::xml_document& doc, std::string_view xml, StoreTree& tree, std::string* error)
{
    xml = xml.substr(0, strnlen(xml.data(), xml.size()));
    if (!XmlNestingWithin(xml)) {
        if (error != nullptr)
            *error = "nested deeper than " + std::to_string(XML_MAX_NESTING) + " levels";
        return false;
    }
    const char* refusal = ParseRefusal(doc.load_buffer(xml.data(), xml.size(), kParseFlags, pugi::encoding_utf8), doc);
    if (refusal != nullptr && error != nullptr)
        *error = refusal;
    if (refusal == nullptr)
        tree.TakeOver(doc);
    return refusal == nullptr;
}

// Reads children of a document cut at its root, one at a time: one of the plain shape from its
// text, any other by the parser, its text copied into the buffer the parse is made in. A reader
// made for a cut whose devices' ends were said ahead (PlainDeviceEnd) reads a device only in the
// plain shape: that it does is what makes the cut stand.
class PieceReader {
public:
    explicit PieceReader(bool devicesSaid) : devicesSaid(devicesSaid) {}

    // The parser's reason when the child does not parse; null when its element is read.
    const char* Read(const XmlRootChild& child)
    {
        if (tree.ReadPlain(child.text))
            return nullptr;
        if (devicesSaid && child.name == "Device")
            return "a device not in the plain shape";
        buffer.assign(child.text);
        const char* refusal =
            ParseRefusal(doc.load_buffer_inplace(buffer.data(), buffer.size(), kParseFlags, pugi::encoding_utf8), doc);
        if (refusal == nullptr)
            tree.TakeOver(doc);
        return refusal;
    }
    StoreElement Element() const { return tree.Root(); }

private:
    const bool devicesSaid;
    StoreTree tree;
    std::string buffer;
    pugi::xml_document doc;
};

// The devices of a large site's file parsed while the rest of the file is still being cut at its
// root: parsing is most of reading such a site, and its devices parse apart. The cut hands over each
// device as it ends; a few threads parse them a batch at a time, each device into its place, and
// the site checks them in order once the cut is done. A site of few devices starts no thread: its
// devices are read one after the other, as the rest of the site.
class EarlyDevices {
public:
    static constexpr std::size_t kApartFrom = 256;  // devices; fewer are read in order

    // Kept small: every device has one, and what a fault tells is kept apart, for the few there are.
    struct Outcome {
        bool read = false;
        bool numberRead = false;
        std::ptrdiff_t name = 0;  // the device's name in its text
        Report where;             // of the device's text
    };

    // told hears of the devices' room once it is made, on the thread that makes it. devicesSaid:
    // the cut's devices are read only in the plain shape (PieceReader).
    EarlyDevices(std::string_view text, std::string* error, const DevicesListed& told, bool devicesSaid)
        : text(text), error(error), told(told), devicesSaid(devicesSaid)
    {}
    EarlyDevices(const EarlyDevices&) = delete;
    EarlyDevices& operator=(const EarlyDevices&) = delete;
    ~EarlyDevices() { Stop(); }

    // The cut's: each child of the root as it ends, in the document's order.
    void Closed(std::string_view before, const XmlRootChild& child)
    {
        if (child.name != "Device" || tooMany)
            return;
        if (++listed > kMaxItems) {
            tooMany = true;  // refused as they are read in order
            Stop();
            return;
        }
        if (listed == 1) {
            document = before.data();
            utf8 = DeclaredUtf8(before);
        }
        open.texts.push_back(child);
        if (open.texts.size() == kBatch)
            Hand();
        if (listed == kApartFrom)
            Start();
    }

    // Once the cut is done: every device it handed over parsed into its place (this thread parses
    // with the others); false for a site read in order.
    bool Finish()
    {
        if (!apart || tooMany)
            return false;
        Hand();
        if (helpers.empty())
            MakeRoom(false);
        {
            std::lock_guard<std::mutex> guard(lock);
            cutDone = true;
        }
        handed.notify_all();
        Work();
        helpers.clear();
        return true;
    }

    // Drops what is not parsed yet and waits for the threads.
    void Stop()
    {
        {
            std::lock_guard<std::mutex> guard(lock);
            stopping = true;
        }
        handed.notify_all();
        helpers.clear();
    }

    // Whether the devices' room is told (by whichever thread makes it) instead of the count of the
    // cut: known on the cut's thread once it is done.
    bool TellsRoom() const { return roomTold; }

    // After Finish: the devices in the file's order (their room may end past the last) and what
    // reading each gave.
    std::vector<DeviceInfo>& Devices() { return devices; }
    const Outcome& OutcomeOf(std::size_t index) const { return outcomes[index]; }
    std::string TakeFault(std::size_t index)
    {
        for (auto& [at, fault] : faults)
            if (at == index)
                return std::move(fault);
        return {};
    }

private:
    static constexpr std::size_t kBatch = 64;

    struct Batch {
        std::size_t first = 0;  // the place of its first device
        std::vector<XmlRootChild> texts;
    };

    void Hand()
    {
        if (open.texts.empty())
            return;
        const std::size_t next = open.first + open.texts.size();
        {
            std::lock_guard<std::mutex> guard(lock);
            batches.push_back(std::move(open));
        }
        handed.notify_one();
        open = Batch{next, {}};
    }

    // With the cut's thread, as many parse as the most of the earlier reading did; the first thread
    // makes the devices' room while the cut goes on.
    void Start()
    {
        apart = true;
        constexpr unsigned kMostHelpers = 3;
        const unsigned wanted = std::min(kMostHelpers, std::max(2u, std::thread::hardware_concurrency()) - 1);
        try {
            while (helpers.size() < wanted)
                helpers.emplace_back([this, first = helpers.empty()] {
                    if (first)
                        MakeRoom(true);
                    Work();
                });
        } catch (const std::system_error&) {
            // No thread to be had: those started and the cut's thread, once done, parse it all.
        }
        roomTold = !helpers.empty();
    }

    // Room for every device the cut can hand over: each one's text begins with "<Device", found
    // far faster than the cut reads by its capital 'D', which little else of a site's text has.
    // It is told at once: what is made for each device meanwhile (the login's records) need not
    // wait for the cut's end.
    void MakeRoom(bool tell)
    {
        std::size_t room = 0;
        const char* at = text.data();
        const char* const end = at + text.size();
        while (room <= kMaxItems) {
            const void* found = std::memchr(at, 'D', static_cast<std::size_t>(end - at));
            if (found == nullptr)
                break;
            at = static_cast<const char*>(found);
            if (at > text.data() && at[-1] == '<' && end - at >= 6 && std::memcmp(at, "Device", 6) == 0)
                ++room;
            ++at;
        }
        if (tell && told)
            told(room);
        room = std::min(room, kMaxItems);
        devices.resize(room);
        outcomes.resize(room);
        {
            std::lock_guard<std::mutex> guard(lock);
            roomMade = true;
        }
        handed.notify_all();
    }

    void Work()
    {
        PieceReader piece(devicesSaid);
        for (;;) {
            const Batch* batch = nullptr;
            {
                std::unique_lock<std::mutex> guard(lock);
                handed.wait(guard, [&] { return stopping || (roomMade && (taken < batches.size() || cutDone)); });
                if (stopping || taken == batches.size())
                    return;
                batch = &batches[taken++];  // a deque's elements stay where they are as it grows
            }
            Parse(*batch, piece);
        }
    }

    void Parse(const Batch& batch, PieceReader& piece)
    {
        for (std::size_t k = 0; k < batch.texts.size(); ++k) {
            const std::size_t index = batch.first + k;
            const char* parseError = piece.Read(batch.texts[k]);
            const StoreElement e = parseError ? StoreElement() : piece.Element();
            const Report report{error, document, batch.texts[k].text.data(), utf8};
            Outcome& outcome = outcomes[index];
            std::string fault;
            if (!e) {
                fault = parseError;
            } else {
                outcome.where = report;
                outcome.name = e.Offset();
                Report own = report;
                own.error = &fault;
                outcome.read = ReadDeviceAlone(e, devices[index], outcome.numberRead, own);
            }
            if (!outcome.read) {
                std::lock_guard<std::mutex> guard(lock);
                faults.emplace_back(index, std::move(fault));
            }
        }
    }

    const std::string_view text;
    std::string* const error;        // never written here: each fault is kept with its device
    const DevicesListed& told;
    const bool devicesSaid;
    const char* document = nullptr;  // where rows are counted from: the file's start
    bool utf8 = true;
    std::size_t listed = 0;
    bool tooMany = false;
    bool apart = false;     // devices enough to parse apart
    bool roomTold = false;  // by the first helper
    Batch open;          // the cut's, filling
    // Made by one thread before the others parse, each device written by the thread that parses
    // it, read once the threads are done.
    std::vector<DeviceInfo> devices;
    std::vector<Outcome> outcomes;
    std::vector<std::jthread> helpers;

    std::mutex lock;
    std::condition_variable handed;
    std::deque<Batch> batches;                                // guarded by lock while helpers run
    std::size_t taken = 0;                                    // guarded by lock: batches begun
    bool roomMade = false;                                    // guarded by lock
    bool cutDone = false;                                     // guarded by lock
    bool stopping = false;                                    // guarded by lock
    std::vector<std::pair<std::size_t, std::string>> faults;  // guarded by lock
};

// The root's children by name, each visited as an element with where its problems are told.
using ChildVisit = std::function<bool(StoreElement, const Report&)>;
class RootChildren {
public:
    virtual ~RootChildren() = default;
    // Each child of the name in order (the first alone when firstOnly); false when a visit is,
    // when they are more than the store takes, or when one does not parse.
    virtual bool Each(const char* name, const ChildVisit& visit, bool firstOnly = false) = 0;
    // Up to one past the most the store takes.
    virtual std::size_t Count(const char* name) const = 0;
};

// The children of a parsed document's root.
class TreeChildren final : public RootChildren {
public:
    TreeChildren(StoreElement root, const Report& report) : root(root), report(report) {}

    bool Each(const char* name, const ChildVisit& visit, bool firstOnly) override
    {
        if (firstOnly) {
            const StoreElement first = root.Child(name);
            return !first || visit(first, report);
        }
        return ForEachChild(root, name, [&](StoreElement e) { return visit(e, report); });
    }
    std::size_t Count(const char* name) const override { return CountChildren(root, name); }

private:
    StoreElement root;
    Report report;
};

// The children of a document cut at its root, each parsed alone when it is visited: one device's
// tree is a few kilobytes and stays in the cache, the whole site's is megabytes of fresh memory.
// A child's problems are told at its rows in the document.
class PieceChildren final : public RootChildren {
public:
    PieceChildren(const XmlRootSplit& split, std::string* error, bool devicesSaid)
        : split(split), error(error), utf8(DeclaredUtf8(split.before)), piece(devicesSaid)
    {}

    bool Each(const char* name, const ChildVisit& visit, bool firstOnly) override
    {
        std::size_t count = 0;
        for (std::size_t i = 0; i < split.children.size(); ++i) {
            const XmlRootChild& child = split.children[i];
            if (child.name != name)
                continue;
            if (++count > kMaxItems)
                return false;
            const char* parseError = piece.Read(child);
            if (parseError != nullptr) {
                if (error != nullptr)
                    *error = parseError;
                return false;
            }
            if (!visit(piece.Element(), ReportOf(child)))
                return false;
            if (firstOnly)
                break;
        }
        return true;
    }

    std::size_t Count(const char* name) const override
    {
        std::size_t listed = 0;
        for (const XmlRootChild& child : split.children)
            if (child.name == name && listed++ > kMaxItems)
                break;
        return listed;
    }

private:
    // A child's problems are told at its rows in the document, which begins with what stands
    // before the root.
    Report ReportOf(const XmlRootChild& child) const { return {error, split.before.data(), child.text.data(), utf8}; }

    const XmlRootSplit& split;
    std::string* error;
    bool utf8;
    PieceReader piece;
};

// The devices, as one thread reading them in order would: a site of thousands has them parsed
// apart as its file is cut (early), and then checked in order, so that what is told of a fault is
// the first fault in the file.
bool ReadDevices(RootChildren& children, SiteData& site, std::string* error, const DevicesListed& told,
                 EarlyDevices* early)
{
    const std::size_t listed = children.Count("Device");
    if (told && (early == nullptr || !early->TellsRoom()))
        told(listed);
    if (early == nullptr || listed < EarlyDevices::kApartFrom || listed > kMaxItems || !early->Finish()) {
        site.devices.reserve(listed);
        return children.Each("Device",
                             [&](StoreElement e, const Report& report) { return ReadDevice(e, site, report); });
    }
    std::vector<DeviceInfo>& devices = early->Devices();
    devices.resize(listed);
    // Room made for more devices than the file has (other elements' texts may look like theirs)
    // is given back.
    if (devices.capacity() > listed + listed / 8)
        devices.shrink_to_fit();
    site.devices = std::move(devices);
    site.deviceAt.reserve(listed);
    for (std::size_t i = 0; i < listed; ++i) {
        const EarlyDevices::Outcome& outcome = early->OutcomeOf(i);
        if (outcome.numberRead && !site.deviceAt.emplace(site.devices[i].number, i).second) {
            if (error != nullptr)
                *error = "Device (line " + std::to_string(outcome.where.RowAt(outcome.name)) + "): " + kNumberTaken;
            return false;
        }
        if (!outcome.read) {
            if (error != nullptr)
                *error = early->TakeFault(i);
            return false;
        }
    }
    return true;
}

int ReadSite(RootChildren& children, SiteData& out, std::string* error, const DevicesListed& listed,
             EarlyDevices* early)
{
    SiteData site;
    bool ok = children.Each(
        "System",
        [&](StoreElement system, const Report& report) {
            Reader r(system, report);
            site.system.mode = r.Int("mode", 0);
            return r.Ok() && ForEachChild(system, "Server", [&](StoreElement e) {
                       Reader s(e, report);
                       int index = s.Int("index", -1, true);
                       if (s.Ok() && (index < 0 || index > 5))
                           s.Fail("server index outside 0..5");
                       if (!s.Ok())
                           return false;
                       site.system.servers[index] = {s.Text("address"), s.Int("first", 0), s.Int("second", 0)};
                       return s.Ok();
                   });
        },
        true);
    ok = ok && children.Each("Department", [&](StoreElement e, const Report& report) {
        Reader r(e, report);
        DepartmentInfo d{r.Int("id", 0, true), r.Int("parent", 0), r.Text("code"), r.Text("name", true)};
        if (r.Ok() && (d.id <= 0 || site.FindDepartment(d.id) != nullptr))
            r.Fail("department id not positive or repeated");
        site.departments.push_back(d);
        return r.Ok();
    });
    ok = ok && ReadDevices(children, site, error, listed, early);
    ok = ok &&
         children.Each("Server", [&](StoreElement e, const Report& report) {
             Reader r(e, report);
             ServerInfo s{r.Text("id", true),
                          r.Int("department", 0, true),
                          r.Text("name", true),
                          r.Text("type"),
                          r.Text("address"),
                          {},
                          {}};
             site.servers.push_back(s);
             return r.Ok() && ReadChannels(e, "Channel", site.servers.back().channels, kMaxDeviceChannels, report) &&
                    ReadWalls(e, site.servers.back().walls, report);
         });
    ok = ok && children.Each("AlarmHost", [&](StoreElement e, const Report& report) {
        Reader r(e, report);
        AlarmHostInfo h{r.Text("id", true), r.Int("department", 0, true), r.Text("name", true), {}, {}};
        site.alarmHosts.push_back(h);
        return r.Ok() && ReadChannels(e, "Zone", site.alarmHosts.back().zones, 256, report) &&
               ReadNamed(e, "Output", site.alarmHosts.back().outputs, 256, report);
    });
    ok = ok &&
         children.Each("IDms", [&](StoreElement e, const Report& report) {
             Reader r(e, report);
             IdmsInfo node{r.Text("id", true), r.Int("department", 0, true), r.Text("name", true), r.Text("type"), {}};
             bool fine = r.Ok() && ForEachChild(e, "Channel", [&](StoreElement c) {
                             Reader rc(c, report);
                             IdmsChannelInfo channel{rc.Int("number", 0, true), rc.Text("id", true), rc.Text("name"),
                                                     rc.Int("linked", 0)};
                             if (rc.Ok() && (channel.number < 0 || channel.number >= 1024))
                                 rc.Fail("channel number outside 0..1023");
                             node.channels.push_back(channel);
                             return rc.Ok();
                         });
             site.idms.push_back(std::move(node));
             return fine;
         });
    if (!ok)
        return STORE_MALFORMED;
    for (const DeviceInfo& d : site.devices) {
        if (site.FindDepartment(d.departmentId) == nullptr) {
            if (error != nullptr)
                *error = "device " + std::to_string(d.number) + " names no known department";
            return STORE_MALFORMED;
        }
    }
    out = std::move(site);
    return STORE_OK;
}

bool RootIs(std::string_view root, const char* name, std::string* error)
{
    if (root == name)
        return true;
    if (error != nullptr)
        *error = std::string("the root element is not ") + name;
    return false;
}

// Where a device's text ends if it is in the plain shape the store writes, said to the cut ahead of
// its scan, or 0: at its start tag's first '>' when that ends "/>", else at the first end tag of its
// name. A site's file is mostly devices, and its cut read each of them as closely as the device's
// own reading then did; now the device's reading alone does, which says whether the end was right.
std::size_t PlainDeviceEnd(std::string_view name, std::string_view from)
{
    constexpr std::string_view kEndTag = "</Device";
    if (name != "Device")
        return 0;
    const char* const begin = from.data();
    const char* const end = begin + from.size();
    const char* p = static_cast<const char*>(std::memchr(begin, '>', from.size()));
    if (p == nullptr)
        return 0;
    if (p[-1] == '/')
        return static_cast<std::size_t>(p + 1 - begin);
    while ((p = static_cast<const char*>(std::memchr(p, '<', static_cast<std::size_t>(end - p)))) != nullptr) {
        if (static_cast<std::size_t>(end - p) > kEndTag.size() && std::memcmp(p, kEndTag.data(), kEndTag.size()) == 0) {
            p += kEndTag.size();
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
            return p < end && *p == '>' ? static_cast<std::size_t>(p + 1 - begin) : 0;
        }
        ++p;
    }
    return 0;
}

// One reading of a site's text. devicesSaid: the cut takes its devices' ends from PlainDeviceEnd
// and the devices are read only in the plain shape; such a reading is what one without would give
// when it succeeds, and proves nothing when it fails.
int ParseSiteText(std::string_view xml, SiteData& out, std::string* error, const DevicesListed& listed,
                  bool devicesSaid)
{
    EarlyDevices early(xml, error, listed, devicesSaid);
    const XmlRootChildClosed closed = [&](std::string_view before, const XmlRootChild& child) {
        early.Closed(before, child);
    };
    const XmlRootChildEnd said = devicesSaid ? XmlRootChildEnd(PlainDeviceEnd) : XmlRootChildEnd();
    if (const std::optional<XmlRootSplit> split = XmlSplitRoot(xml, closed, said)) {
        // The root's start tag alone, closed.
        const std::string head = std::string(split->startTag) + "</" + std::string(split->rootName) + ">";
        pugi::xml_document doc;
        if (const char* refusal =
                ParseRefusal(doc.load_buffer(head.data(), head.size(), kParseFlags, pugi::encoding_utf8), doc)) {
            if (error != nullptr)
                *error = refusal;
            return STORE_MALFORMED;
        }
        if (!RootIs(doc.document_element().name(), "Site", error))
            return STORE_MALFORMED;
        PieceChildren children(*split, error, devicesSaid);
        return ReadSite(children, out, error, listed, &early);
    }
    early.Stop();
    if (devicesSaid)
        return STORE_MALFORMED;
    // What the cut does not take (an empty or missing root, a malformed or deep text) is small or
    // refused: the parser reads it whole and tells why.
    pugi::xml_document doc;
    StoreTree tree;
    if (!ParseStoreXml(doc, xml, tree, error) || !RootIs(tree.Root().Name(), "Site", error))
        return STORE_MALFORMED;
    TreeChildren children(tree.Root(), Report{error, nullptr, xml.data(), DeclaredUtf8(xml)});
    return ReadSite(children, out, error, listed, nullptr);
}

}  // namespace

int ParseSite(std::string_view xml, SiteData& out, std::string* error, const DevicesListed& listed)
{
    out = SiteData{};
    // The count of devices is told once, by the reading that tells first: the room made for it is
    // made once.
    bool told = false;
    DevicesListed tellOnce;
    if (listed)
        tellOnce = [&](std::size_t devices) {
            if (!std::exchange(told, true))
                listed(devices);
        };
    // A site as the store writes it reads with its devices' ends said; any other, or one refused,
    // is read again without, and what that reading gives or tells is the outcome.
    std::string unused;
    if (ParseSiteText(xml, out, &unused, tellOnce, true) == STORE_OK)
        return STORE_OK;
    return ParseSiteText(xml, out, error, tellOnce, false);
}

int ParseSiteReadingEachChild(std::string_view xml, SiteData& out, std::string* error)
{
    out = SiteData{};
    return ParseSiteText(xml, out, error, {}, false);
}

int ParseUsers(std::string_view xml, std::vector<UserInfo>& out, std::string* error)
{
    out.clear();
    pugi::xml_document doc;
    StoreTree tree;
    if (!ParseStoreXml(doc, xml, tree, error) || !RootIs(tree.Root().Name(), "Users", error))
        return STORE_MALFORMED;
    const Report report{error, nullptr, xml.data(), DeclaredUtf8(xml)};
    std::vector<UserInfo> users;
    bool ok = ForEachChild(tree.Root(), "User", [&](StoreElement e) {
        Reader r(e, report);
        UserInfo user;
        user.name = r.Text("name", true);
        user.passwordHash = r.Text("password", true);
        user.level = r.Int("level", 2);
        user.locked = r.Int("locked", 0) != 0;
        user.allRights = r.Int("all", 0) != 0;
        bool fine = r.Ok() && ForEachChild(e, "Grant", [&](StoreElement g) {
                        Reader rg(g, report);
                        Grant grant;
                        grant.kind = rg.Text("kind", true);
                        grant.id = rg.Text("id", true);
                        grant.live = rg.Int("live", 1) != 0;
                        grant.playback = rg.Int("playback", 0) != 0;
                        grant.talk = rg.Int("talk", 0) != 0;
                        grant.alarms = rg.Int("alarms", 1) != 0;
                        grant.outputs = rg.Text("outputs");
                        user.grants.push_back(grant);
                        return rg.Ok();
                    });
        for (const UserInfo& other : users)
            if (other.name == user.name)
                r.Fail("user listed twice");
        users.push_back(std::move(user));
        return fine && r.Ok();
    });
    if (!ok)
        return STORE_MALFORMED;
    out = std::move(users);
    return STORE_OK;
}

std::string PrintSite(const SiteData& site)
{
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = AddChild(&doc, "Site");
    TiXmlElement* system = AddChild(root, "System");
    system->SetAttribute("mode", site.system.mode);
    for (int i = 0; i < 6; ++i) {
        const auto& s = site.system.servers[i];
        if (s.address.empty() && s.first == 0 && s.second == 0)
            continue;
        TiXmlElement* e = AddChild(system, "Server");
        e->SetAttribute("index", i);
        SetText(e, "address", s.address);
        e->SetAttribute("first", s.first);
        e->SetAttribute("second", s.second);
    }
    for (const DepartmentInfo& d : site.departments) {
        TiXmlElement* e = AddChild(root, "Department");
        e->SetAttribute("id", d.id);
        e->SetAttribute("parent", d.parentId);
        SetText(e, "code", d.code);
        e->SetAttribute("name", d.name.c_str());
    }
    for (const DeviceInfo& d : site.devices) {
        TiXmlElement* e = AddChild(root, "Device");
        e->SetAttribute("number", d.number);
        e->SetAttribute("department", d.departmentId);
        e->SetAttribute("name", d.name.c_str());
        e->SetAttribute("type", d.deviceType.c_str());
        SetText(e, "protocol", d.protocol);
        SetText(e, "model", d.model);
        SetText(e, "description", d.description);
        SetText(e, "address", d.address);
        e->SetAttribute("port", d.port);
        SetText(e, "user", d.userName);
        SetText(e, "password", d.password);
        if (d.outputCount != 0)
            e->SetAttribute("outputs", d.outputCount);
        if (d.decoderWindows != 0)
            e->SetAttribute("windows", d.decoderWindows);
        PrintChannels(e, "Channel", d.channels);
        PrintNamed(e, "AlarmIn", d.alarmInputs);
        PrintNamed(e, "AlarmOut", d.alarmOutputs);
    }
    for (const ServerInfo& s : site.servers) {
        TiXmlElement* e = AddChild(root, "Server");
        e->SetAttribute("id", s.id.c_str());
        e->SetAttribute("department", s.departmentId);
        e->SetAttribute("name", s.name.c_str());
        SetText(e, "type", s.serverType);
        SetText(e, "address", s.address);
        PrintChannels(e, "Channel", s.channels);
        PrintWalls(e, s.walls);
    }
    for (const AlarmHostInfo& h : site.alarmHosts) {
        TiXmlElement* e = AddChild(root, "AlarmHost");
        e->SetAttribute("id", h.id.c_str());
        e->SetAttribute("department", h.departmentId);
        e->SetAttribute("name", h.name.c_str());
        PrintChannels(e, "Zone", h.zones);
        PrintNamed(e, "Output", h.outputs);
    }
    for (const IdmsInfo& n : site.idms) {
        TiXmlElement* e = AddChild(root, "IDms");
        e->SetAttribute("id", n.id.c_str());
        e->SetAttribute("department", n.departmentId);
        e->SetAttribute("name", n.name.c_str());
        SetText(e, "type", n.idmsType);
        for (const IdmsChannelInfo& c : n.channels) {
            TiXmlElement* ce = AddChild(e, "Channel");
            ce->SetAttribute("number", c.number);
            ce->SetAttribute("id", c.idText.c_str());
            SetText(ce, "name", c.name);
            ce->SetAttribute("linked", c.linkedChannelId);
        }
    }
    return Print(doc);
}

std::string PrintUsers(const std::vector<UserInfo>& users)
{
    TiXmlDocument doc;
    doc.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement* root = AddChild(&doc, "Users");
    for (const UserInfo& u : users) {
        TiXmlElement* e = AddChild(root, "User");
        e->SetAttribute("name", u.name.c_str());
        e->SetAttribute("password", u.passwordHash.c_str());
        e->SetAttribute("level", u.level);
        if (u.locked)
            e->SetAttribute("locked", 1);
        if (u.allRights)
            e->SetAttribute("all", 1);
        for (const Grant& g : u.grants) {
            TiXmlElement* ge = AddChild(e, "Grant");
            ge->SetAttribute("kind", g.kind.c_str());
            ge->SetAttribute("id", g.id.c_str());
            ge->SetAttribute("live", g.live ? 1 : 0);
            ge->SetAttribute("playback", g.playback ? 1 : 0);
            ge->SetAttribute("talk", g.talk ? 1 : 0);
            ge->SetAttribute("alarms", g.alarms ? 1 : 0);
            if (!g.outputs.empty())
                ge->SetAttribute("outputs", g.outputs.c_str());
        }
    }
    return Print(doc);
}

int AdminStore::Load(const std::string& path, const DevicesListed& listed)
{
    folder = path;
    site = std::make_shared<const SiteData>();
    ownSite.reset();
    users.clear();
    unreadableFile.clear();
    damaged = false;
    std::string sitePath = folder + "/" + kSiteFileName;
    std::string usersPath = folder + "/" + kUsersFileName;
    FileText siteText, usersText;
    std::optional<FileSignature> siteFile = SignatureOf(sitePath);
    std::shared_ptr<const SiteData> loadedSite = siteFile ? SharedParses().FindFile(*siteFile) : nullptr;
    if (loadedSite == nullptr) {
        if (!ReadWholeFile(sitePath, siteText)) {
            unreadableFile = sitePath;
            return STORE_NO_FILE;
        }
        // Stat before and after the read: a file written meanwhile is known only by its text.
        const std::optional<FileSignature> after = SignatureOf(sitePath);
        if (!after || after != siteFile || !after->Settled(FileSystemNowNs()))
            siteFile.reset();
    }
    if (!ReadWholeFile(usersPath, usersText)) {
        unreadableFile = usersPath;
        return STORE_NO_FILE;
    }
    MakeOwnerOnly(sitePath);
    MakeOwnerOnly(usersPath);
    std::string error;
    if (loadedSite == nullptr) {
        const ParsedSites::Key key = ParsedSites::KeyOf(siteText);
        loadedSite = SharedParses().Find(key);
        if (loadedSite == nullptr) {
            auto parsed = std::make_shared<SiteData>();
            if (ParseSite(std::string_view(siteText), *parsed, &error, listed) != STORE_OK) {
                unreadableFile = sitePath;
            } else {
                loadedSite = std::move(parsed);
                SharedParses().Keep(key, siteFile, loadedSite);
            }
        } else if (siteFile) {
            SharedParses().Keep(key, siteFile, loadedSite);
        }
    }
    std::vector<UserInfo> loadedUsers;
    if (unreadableFile.empty() && ParseUsers(std::string_view(usersText), loadedUsers, &error) != STORE_OK)
        unreadableFile = usersPath;
    if (!unreadableFile.empty()) {
        damaged = true;
        std::fprintf(stderr, "administration store %s: %s\n", unreadableFile.c_str(), error.c_str());
        return STORE_MALFORMED;
    }
    site = std::move(loadedSite);
    users = std::move(loadedUsers);
    return STORE_OK;
}

SiteData& AdminStore::EditSite()
{
    if (ownSite == nullptr) {
        ownSite = std::make_shared<SiteData>(*site);
        site = ownSite;
    }
    return *ownSite;
}

int LoadSiteServers(const std::string& folder, SiteData& out)
{
    out = SiteData{};
    const std::string path = folder + "/" + kSiteFileName;
    // A file a store has read and that has not changed since is not read again: its servers are
    // the parse's.
    if (const std::optional<FileSignature> file = SignatureOf(path))
        if (const std::shared_ptr<const SiteData> parsed = SharedParses().FindFile(*file)) {
            out.system = parsed->system;
            out.servers = parsed->servers;
            return STORE_OK;
        }
    FileText text;
    if (!ReadWholeFile(path, text))
        return STORE_NO_FILE;
    std::optional<std::string> servers = XmlKeepingRootChildren(text, {"System", "Server"});
    if (!servers)
        return STORE_MALFORMED;
    text.Release();
    return ParseSite(*servers, out);
}

int AdminStore::Save() const
{
    if (folder.empty())
        return STORE_NO_FILE;
    // What could not be read is empty here: writing it would replace the files with nothing.
    if (damaged)
        return STORE_MALFORMED;
    bool ok = WriteWholeFile(folder + "/" + kSiteFileName, PrintSite(*site), WholeFileMode::OwnerOnly) &&
              WriteWholeFile(folder + "/" + kUsersFileName, PrintUsers(users), WholeFileMode::OwnerOnly);
    if (!ok)
        std::fprintf(stderr, "administration store %s: cannot write: %s\n", folder.c_str(), std::strerror(errno));
    return ok ? STORE_OK : STORE_WRITE_FAILED;
}

const UserInfo* AdminStore::FindUser(const std::string& name) const
{
    for (const UserInfo& u : users)
        if (u.name == name)
            return &u;
    return nullptr;
}

UserInfo* AdminStore::FindUser(const std::string& name)
{
    return const_cast<UserInfo*>(static_cast<const AdminStore*>(this)->FindUser(name));
}

int AdminStore::CheckUser(const std::string& name, const std::string& password) const
{
    if (!ValidUserName(name))
        return USER_BAD_ID;
    const UserInfo* user = FindUser(name);
    if (user == nullptr)
        return USER_NOT_FOUND;
    if (user->locked)
        return USER_LOCKED;
    switch (VerifyPassword(password, user->passwordHash)) {
    case PasswordCheck::Match:
        return USER_OK;
    case PasswordCheck::Mismatch:
        return USER_BAD_PASSWORD;
    case PasswordCheck::Malformed:
        break;
    }
    // A stored entry that cannot be checked lets nobody in.
    return USER_BAD_ID;
}

GrantList::GrantList(std::vector<Grant> list)
{
    grants.reserve(list.size());
    for (Grant& g : list)
        push_back(std::move(g));
}

void GrantList::push_back(Grant grant)
{
    auto kind = std::find_if(firstOf.begin(), firstOf.end(), [&](const auto& k) { return k.first == grant.kind; });
    if (kind == firstOf.end())
        kind = firstOf.insert(firstOf.end(), {grant.kind, {}});
    kind->second.emplace(grant.id, grants.size());  // a later grant of the same object is not the one that holds
    grants.push_back(std::move(grant));
}

const Grant* GrantList::Find(const std::string& kind, const std::string& id) const
{
    for (const auto& [name, positions] : firstOf)
        if (name == kind) {
            const auto at = positions.find(id);
            return at == positions.end() ? nullptr : &grants[at->second];
        }
    return nullptr;
}

std::optional<Grant> AdminStore::GrantOf(const UserInfo& user, const std::string& kind, const std::string& id) const
{
    // A grant listed for the object holds even for a user with all rights: it narrows them there.
    if (const Grant* listed = user.grants.Find(kind, id))
        return *listed;
    if (user.allRights) {
        Grant all;
        all.kind = kind;
        all.id = id;
        all.live = all.playback = all.talk = all.alarms = true;
        return all;
    }
    return std::nullopt;
}

std::vector<const DeviceInfo*> AdminStore::DevicesOf(const UserInfo& user) const
{
    // Room for every device at once: at each login of a site of thousands the list grew by
    // doubling, copied into fresh memory each time, on the thread the login waits on.
    std::vector<const DeviceInfo*> out;
    out.reserve(site->devices.size());
    for (const DeviceInfo& d : site->devices)
        if (GrantOf(user, "device", std::to_string(d.number)))
            out.push_back(&d);
    return out;
}

int AdminStore::SetPassword(const std::string& name, const std::string& newPassword)
{
    UserInfo* user = FindUser(name);
    if (user == nullptr)
        return USER_NOT_FOUND;
    std::string previous = user->passwordHash;
    user->passwordHash = HashPassword(newPassword);
    int result = Save();
    if (result != STORE_OK)
        user->passwordHash = previous;
    return result;
}

void FillDeviceRecord(const DeviceInfo& d, AdminDeviceRecord& r)
{
    std::memset(&r, 0, sizeof r);
    FillZeroedDeviceRecord(d, r);
}

void FillZeroedDeviceRecord(const DeviceInfo& d, AdminDeviceRecord& r)
{
    r.deviceNumber = d.number;
    CopyFixedText(r.address, sizeof r.address, d.address.c_str());
    r.port = d.port;
    r.deviceKind = DeviceKindNumber(d.protocol);
    CopyFixedText(r.userName, sizeof r.userName, d.userName.c_str());
    CopyFixedText(r.password, sizeof r.password, d.password.c_str());
    r.channelCount = static_cast<int>(d.channels.size());
    r.sessionValue1 = d.sessionValue1;
    CopyFixedText(r.name, sizeof r.name, d.name.c_str());
    CopyFixedText(r.deviceType, sizeof r.deviceType, d.deviceType.c_str());
    CopyFixedText(r.protocol, sizeof r.protocol, d.protocol.c_str());
    CopyFixedText(r.model, sizeof r.model, d.model.c_str());
    CopyFixedText(r.description, sizeof r.description, d.description.c_str());
    r.departmentId = d.departmentId;
    r.alarmInputs = static_cast<int>(d.alarmInputs.size());
    r.alarmOutputs = static_cast<int>(d.alarmOutputs.size());
    r.sessionValue2 = d.sessionValue2;

    AdminDeviceLogin& login = r.login;
    login.deviceNumber = d.number;
    CopyFixedText(login.address, sizeof login.address, d.address.c_str());
    login.port = d.port;
    CopyFixedText(login.userName, sizeof login.userName, d.userName.c_str());
    CopyFixedText(login.password, sizeof login.password, d.password.c_str());
    login.deviceKind = r.deviceKind;
    login.channelCount = r.channelCount;
    CopyFixedText(login.deviceType, sizeof login.deviceType, d.deviceType.c_str());
    CopyFixedText(login.protocol, sizeof login.protocol, d.protocol.c_str());
    CopyFixedText(login.name, sizeof login.name, d.name.c_str());
    login.alarmInputs = r.alarmInputs;
    login.alarmOutputs = r.alarmOutputs;
    login.loginResult = d.loginResult;
}

}  // namespace setvane
