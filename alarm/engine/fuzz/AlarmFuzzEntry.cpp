/*
 * Writes one fuzz input to a scratch file and drives it through read, write back and read again.
 * One byte picks the record type, so a single corpus serves five readers. Input that cannot be
 * read is dropped quietly; a trap comes only when a file just written from accepted data fails to
 * read.
 */
#include "AlarmFuzzEntry.h"

#include <cstdio>
#include <string>

#include <unistd.h>

#include "alarm/engine/AlarmFileInOut.h"
#include "alarm/engine/AlarmXmlFile.h"
#include "win/Utf.h"

namespace {

// The process id keeps fuzzer processes running side by side apart. Within one process each input
// reuses the path, so inputs must run one at a time.
std::string ScratchPath(const char* suffix)
{
    return "/tmp/vela-alarm-fuzz-" + std::to_string(getpid()) + suffix;
}

bool WriteScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

// Reads the file; what reads is written back and read again, which must succeed.
template <class File, class List>
void BinaryRoundTrip(const std::string& path, void (File::*get)(List&) const, void (File::*set)(const List&))
{
    const std::wstring wide = Utf8ToWide(path);
    File file;
    file.SetMode(ALARM_FILE_MODE_READ);
    if (!file.Open(wide.c_str(), L"rb+"))
        return;
    const bool read = file.ReadFile();
    List list;
    if (read)
        (file.*get)(list);
    file.Close();
    // A file that reads as nothing ends here, so an empty list is never written back.
    if (!read || list.empty())
        return;
    file.SetMode(ALARM_FILE_MODE_WRITE);
    if (!file.Open(wide.c_str(), L"wb+"))
        return;
    (file.*set)(list);
    file.WriteFile();
    file.Close();
    file.SetMode(ALARM_FILE_MODE_READ);
    if (file.Open(wide.c_str(), L"rb+")) {
        // The trap kills the process, which is how the fuzzer learns that this input broke the
        // round trip.
        if (!file.ReadFile())
            __builtin_trap();
        file.Close();
    }
}

void TreeRoundTrip(const std::string& path)
{
    CAlarmXmlFile tree;
    if (tree.Load(path.c_str()) != 0)
        return;
    if (tree.Save(path.c_str()) != 0)
        return;
    CAlarmXmlFile again;
    if (again.Load(path.c_str()) != 0)
        __builtin_trap();
}

}  // namespace

int AlarmFuzzOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // A first byte of 9 gives 9 % 5 = 4, the tree. An input of one byte leaves an empty file.
    const int target = data[0] % 5;
    const std::string path = ScratchPath(target == 4 ? ".valarm" : ".velaa");
    if (!WriteScratch(path, data + 1, size - 1))
        return 0;
    switch (target) {
    case 0: BinaryRoundTrip(path, &CAlarmFileInOut::GetTasks, &CAlarmFileInOut::SetTasks); break;
    case 1: BinaryRoundTrip(path, &CAlarmPlanFileInOut::GetPlans, &CAlarmPlanFileInOut::SetPlans); break;
    case 2: BinaryRoundTrip(path, &CAlarmGlobalFileInOut::GetGlobals, &CAlarmGlobalFileInOut::SetGlobals); break;
    case 3: BinaryRoundTrip(path, &CAlarmRelateFileInOut::GetRelates, &CAlarmRelateFileInOut::SetRelates); break;
    default: TreeRoundTrip(path); break;
    }
    std::remove(path.c_str());
    return 0;
}
