#pragma once
// The search of the local-recording page over the program's own files: the root folder of each
// file type holds a folder per user and below it a folder per calendar day; the names carry the
// department, device, channel and times of what they hold. This is the part that reads names and
// folders and deletes files with their voice-talk partners; it touches no window, so the page's
// search thread can run it and hand its rows over.

#include <atomic>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

enum LocalFileType : int {
    kLocalVoiceTalk = 0,
    kLocalRecord = 1,
    kLocalSnapshot = 2,
    kLocalDownload = 3,
};

enum LocalNodeKind : int {
    kLocalNodeAny = 0,  // the organisation root: every file matches
    kLocalNodeDepartment = 1,
    kLocalNodeDevice = 2,
    kLocalNodeChannel = 3,
};

struct tagLocalSearchParams {
    std::string deviceId;
    int channel = 0;
    int fileType = kLocalRecord;
    int nodeKind = kLocalNodeAny;
    std::int64_t start = 0;  // seconds since 1970
    std::int64_t end = 0;
    std::set<int> departmentIds;  // the chosen department and every one below it
};

// What a file's name says, its times already local seconds since 1970.
struct tagLocalFileName {
    int departmentId = 0;
    std::string deviceId;
    int channel = 0;
    std::int64_t begin = 0;
    std::int64_t end = 0;  // downloads only; -1 when the name gives none
};

// Extensions a file type accepts, compared exactly.
const std::vector<std::string>& LocalFileExtensions(int fileType);

// Reads a name without its extension. Recordings, snapshots and talk files take their date from
// the day folder (dayStart, local midnight); downloads carry whole dates. False for a name whose
// fields are too long, missing or not a valid time.
bool ParseLocalFileName(const std::string& baseName, int fileType, std::int64_t dayStart, tagLocalFileName& out);

bool LocalFileMatches(const tagLocalSearchParams& params, const tagLocalFileName& name);

// Local midnight of every calendar day from start's day to end's, one each, also across a
// change to or from summer time.
std::vector<std::int64_t> LocalSearchDays(std::int64_t start, std::int64_t end);

// One row of the result list.
struct tagLocalFileRow {
    std::int64_t begin = 0;
    std::int64_t end = 0;   // a download's end from its name; the others' last write
    std::wstring fileName;  // with its extension; a voice talk's without
    std::wstring path;      // the file that plays: of a voice talk, its ".dat" when there is one
    int fileType = 0;
    std::int64_t sizeKb = 0;
};

// The rows of one day folder, in the folder's order. Directories, hidden and system files, empty
// files, foreign extensions and names that do not parse are skipped; the voice-talk files of one
// talk give one row. The stop flag is looked at after every entry.
std::vector<tagLocalFileRow> ScanLocalDayFolder(const std::wstring& folder, const tagLocalSearchParams& params,
                                                std::int64_t dayStart, const std::atomic<bool>& stop);

// Every day folder of the range under root\user; rows go to sink one folder at a time. Returns
// the number of rows.
int ScanLocalFolders(const std::wstring& root, const std::wstring& user, const tagLocalSearchParams& params,
                     const std::atomic<bool>& stop, const std::function<void(std::vector<tagLocalFileRow>&&)>& sink);

// Deletes a listed file with its voice-talk partners: a ".dat" takes its ".src" and ".des" along,
// a ".src" or ".des" the other one. True when the file (or, for ".src" and ".des", either of the
// pair) was deleted.
bool DeleteLocalFile(const std::wstring& path);
