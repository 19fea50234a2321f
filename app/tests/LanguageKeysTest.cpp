// Every key the program can hand to the translator has English words in the shipped English file:
// the literal keys at the translation calls of the code and the tables those calls read, the
// dialog and menu templates, the vocabularies the windows walk (alarm and iDms kinds, log
// operations and results, result codes and tips) and the skins' tips. A key added without its
// English words fails here, before an operator meets it on a screen.

#include "ManageDlg.h"
#include "ResultText.h"
#include "TempFolder.h"

#include "corvex/iDmsAlarmKinds.h"
#include "devices/DevStateShowDlg.h"
#include "devices/DeviceState.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/SearchDlg.h"
#include "res/AllResources.h"
#include "users/LogVocabulary.h"
#include "win/Controls.h"
#include "win/Profile.h"
#include "win/ResourceLists.h"
#include "win/Resources.h"
#include "win/Text.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = VELA_SOURCE_DIR;

// Each key with the first place it was found.
using Keys = std::map<std::wstring, std::string>;

void Add(Keys& keys, const std::wstring& key, const std::string& origin)
{
    if (!key.empty())
        keys.emplace(key, origin);
}

// The calls that hand an argument to the translator, and which argument: the translator's own
// entries, the windows' short forms of them, and the helpers that translate the text they show or
// log.
constexpr struct {
    std::string_view name;
    int argument;
} kTranslatingCalls[] = {
    {"Translate", 0},
    {"TranslateText", 0},
    {"TranslateSkinText", 0},
    {"TranslateKey", 0},
    {"Tr", 0},
    {"T", 0},
    {"tr", 0},
    {"translate", 0},
    {"Text", 0},
    {"Warn", 0},
    {"Ask", 0},
    {"Prompt", 0},
    {"SkinPrompt", 1},
    {"SetItem", 2},
    {"FormatLine", 1},
    {"SetSearchCaption", 0},
    {"PostNamedOperationLog", 2},
};

bool IdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Past the literal, character or comment that starts at `at`, or `at` itself when none starts there.
std::size_t SkipQuoted(const std::string& code, std::size_t at)
{
    if (code.compare(at, 2, "//") == 0)
        return code.find('\n', at) == std::string::npos ? code.size() : code.find('\n', at);
    if (code.compare(at, 2, "/*") == 0)
        return code.find("*/", at) == std::string::npos ? code.size() : code.find("*/", at) + 2;
    const char quote = code[at];
    // A quote after a digit separates digits (1'000).
    if (quote != '"' && (quote != '\'' || (at > 0 && std::isdigit(static_cast<unsigned char>(code[at - 1])))))
        return at;
    std::size_t end = at + 1;
    while (end < code.size() && code[end] != quote)
        end += code[end] == '\\' ? 2 : 1;
    return std::min(end + 1, code.size());
}

// The text of argument `index` of the call whose '(' is at `open`; empty when it has fewer.
std::string Argument(const std::string& code, std::size_t open, int index)
{
    int depth = 0, number = 0;
    std::size_t start = open + 1;
    for (std::size_t at = open + 1; at < code.size();) {
        if (const std::size_t past = SkipQuoted(code, at); past != at) {
            at = past;
            continue;
        }
        const char c = code[at];
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == ']' || c == '}') && depth-- == 0) {
            return number == index ? code.substr(start, at - start) : std::string();
        } else if (c == ',' && depth == 0) {
            if (number++ == index)
                return code.substr(start, at - start);
            start = at + 1;
        }
        ++at;
    }
    return {};
}

// The wide literals L"..." of a piece of code, escapes read.
std::vector<std::wstring> WideLiterals(const std::string& code)
{
    std::vector<std::wstring> literals;
    for (std::size_t at = 0; at + 1 < code.size(); ++at) {
        if (code[at] != 'L' || code[at + 1] != '"' || (at > 0 && IdentifierChar(code[at - 1])))
            continue;
        std::string text;
        std::size_t end = at + 2;
        for (; end < code.size() && code[end] != '"'; ++end) {
            if (code[end] == '\\' && end + 1 < code.size()) {
                const char escaped = code[++end];
                if (escaped == 'u' && end + 4 < code.size()) {
                    text += WideToUtf8(
                        std::wstring(1, static_cast<wchar_t>(std::stoul(code.substr(end + 1, 4), nullptr, 16))));
                    end += 4;
                    continue;
                }
                text += escaped == 'n' ? '\n' : escaped == 't' ? '\t' : escaped;
            } else {
                text += code[end];
            }
        }
        literals.push_back(Utf8ToWide(text));
        at = end;
    }
    return literals;
}

// The code from the brace at `open` to the one that closes it.
std::string Braced(const std::string& code, std::size_t open)
{
    int depth = 0;
    for (std::size_t at = open; at < code.size();) {
        if (const std::size_t past = SkipQuoted(code, at); past != at) {
            at = past;
            continue;
        }
        if (code[at] == '{')
            ++depth;
        else if (code[at] == '}' && --depth == 0)
            return code.substr(open, at - open + 1);
        ++at;
    }
    return {};
}

// The keys the code chooses before it translates them: given to a variable named for a key
// ("key = L\"Lose\""), or returned by a function that gives a key ("const wchar_t* KindKey(int)").
void AddChosenKeys(Keys& keys, const std::string& code, const std::string& origin)
{
    for (std::size_t at = code.find("= L\""); at != std::string::npos; at = code.find("= L\"", at + 1)) {
        std::size_t name = at;
        while (name > 0 && code[name - 1] == ' ')
            --name;
        if (name >= 3 && (code.compare(name - 3, 3, "key") == 0 || code.compare(name - 3, 3, "Key") == 0))
            for (const std::wstring& literal : WideLiterals(code.substr(at + 2, SkipQuoted(code, at + 3) - at - 2)))
                Add(keys, literal, origin);
    }
    if (code.find("Key(") == std::string::npos)
        return;
    const std::regex giver("wchar_t\\s*\\*\\s*\\w*Key\\s*\\([^;{)]*\\)\\s*(const\\s*)?\\{");
    for (std::sregex_iterator found(code.begin(), code.end(), giver), end; found != end; ++found)
        for (const std::wstring& literal :
             WideLiterals(Braced(code, static_cast<std::size_t>(found->position(0) + found->length(0)) - 1)))
            Add(keys, literal, origin);
}

// Where the last match of the pattern before `before` ends, or of the first anywhere when none
// comes before; npos when there is none.
std::size_t NearestMatch(const std::string& code, const std::regex& pattern, std::size_t before, std::string* group)
{
    std::size_t end = std::string::npos;
    for (std::sregex_iterator found(code.begin(), code.end(), pattern), last; found != last; ++found) {
        const auto position = static_cast<std::size_t>(found->position(0));
        if (end != std::string::npos && position >= before)
            break;
        end = position + static_cast<std::size_t>(found->length(0));
        if (group != nullptr && found->size() > 1)
            *group = (*found)[found->size() - 1].str();
        if (position >= before)
            break;
    }
    return end;
}

// The braces that initialise the table `name` nearest before `before` ("name[] = {...}",
// "name{...}"); empty when the code defines no such table.
std::string TableOf(const std::string& code, const std::string& name, std::size_t before)
{
    const std::size_t end =
        NearestMatch(code, std::regex("\\b" + name + "\\s*(\\[[^\\]]*\\]\\s*)*=?\\s*\\{"), before, nullptr);
    return end == std::string::npos ? std::string() : Braced(code, end - 1);
}

// The keys an argument names: its literals (a choice between keys gives each), or the literals of
// the table it reads, directly ("kTips[i]", "kRows[i].key") or through the loop over it
// ("row.key" of "for (const auto& row : kRows)", "key" of "for (const auto& [id, key] : kRows)").
// A member it reads from a table this file does not define is given back, to be found elsewhere.
std::string AddArgumentKeys(Keys& keys, const std::string& code, std::size_t at, std::string argument,
                            const std::string& origin)
{
    // What the argument is without its literals: one key of adjacent literals, or a choice of two.
    std::string shape;
    for (std::size_t i = 0; i < argument.size();) {
        const bool literal = argument.compare(i, 2, "L\"") == 0 && (i == 0 || !IdentifierChar(argument[i - 1]));
        const std::size_t past = literal ? SkipQuoted(argument, i + 1) : i + 1;
        shape += literal ? "$" : std::isspace(static_cast<unsigned char>(argument[i])) ? "" : argument.substr(i, 1);
        i = past;
    }
    const std::vector<std::wstring> literals = WideLiterals(argument);
    if (!literals.empty() && shape.find_first_not_of('$') == std::string::npos) {
        std::wstring joined;
        for (const std::wstring& literal : literals)
            joined += literal;
        Add(keys, joined, origin);
        return {};
    }
    if (literals.size() == 2 && std::regex_match(shape, std::regex(".*\\?\\$:\\$"))) {
        Add(keys, literals[0], origin);
        Add(keys, literals[1], origin);
        return {};
    }
    if (!literals.empty())
        return {};  // a text put together; the calls inside it are read on their own
    std::smatch named;
    const std::regex tableRead("^([A-Za-z_]\\w*)\\s*(\\[[^\\]]*\\])?\\s*(\\.|->|$)\\s*(\\w*)");
    if (!std::regex_search(argument, named, tableRead))
        return {};
    std::string table = named[1].str();
    std::string body = TableOf(code, table, at);
    std::string walked;
    if (body.empty() &&
        NearestMatch(code, std::regex("for\\s*\\([^;:()]*\\b" + table + "\\b[^;:()]*:\\s*([A-Za-z_]\\w*)\\s*\\)"), at,
                     &walked) != std::string::npos)
        body = TableOf(code, walked, at);
    for (const std::wstring& literal : WideLiterals(body))
        Add(keys, literal, origin + " (" + table + ")");
    return body.empty() ? named[4].str() : std::string();
}

struct SourceFile {
    std::string relative;
    std::string code;
};

// The system's own code, its tests, benchmarks and fuzzers left out.
std::vector<SourceFile> SystemSources()
{
    std::vector<SourceFile> sources;
    for (const char* folder : {"alarm", "app", "devices", "live", "model", "playback", "res", "skin", "tvwall", "users",
                               "platform/setvane/src"}) {
        for (const auto& entry : fs::recursive_directory_iterator(kSource / folder)) {
            const fs::path& path = entry.path();
            const std::string relative = fs::relative(path, kSource).string();
            if (!entry.is_regular_file() || (path.extension() != ".cpp" && path.extension() != ".h") ||
                relative.find("/tests/") != std::string::npos || relative.find("/bench/") != std::string::npos ||
                relative.find("/fuzz/") != std::string::npos)
                continue;
            std::ifstream file(path, std::ios::binary);
            sources.push_back({relative, {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()}});
        }
    }
    return sources;
}

// The parts of a braced list or a struct's body split at its own separators (',' or ';'), nested
// braces and parentheses kept whole.
std::vector<std::string> TopLevelParts(const std::string& braced, char separator)
{
    std::vector<std::string> parts;
    int depth = 0;
    std::size_t start = 1;
    for (std::size_t at = 1; at + 1 < braced.size();) {
        if (const std::size_t past = SkipQuoted(braced, at); past != at) {
            at = past;
            continue;
        }
        const char c = braced[at];
        depth += (c == '{' || c == '(' || c == '[') ? 1 : (c == '}' || c == ')' || c == ']') ? -1 : 0;
        if (c == separator && depth == 0) {
            parts.push_back(braced.substr(start, at - start));
            start = at + 1;
        }
        ++at;
    }
    parts.push_back(braced.substr(start, braced.size() - 1 - start));
    return parts;
}

// The structs of the code with their fields, in order.
struct Structure {
    std::string folder;
    std::string name;
    std::vector<std::string> fields;
};

std::string FolderOf(const std::string& relative)
{
    return relative.substr(0, relative.rfind('/') + 1);
}

std::vector<Structure> Structures(const std::vector<SourceFile>& sources)
{
    std::vector<Structure> structures;
    const std::regex structure("\\bstruct\\s+(\\w+)\\s*\\{");
    for (const SourceFile& source : sources)
        for (std::sregex_iterator
                 found(source.code.find("struct ") == std::string::npos ? source.code.end() : source.code.begin(),
                       source.code.end(), structure),
             end;
             found != end; ++found)
            structures.push_back(
                {FolderOf(source.relative), (*found)[1].str(),
                 TopLevelParts(Braced(source.code, static_cast<std::size_t>(found->position(0) + found->length(0)) - 1),
                               ';')});
    return structures;
}

// The keys a member names when the table it is read from lies elsewhere ("desc.captionKey" of a
// page's rows): the member's place among the fields of a struct of the same folder, and that place
// in each row of every table of that struct there.
void AddFieldKeys(Keys& keys, const std::vector<SourceFile>& sources, const std::vector<Structure>& structures,
                  const std::string& member, const std::string& origin)
{
    const std::regex field("\\bwchar_t\\s*\\*\\s*" + member + "\\s*(=[^;]*)?$");
    for (const Structure& structure : structures) {
        if (structure.folder != FolderOf(origin))
            continue;
        std::size_t place = 0;
        while (place < structure.fields.size() && !std::regex_search(structure.fields[place], field))
            ++place;
        if (place == structure.fields.size())
            continue;
        const std::regex table("\\b" + structure.name + "\\s+\\w+\\s*\\[[^\\]]*\\]\\s*=?\\s*\\{");
        for (const SourceFile& source : sources) {
            if (FolderOf(source.relative) != structure.folder || source.code.find(structure.name) == std::string::npos)
                continue;
            for (std::sregex_iterator found(source.code.begin(), source.code.end(), table), end; found != end;
                 ++found) {
                const std::string rows =
                    Braced(source.code, static_cast<std::size_t>(found->position(0) + found->length(0)) - 1);
                for (const std::string& row : TopLevelParts(rows, ',')) {
                    if (row.find('{') == std::string::npos)
                        continue;
                    const std::vector<std::string> values = TopLevelParts(row.substr(row.find('{')), ',');
                    if (place >= values.size())
                        continue;
                    if (const std::vector<std::wstring> literal = WideLiterals(values[place]); literal.size() == 1)
                        Add(keys, literal[0], origin + " (" + member + ")");
                }
            }
        }
    }
}

void AddCodeKeys(Keys& keys)
{
    const std::vector<SourceFile> sources = SystemSources();
    const std::vector<Structure> structures = Structures(sources);
    std::set<std::string> membersFound;
    for (const SourceFile& source : sources) {
        const std::string& code = source.code;
        const std::string& relative = source.relative;
        AddChosenKeys(keys, code, relative);
        for (std::size_t at = 0; at < code.size();) {
            if (const std::size_t past = SkipQuoted(code, at); past != at) {
                at = past;
                continue;
            }
            if (!IdentifierChar(code[at]) || (at > 0 && IdentifierChar(code[at - 1]))) {
                ++at;
                continue;
            }
            std::size_t end = at;
            while (end < code.size() && IdentifierChar(code[end]))
                ++end;
            const std::string_view name(code.data() + at, end - at);
            std::size_t open = end;
            while (open < code.size() && std::isspace(static_cast<unsigned char>(code[open])))
                ++open;
            if (open < code.size() && code[open] == '(')
                for (const auto& call : kTranslatingCalls)
                    if (call.name == name)
                        if (const std::string member =
                                AddArgumentKeys(keys, code, at, Argument(code, open, call.argument), relative);
                            !member.empty() && membersFound.insert(member).second)
                            AddFieldKeys(keys, sources, structures, member, relative);
            at = end;
        }
    }
}

// What the templates give the translator: captions and the texts of the controls it translates
// (not what an edit or combo box holds, nor a picture's resource name), and menu items.
void AddItemKeys(Keys& keys, const std::vector<MenuItemTemplate>& items, const std::string& origin)
{
    for (const MenuItemTemplate& item : items) {
        Add(keys, item.text, origin);
        AddItemKeys(keys, item.children, origin);
    }
}

void AddTemplateKeys(Keys& keys)
{
    RegisterEveryResource();
    // And those the windows register in code when they are first made.
    RegisterManageDlgMenus();
    RegisterDeviceTreeTemplate();
    RegisterDeviceTreeMenu();
    RegisterSearchTemplate();
    RegisterDeviceStateTemplate();
    RegisterDevStateShowTemplate();
    for (int id : DialogTemplateIds()) {
        const DialogTemplate* dialog = FindDialogTemplate(MAKEINTRESOURCEW(id));
        const std::string origin = "dialog template " + std::to_string(id);
        Add(keys, dialog->caption, origin);
        for (const DialogItemTemplate& item : dialog->items) {
            const DWORD kind = item.style & 0x1F;
            const bool picture =
                _wcsicmp(item.className.c_str(), L"Static") == 0 && (kind == SS_ICON || kind == SS_BITMAP);
            if (_wcsicmp(item.className.c_str(), L"Edit") != 0 && _wcsicmp(item.className.c_str(), L"ComboBox") != 0 &&
                item.className.rfind(L"{", 0) != 0 && !picture)
                Add(keys, item.text, origin);
        }
    }
    for (int id : MenuTemplateIds())
        AddItemKeys(keys, FindMenuTemplate(MAKEINTRESOURCEW(id))->items, "menu template " + std::to_string(id));
}

// The vocabularies whose words reach the screen by code or number.
void AddVocabularyKeys(Keys& keys)
{
    for (const iDmsAlarmKind& kind : kiDmsAlarmKinds)
        Add(keys, kind.key, "iDms alarm kinds");
    Add(keys, iDmsAlarmKeyByCode(-1), "iDms alarm kinds");
    for (const LogOperation* operation = LogOperationsBegin(); operation != LogOperationsEnd(); ++operation)
        Add(keys, operation->text, "log operations");
    // Results 0x81000002 on, and what stands for any other.
    for (std::int64_t result = -2130706430; result < -2130706430 + 64; ++result)
        Add(keys, LogResultKey(static_cast<std::int32_t>(result)), "log results");
    Add(keys, LogResultKey(0), "log results");
    for (const auto& list : {&RecordSourceKey, &RecordTypeKey, &AlarmTypeKey, &StatChangeKey})
        for (std::int32_t value = 0; value < 64; ++value)
            if (const wchar_t* key = list(value))
                Add(keys, key, "log parameter values");
    // The codes the device-logic library answers with: its own and the platform's.
    for (std::int64_t code = 0; code < 2048; ++code)
        if (const wchar_t* text = FindResultText(static_cast<int>(code)))
            Add(keys, text, "result codes");
    for (std::int64_t code = 0x81000000; code < 0x81000100; ++code)
        if (const wchar_t* text = FindResultText(static_cast<int>(static_cast<std::uint32_t>(code))))
            Add(keys, text, "result codes");
    Add(keys, ResultCodeMessageKey(-1), "result codes");
    for (int tip = 1; tip <= 33; ++tip)
        if (const wchar_t* text = FindTipText(tip))
            Add(keys, text, "numbered tips");
}

// The tips the skins name for their buttons ("<name>_TipText"), which the skin loader translates.
void AddSkinTipKeys(Keys& keys)
{
    const std::regex tip("\"tip\"\\s*:\\s*\"([^\"]*)\"");
    for (const auto& entry : fs::directory_iterator(kSource / "tools/skingen/skins")) {
        std::ifstream file(entry.path());
        const std::string json{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        for (std::sregex_iterator found(json.begin(), json.end(), tip), end; found != end; ++found)
            Add(keys, Utf8ToWide((*found)[1].str()), "skin " + entry.path().filename().string());
    }
}

// Gathered once for the tests of this file.
const Keys& EveryKey()
{
    static const Keys keys = [] {
        Keys gathered;
        AddCodeKeys(gathered);
        AddTemplateKeys(gathered);
        AddVocabularyKeys(gathered);
        AddSkinTipKeys(gathered);
        return gathered;
    }();
    return keys;
}

// One line per key the file gives no words: the key and where it was found.
std::vector<std::string> WithoutEnglish(const Keys& keys, const fs::path& englishFile)
{
    const ProfileSectionValues strings = ReadPrivateProfileSectionValuesW(L"String", englishFile.wstring().c_str());
    std::vector<std::string> lines;
    for (const auto& [key, origin] : keys) {
        // The translator looks a key up without its outer blanks, as the file's names have none.
        const std::size_t first = key.find_first_not_of(L' ');
        const std::wstring name =
            first == std::wstring::npos ? std::wstring() : key.substr(first, key.find_last_not_of(L' ') + 1 - first);
        const std::wstring* words = strings.Find(name);
        if (words == nullptr || words->empty())
            lines.push_back("\"" + WideToUtf8(key) + "\" (" + origin + ")");
    }
    return lines;
}

std::string Listed(const std::vector<std::string>& lines)
{
    std::string listed;
    for (const std::string& line : lines)
        listed += line + "\n";
    return listed;
}

const fs::path kEnglishFile = kSource / "dist/Language/English.ini";

TEST(LanguageKeys, EveryKeyTheProgramCanShowHasEnglishWords)
{
    const Keys& keys = EveryKey();
    // Each source of keys was read: a key of each.
    for (const wchar_t* key : {L"CreatFolder", L"Imput&Output", L"VideoLose", L"AlarmDis", L"Lose", L"StaticMonitor1",
                               L"About VelaVideoMonitor", L"PasteAlarm", L"Open video", L"Par", L"Pb", L"ManuFac:%s"})
        EXPECT_EQ(keys.count(key), 1u) << WideToUtf8(key);
    const std::vector<std::string> missing = WithoutEnglish(keys, kEnglishFile);
    EXPECT_TRUE(missing.empty()) << missing.size() << " of " << keys.size() << " keys have no English words in "
                                 << kEnglishFile << ":\n"
                                 << Listed(missing);
}

// The check sees a key as soon as the English file loses its words.
TEST(LanguageKeys, AKeyTakenOutOfTheEnglishFileIsNamedWithWhereItIsShown)
{
    TempFolder folder;
    std::ifstream shipped(kEnglishFile, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
    for (const std::string line : {"\nPasteAlarm=", "\nPar="}) {
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << line;
        text.erase(at + 1, text.find('\n', at + 1) - at);
    }
    folder.Write("English.ini", text);
    const std::vector<std::string> missing = WithoutEnglish(EveryKey(), folder.Native("English.ini"));
    ASSERT_EQ(missing.size(), 2u) << Listed(missing);
    EXPECT_EQ(missing[0].rfind("\"Par\" (", 0), 0u) << missing[0];
    EXPECT_EQ(missing[1].rfind("\"PasteAlarm\" (", 0), 0u) << missing[1];
}

}  // namespace
