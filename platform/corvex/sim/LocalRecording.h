#pragma once
// A local recording the operator started (206), or the recording of a talk (210): a file at the
// requested path that grows by one block a second, on the platform clock, until the stop (207,
// 703, or the talk's end) closes it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "corvex/LogicCommand.h"
#include "win/Types.h"

namespace corvex {

// The file path of a recording's command (206, 207, 210, 703) and of its answer: from byte 304 over
// the record's two text fields.
std::string RecordingPathOf(const LogicCommand& record);
void PutRecordingPath(LogicCommand& record, const std::string& path);

class LocalRecording {
public:
    // Null when the file cannot be made.
    static std::unique_ptr<LocalRecording> Start(const std::string& path, const std::string& label);
    ~LocalRecording();  // ends the thread and closes the file
    LocalRecording(const LocalRecording&) = delete;
    LocalRecording& operator=(const LocalRecording&) = delete;

    const std::string& Path() const { return path; }

private:
    LocalRecording(std::string path, std::FILE* file, std::string label);
    DWORD Run();

    const std::string path;
    std::FILE* file;  // written only by the thread while it runs
    const std::string label;
    HANDLE stop = nullptr;
    HANDLE thread = nullptr;
};

}  // namespace corvex
