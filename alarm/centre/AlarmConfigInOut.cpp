// Export of the current login's alarm tree (".valarm") and import of a tree or of the older
// package that carries the four binary files behind a 48-byte header ("Vela" and a zero byte,
// then the four parts' ends). Nothing of the current configuration changes before the chosen
// file is known to be whole: a tree is parsed first and replaces the old file by a rename, a
// package's ends are checked against its length before a part is written.

#include "AlarmDlg.h"

#include "alarm/engine/AlarmEngine.h"
#include "alarm/engine/AlarmXmlFile.h"
#include "model/SafeFileName.h"
#include "mfc/FileDialog.h"
#include "win/Utf.h"
#include "win/WholeFile.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr wchar_t kFilter[] = L"Alarm Files (*.valarm) | *.valarm|All Files(*.*)|*.*|";
constexpr std::size_t kHeaderBytes = 48;

struct FileCloser {
    void operator()(std::FILE* file) const
    {
        if (file != nullptr)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string NativePath(const CString& path)
{
    std::string text = WideToUtf8(std::wstring_view(path.GetString(), static_cast<std::size_t>(path.GetLength())));
    for (char& c : text)
        if (c == '\\')
            c = '/';
    return text;
}

File Open(const CString& path, const char* mode)
{
    return File(std::fopen(NativePath(path).c_str(), mode));
}

bool ReadWhole(std::FILE* file, std::vector<char>& data)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long size = std::ftell(file);
    if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    data.resize(static_cast<std::size_t>(size));
    return size == 0 || std::fread(data.data(), 1, data.size(), file) == data.size();
}

std::int32_t LittleEndian(const char* bytes)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
                                     static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24);
}

}  // namespace

// The folder and the configuration name of the current login: "Alarm" under the program folder,
// server and user joined by "-", each made safe to stand in a file name.
static bool ConfigBase(IAlarmCentreHost& host, CString& base)
{
    std::string server, user;
    if (!host.LoginIdentity(server, user))
        return false;
    base = host.ProgramFolder() + L"Alarm/" + SafeFileNamePart(CString(Utf8ToWide(server).c_str())) + L"-" +
           SafeFileNamePart(CString(Utf8ToWide(user).c_str()));
    return true;
}

int CAlarmDlg::ImportAlarmFile(const CString& path)
{
    CString base;
    if (!ConfigBase(host, base))
        return -1;
    File chosen = Open(path, "rb");
    if (chosen == nullptr)
        return -1;
    std::vector<char> data;
    if (!ReadWhole(chosen.get(), data) || data.empty())
        return -1;
    chosen.reset();
    CAlarmEngine* engine = host.AlarmEngine();

    const bool package = data.size() >= 5 && std::memcmp(data.data(), "Vela", 5) == 0;
    if (package) {
        if (data.size() < kHeaderBytes)
            return -1;
        // Each part runs from the previous end (48 for the first) to its own; ends that run
        // backwards or past the file leave the whole package unread.
        std::int64_t ends[4];
        std::int64_t start = kHeaderBytes;
        for (int part = 0; part < 4; ++part) {
            ends[part] = LittleEndian(data.data() + 32 + 4 * part);
            if (ends[part] < start || ends[part] > static_cast<std::int64_t>(data.size()))
                return -1;
            start = ends[part];
        }
        const wchar_t* suffixes[4] = {L".velaa", L"-plan.velaa", L"-global.velaa", L"-Relation.velaa"};
        start = kHeaderBytes;
        for (int part = 0; part < 4; ++part) {
            const std::string_view bytes(data.data() + start, static_cast<std::size_t>(ends[part] - start));
            if (!WriteWholeFile((base + suffixes[part]).GetString(), bytes))
                return -1;
            start = ends[part];
        }
        if (engine != nullptr) {
            engine->PostCommand(ALARM_CMD_LOAD_PLANS, 0, 0);
            engine->PostCommand(ALARM_CMD_LOAD_TASKS, 0, 0);
            engine->PostCommand(ALARM_CMD_LOAD_GLOBALS, 0, 0);
            engine->PostCommand(ALARM_CMD_LOAD_RELATES, 0, 0);
            // The binary files go again on the report of 202: the tree must hold what they held.
            engine->PostCommand(ALARM_CMD_SAVE_TREE, 0, 0);
            engine->PostCommand(ALARM_CMD_PACKAGE_IMPORTED, 0, 0);
        }
        return 0;
    }

    CAlarmXmlFile check;
    if (check.Load(NativePath(path).c_str()) != 0)
        return -1;
    if (!WriteWholeFile((base + L".valarm").GetString(), std::string_view(data.data(), data.size())))
        return -1;
    if (engine != nullptr)
        engine->PostCommand(ALARM_CMD_LOAD_TREE, 0, 0);
    return 0;
}

int CAlarmDlg::ExportAlarmFile(const CString& path)
{
    CString base;
    if (!ConfigBase(host, base))
        return -1;
    File current = Open(base + L".valarm", "rb");
    std::vector<char> data;
    if (current == nullptr || !ReadWhole(current.get(), data))
        return -1;
    return WriteWholeFile(path.GetString(), std::string_view(data.data(), data.size())) ? 0 : -1;
}

void CAlarmDlg::OnImportAlarmFile()
{
    CFileDialog dialog(TRUE, L"valarm", nullptr, OFN_READONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER,
                       kFilter, this);
    const CString folder = host.ProgramFolder() + L"Alarm";
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    const bool done = ImportAlarmFile(dialog.GetPathName()) == 0;
    MessageBox(host.Translate(done ? L"Success to import Alarm file!" : L"Failed to import Alarm file!"),
               host.Translate(L"System Prompt"), MB_ICONEXCLAMATION);
}

void CAlarmDlg::OnExportAlarmFile()
{
    CFileDialog dialog(FALSE, L"valarm", nullptr, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_EXPLORER, kFilter,
                       this);
    const CString folder = host.ProgramFolder() + L"Alarm";
    dialog.m_ofn.lpstrInitialDir = folder.GetString();
    if (dialog.DoModal() != IDOK)
        return;
    const bool done = ExportAlarmFile(dialog.GetPathName()) == 0;
    MessageBox(host.Translate(done ? L"Success to export Alarm file!" : L"Failed to export Alarm file!"),
               host.Translate(L"System Prompt"), MB_ICONEXCLAMATION);
}

void CAlarmDlg::DeleteImportedConfigFiles()
{
    CString base;
    if (!ConfigBase(host, base))
        return;
    for (const wchar_t* suffix : {L".velaa", L"-plan.velaa", L"-global.velaa", L"-Relation.velaa"}) {
        std::error_code ignored;
        std::filesystem::remove(NativePath(base + suffix), ignored);
    }
}
