// The open and save file dialogs and the folder browser: modal dialogs of standard controls over
// the platform's file functions.

#include "win/CommonDialogs.h"

#include "win/Controls.h"
#include "user/DialogItems.h"
#include "win/Dialogs.h"
#include "win/Files.h"
#include "win/Resources.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {

// Error code of the latest file dialog on this thread, read through CommDlgExtendedError.
// RunFileDialog clears it at the start, so after a plain cancel it is 0, which is how a caller
// tells cancel from failure. The folder browser does not touch it.
thread_local DWORD lastDialogError = 0;

// One row of a folder listing. parent marks the ".." row that ListFolder adds itself; that row has
// folder set too, so code that tests only folder treats it as one.
struct Entry {
    std::wstring name;
    bool folder = false;
    bool parent = false;
};

std::wstring CurrentFolder()
{
    wchar_t buffer[4096] = {};
    const DWORD n = GetCurrentDirectoryW(4096, buffer);
    // GetCurrentDirectoryW returns 0 on failure and the needed size when the buffer is too small.
    // Both cases fall back to the root.
    return n && n < 4096 ? std::wstring(buffer) : std::wstring(L"/");
}

bool IsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

// A leading separator or a drive prefix makes a path absolute. "C:docs" counts as well, and
// Normalise then turns it into "/docs".
bool IsAbsolute(const std::wstring& path)
{
    return (!path.empty() && IsSeparator(path[0])) || (path.size() >= 2 && path[1] == L':');
}

// A path without "." and ".." parts and with '/' separators.
std::wstring Normalise(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    // A drive prefix is dropped, so "C:\a\.\b\..\c" comes out as "/a/c".
    std::wstring rest = path.size() >= 2 && path[1] == L':' ? path.substr(2) : path;
    // The loop runs one step past the last character so that a final part with no separator after
    // it is still handled.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || IsSeparator(rest[i])) {
            if (part == L"..") {
                // A ".." at the root has nothing to remove and is ignored, so the result cannot
                // climb above "/".
                if (!parts.empty())
                    parts.pop_back();
            } else if (!part.empty() && part != L".") {
                parts.push_back(part);
            }
            part.clear();
        } else {
            part += rest[i];
        }
    }
    // Every part gets a leading '/', so the result is absolute even for relative input, has no
    // trailing separator, and is "/" when no parts remain. ParentOf and NameOf rely on this form.
    std::wstring out;
    for (const auto& p : parts)
        out += L"/" + p;
    return out.empty() ? L"/" : out;
}

// Resolves a name against a folder; an absolute name replaces the folder altogether. "/home" with
// "../etc" gives "/etc".
std::wstring Join(const std::wstring& folder, const std::wstring& name)
{
    if (IsAbsolute(name))
        return Normalise(name);
    return Normalise(folder + L"/" + name);
}

// Expects a path in Normalise's form, as it looks for '/' only. "/a/b" gives "/a", while "/a" and
// "/" both give "/".
std::wstring ParentOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    return slash == 0 || slash == std::wstring::npos ? L"/" : path.substr(0, slash);
}

// Gives the part after the last '/'. For the root this is an empty string, which callers that show
// the name have to handle.
std::wstring NameOf(const std::wstring& path)
{
    const std::size_t slash = path.find_last_of(L'/');
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

bool IsFolder(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// Not the opposite of IsFolder: for a path that does not exist both return false.
bool IsFile(const std::wstring& path)
{
    const DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Matches the whole text without regard to case. '?' takes exactly one character and '*' takes any
// run, including none.
bool WildcardMatch(const wchar_t* pattern, const wchar_t* text)
{
    while (*pattern) {
        if (*pattern == L'*') {
            while (*pattern == L'*')
                ++pattern;
            // A star at the end of the pattern accepts whatever is left, even nothing.
            if (!*pattern)
                return true;
            // Tries the rest of the pattern at each later position. For "*.txt" on "a.b.txt" the
            // attempt at ".b.txt" fails on 'b', and the one at ".txt" succeeds.
            for (const wchar_t* t = text; *t; ++t)
                if (WildcardMatch(pattern, t))
                    return true;
            return false;
        }
        if (!*text)
            return false;
        if (*pattern != L'?' && std::towlower(*pattern) != std::towlower(*text))
            return false;
        ++pattern;
        ++text;
    }
    return !*text;
}

// Tests a name against a list such as "*.txt; *.log", one pattern at a time, with the spaces
// around each trimmed. Empty patterns match nothing, so a stray ';' does no harm.
bool MatchesAny(const std::wstring& patterns, const std::wstring& name)
{
    std::size_t start = 0;
    while (start <= patterns.size()) {
        std::size_t end = patterns.find(L';', start);
        if (end == std::wstring::npos)
            end = patterns.size();
        std::wstring p = patterns.substr(start, end - start);
        // For a pattern of spaces only, the search returns npos and the erase empties the string.
        // The next line then gets npos + 1, which is 0, and has nothing left to erase.
        p.erase(0, p.find_first_not_of(L' '));
        p.erase(p.find_last_not_of(L' ') + 1);
        // "*.*" takes names without a dot as well, as on Windows.
        if (p == L"*.*" || p == L"*" || (!p.empty() && WildcardMatch(p.c_str(), name.c_str())))
            return true;
        start = end + 1;
    }
    return false;
}

// The folders (and, with a pattern, the files) of a folder: parent first, folders, then files,
// each group by name without case.
std::vector<Entry> ListFolder(const std::wstring& folder, const std::wstring* patterns)
{
    std::vector<Entry> folders;
    std::vector<Entry> files;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileW((folder == L"/" ? std::wstring(L"/*") : folder + L"/*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            // Both names are skipped here because the parent row is added below, on its own terms:
            // first in the list and absent at the root.
            if (name == L"." || name == L"..")
                continue;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                folders.push_back({name, true, false});
            else if (patterns && MatchesAny(*patterns, name))
                files.push_back({name, false, false});
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    auto byName = [](const Entry& a, const Entry& b) { return ::wcscasecmp(a.name.c_str(), b.name.c_str()) < 0; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<Entry> out;
    // The parent row is added even if the search failed, so the user can still leave a folder that
    // cannot be read.
    if (folder != L"/")
        out.push_back({L"..", true, true});
    out.insert(out.end(), folders.begin(), folders.end());
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

// The brackets are for display only. Rows are traced back to entries through their item data,
// never by their text, so a file whose name has brackets causes no confusion.
std::wstring DisplayText(const Entry& e)
{
    return e.folder ? L"[" + e.name + L"]" : e.name;
}

// Reads a control's text with the spaces at both ends removed.
std::wstring ItemText(HWND dialog, int id)
{
    const int length = GetWindowTextLengthW(GetDlgItem(dialog, id));
    // One more than the length leaves room for the terminator, and max keeps a negative length
    // from becoming a huge size. The string is cut back afterwards to what was really written.
    std::wstring text(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    GetDlgItemTextW(dialog, id, text.data(), length + 1);
    text.resize(std::wcslen(text.c_str()));
    text.erase(0, text.find_first_not_of(L' '));
    text.erase(text.find_last_not_of(L' ') + 1);
    return text;
}

struct Filter {
    std::wstring description;
    std::wstring patterns;
};

// State of one open or save dialog, held on RunFileDialog's stack for the whole modal run. folder
// is the one on show, and entries backs the rows of the list box: each row stores an index into
// it. FillList replaces entries, so pointers into it last only until the next refill.
struct FileDialogState {
    OPENFILENAMEW* ofn = nullptr;
    bool save = false;
    std::wstring caption;
    std::wstring folder;
    std::vector<Filter> filters;
    std::wstring typedPattern; // a wildcard typed into the name edit
    std::vector<Entry> entries;
};

// Splits the caller's filter list into pairs of description and patterns.
// "Text\0*.txt\0All\0*.*\0\0" gives two filters. A null list gives none.
std::vector<Filter> ParseFilters(LPCWSTR filter)
{
    std::vector<Filter> out;
    // The list ends at an empty description; each text is bounded by its terminator.
    for (const wchar_t* p = filter; p && *p;) {
        Filter f;
        f.description = p;
        p += f.description.size() + 1;
        // A description with no patterns after it ends the list and is itself dropped.
        if (!*p)
            break;
        f.patterns = p;
        p += f.patterns.size() + 1;
        out.push_back(std::move(f));
    }
    return out;
}

// Chooses the patterns in force: a typed wildcard comes first, then the filter chosen in the combo
// box, then "*" when there is no valid choice. The result is a reference into the state or to the
// static string, which is why that string must outlive the call.
const std::wstring& CurrentPatterns(FileDialogState& s, HWND dialog)
{
    static const std::wstring all = L"*";
    if (!s.typedPattern.empty())
        return s.typedPattern;
    const LRESULT index = SendDlgItemMessageW(dialog, kFileDialogFilter, CB_GETCURSEL, 0, 0);
    if (index >= 0 && static_cast<std::size_t>(index) < s.filters.size())
        return s.filters[static_cast<std::size_t>(index)].patterns;
    return all;
}

// Reads the current folder again and rebuilds the rows to match. It must run after any change to
// the folder, the typed pattern or the chosen filter.
void FillList(FileDialogState& s, HWND dialog)
{
    s.entries = ListFolder(s.folder, &CurrentPatterns(s, dialog));
    HWND list = GetDlgItem(dialog, kFileDialogList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayText(s.entries[i]).c_str()));
        // The row is tagged with its index in entries, which EntryAt uses to find the entry again,
        // so nothing depends on rows and entries having equal positions.
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    SetDlgItemTextW(dialog, kFileDialogFolder, s.folder.c_str());
}

void Navigate(FileDialogState& s, HWND dialog, const std::wstring& folder)
{
    s.folder = folder;
    FillList(s, dialog);
}

// Turns a list row into its entry, or null when there is no such row; list box errors come back as
// negative numbers and are caught by both tests. The pointer is valid until the next FillList.
const Entry* EntryAt(FileDialogState& s, HWND dialog, LRESULT index)
{
    if (index < 0)
        return nullptr;
    const LRESULT data = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    if (data < 0 || static_cast<std::size_t>(data) >= s.entries.size())
        return nullptr;
    return &s.entries[static_cast<std::size_t>(data)];
}

// Collects the highlighted files in list order. Folders are passed over even when they are
// highlighted.
std::vector<const Entry*> SelectedFiles(FileDialogState& s, HWND dialog)
{
    std::vector<const Entry*> out;
    const LRESULT count = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendDlgItemMessageW(dialog, kFileDialogList, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0)
            if (const Entry* e = EntryAt(s, dialog, i); e && !e->folder)
                out.push_back(e);
    return out;
}

// Shows a message box, titled like the dialog unless a caption is given, and returns true only for
// Yes. For boxes with just an OK button the result is always false and means nothing.
bool Warn(FileDialogState& s, HWND dialog, const std::wstring& text, UINT type, const wchar_t* caption = nullptr)
{
    return MessageBoxW(dialog, text.c_str(), caption ? caption : s.caption.c_str(), type) == IDYES;
}

// Writes the answer into the caller's structure; false when its buffer cannot hold it.
bool WriteResult(FileDialogState& s, const std::vector<std::wstring>& names)
{
    OPENFILENAMEW& ofn = *s.ofn;
    std::wstring text;
    // One file is written as its full path, several as the folder followed by each name, every
    // text with its own terminator. One further terminator ends the list in both cases, so
    // "/a/b.txt" needs 8 + 2 = 10 characters of buffer.
    if (names.size() == 1) {
        text = Join(s.folder, names[0]);
        text.push_back(L'\0');
    } else {
        text = s.folder + L'\0';
        for (const auto& n : names)
            text += n + L'\0';
    }
    text.push_back(L'\0');
    if (!ofn.lpstrFile || text.size() > ofn.nMaxFile) {
        lastDialogError = FNERR_BUFFERTOOSMALL;
        // On a short buffer the caller gets the needed length, terminators included, in the first
        // character instead of a path. It is held to 65535.
        if (ofn.lpstrFile && ofn.nMaxFile >= 1)
            ofn.lpstrFile[0] = static_cast<wchar_t>(std::min<std::size_t>(text.size(), 0xFFFF));
        return false;
    }
    std::wmemcpy(ofn.lpstrFile, text.data(), text.size());
    if (names.size() == 1) {
        const std::wstring path(ofn.lpstrFile);
        const std::size_t slash = path.find_last_of(L'/');
        ofn.nFileOffset = static_cast<WORD>(slash == std::wstring::npos ? 0 : slash + 1);
        const std::size_t dot = path.find_last_of(L'.');
        // Only a dot after the first character of the name starts an extension. For "/a/b.txt" the
        // name is at 3, the dot at 4 and the extension at 5. A dot in a folder name, or one that
        // begins the name as in ".profile", does not count, and the offset then points at the
        // terminator.
        ofn.nFileExtension =
            static_cast<WORD>(dot != std::wstring::npos && dot > ofn.nFileOffset ? dot + 1 : path.size());
        if (ofn.lpstrFileTitle && ofn.nMaxFileTitle > 0) {
            const std::wstring title = path.substr(ofn.nFileOffset);
            // A title that is too long is cut to fit, keeping one character for the terminator.
            const std::size_t n = std::min<std::size_t>(title.size(), ofn.nMaxFileTitle - 1);
            std::wmemcpy(ofn.lpstrFileTitle, title.data(), n);
            ofn.lpstrFileTitle[n] = 0;
        }
    } else {
        // Points at the first name, past the folder and its terminator: for "/a" that is 2 + 1 =
        // 3.
        ofn.nFileOffset = static_cast<WORD>(s.folder.size() + 1);
        ofn.nFileExtension = 0;
    }
    return true;
}

// The OK button: a folder opens, a wildcard filters, a file name is checked and chosen.
void OnOk(FileDialogState& s, HWND dialog)
{
    OPENFILENAMEW& ofn = *s.ofn;
    std::wstring typed = ItemText(dialog, kFileDialogName);
    // With nothing typed, OK opens the folder at the list's caret, and does nothing if the caret
    // is on a file or on no row.
    if (typed.empty()) {
        const LRESULT index = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETCARETINDEX, 0, 0);
        const Entry* e = EntryAt(s, dialog, index);
        if (e && e->folder)
            Navigate(s, dialog, e->parent ? ParentOf(s.folder) : Join(s.folder, e->name));
        return;
    }
    if (typed.find_first_of(L"*?") != std::wstring::npos) {
        // The wildcard stays in force while the user moves between folders and overrides the combo
        // box until another file type is chosen there.
        s.typedPattern = typed;
        SetDlgItemTextW(dialog, kFileDialogName, L"");
        FillList(s, dialog);
        return;
    }
    std::vector<std::wstring> names;
    const auto selected = SelectedFiles(s, dialog);
    // With several files highlighted, the answer is made from the list rows and not from the edit,
    // which holds only one name. The rows come from the folder on show, so s.folder stays as it
    // is.
    if ((ofn.Flags & OFN_ALLOWMULTISELECT) && !s.save && selected.size() > 1) {
        for (const Entry* e : selected)
            names.push_back(e->name);
    } else {
        // The typed text may be a plain name, a relative path or an absolute one; Join settles all
        // three into one full path for the checks below.
        std::wstring full = Join(s.folder, typed);
        if (IsFolder(full)) {
            SetDlgItemTextW(dialog, kFileDialogName, L"");
            Navigate(s, dialog, full);
            return;
        }
        const std::wstring name = NameOf(full);
        // The default extension is added only to a name without a dot. With "txt", saving "notes"
        // gives "notes.txt", but opening "notes" keeps the name if that very file exists. This
        // must precede the checks, which have to test the final name.
        if (ofn.lpstrDefExt && *ofn.lpstrDefExt && name.find(L'.') == std::wstring::npos &&
            (s.save || !IsFile(full)))
            full += std::wstring(L".") + ofn.lpstrDefExt;
        const std::wstring folder = ParentOf(full);
        // Either flag requires the folder to exist. Testing it before the file gives the user the
        // more exact message.
        if ((ofn.Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(folder)) {
            Warn(s, dialog, typed + L"\nPath does not exist.\nCheck the path and try again.", MB_OK | MB_ICONWARNING);
            return;
        }
        if (!s.save && (ofn.Flags & OFN_FILEMUSTEXIST) && !IsFile(full)) {
            Warn(s, dialog, NameOf(full) + L"\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
            return;
        }
        // Any answer but Yes returns with the dialog still open, so the user can pick another
        // name.
        if (s.save && (ofn.Flags & OFN_OVERWRITEPROMPT) && IsFile(full) &&
            !Warn(s, dialog, NameOf(full) + L" already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING,
                L"Confirm Save As"))
            return;
        // The typed path may lead out of the folder on show. WriteResult joins s.folder with the
        // bare name, so both have to come from the checked path.
        s.folder = folder;
        names.push_back(NameOf(full));
    }
    // The same condition under which RunFileDialog creates the check box. Without the box, the
    // caller's flag is left alone.
    if (!s.save && !(ofn.Flags & OFN_HIDEREADONLY)) {
        if (IsDlgButtonChecked(dialog, kFileDialogReadOnly) == BST_CHECKED)
            ofn.Flags |= OFN_READONLY;
        else
            ofn.Flags &= ~OFN_READONLY;
    }
    const LRESULT filter = SendDlgItemMessageW(dialog, kFileDialogFilter, CB_GETCURSEL, 0, 0);
    // nFilterIndex counts from 1, the combo box from 0. If nothing is chosen, the caller's value
    // stays.
    if (filter >= 0)
        ofn.nFilterIndex = static_cast<DWORD>(filter + 1);
    // A buffer that is too small closes the dialog with -1. WriteResult has already recorded the
    // reason, so RunFileDialog does not replace it with its general error.
    EndDialog(dialog, WriteResult(s, names) ? IDOK : -1);
}

// Works out the starting folder, file name and filter from the caller's structure, then fills the
// list. The filter has to be selected before FillList, which reads it back from the combo box.
void InitFileDialog(FileDialogState& s, HWND dialog)
{
    OPENFILENAMEW& ofn = *s.ofn;
    // The length is bounded by nMaxFile, so a buffer without a terminator is not read past its
    // end.
    std::wstring proposed = ofn.lpstrFile && ofn.nMaxFile ? std::wstring(ofn.lpstrFile, wcsnlen(ofn.lpstrFile, ofn.nMaxFile)) : L"";
    std::wstring start = ofn.lpstrInitialDir && *ofn.lpstrInitialDir ? Join(CurrentFolder(), ofn.lpstrInitialDir) : L"";
    // A proposed name with a path in it decides the folder, taken relative to the initial one.
    // With "/home" and "docs/a.txt" the dialog opens in "/home/docs" and the edit shows "a.txt".
    if (!proposed.empty() && proposed.find_first_of(L"/\\") != std::wstring::npos) {
        const std::wstring full = Join(start.empty() ? CurrentFolder() : start, proposed);
        start = ParentOf(full);
        proposed = NameOf(full);
    }
    if (start.empty() || !IsFolder(start))
        start = CurrentFolder();
    s.folder = start;
    HWND combo = GetDlgItem(dialog, kFileDialogFilter);
    for (const Filter& f : s.filters)
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f.description.c_str()));
    // The caller's index counts from 1. Both 0 and a number past the end select the first filter.
    const DWORD index = ofn.nFilterIndex ? ofn.nFilterIndex - 1 : 0;
    SendMessageW(combo, CB_SETCURSEL, index < s.filters.size() ? index : 0, 0);
    if (!s.save && !(ofn.Flags & OFN_HIDEREADONLY))
        CheckDlgButton(dialog, kFileDialogReadOnly, (ofn.Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
    SetDlgItemTextW(dialog, kFileDialogName, proposed.c_str());
    FillList(s, dialog);
}

INT_PTR FileDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<FileDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        s = reinterpret_cast<FileDialogState*>(lParam);
        // Stored before InitFileDialog, so that notifications raised while the controls are filled
        // can find the state.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        InitFileDialog(*s, dialog);
        SetFocus(GetDlgItem(dialog, kFileDialogName));
        // FALSE tells the dialog manager to keep the focus just set on the name edit rather than
        // move it to the first control.
        return FALSE;
    }
    if (!s || message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == IDOK) {
        OnOk(*s, dialog);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    if (id == kFileDialogFilter && code == CBN_SELCHANGE) {
        // Choosing a file type ends the hold of a typed wildcard, which would otherwise still take
        // precedence in CurrentPatterns.
        s->typedPattern.clear();
        FillList(*s, dialog);
        return TRUE;
    }
    if (id == kFileDialogList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        // The caret row is the one last clicked, and it serves both the single and the extended
        // selection style of the list.
        const LRESULT index = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETCARETINDEX, 0, 0);
        const Entry* e = EntryAt(*s, dialog, index);
        if (!e)
            return TRUE;
        if (code == LBN_SELCHANGE) {
            // Clicking a file copies its name to the edit; clicking a folder leaves the edit as it
            // is.
            if (!e->folder)
                SetDlgItemTextW(dialog, kFileDialogName, e->name.c_str());
        } else if (e->folder) {
            // The new path is a separate string, built before Navigate replaces the entries. e
            // points into the old ones and must not be used after this call.
            Navigate(*s, dialog, e->parent ? ParentOf(s->folder) : Join(s->folder, e->name));
        } else {
            SetDlgItemTextW(dialog, kFileDialogName, e->name.c_str());
            // A double click on a file takes the same path as typing its name and pressing OK,
            // with all of OnOk's checks.
            OnOk(*s, dialog);
        }
        return TRUE;
    }
    return FALSE;
}

// Shared body of the open and save dialogs: checks the structure, builds the template, runs the
// dialog and turns its result into TRUE or FALSE. The answer itself has been written to the
// caller's structure by OnOk before the dialog closes.
BOOL RunFileDialog(LPOPENFILENAMEW ofn, bool save)
{
    lastDialogError = 0;
    // Only the fields before pvReserved are required, so the shorter form of the structure that
    // ends there is accepted too.
    if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEW, pvReserved)) {
        lastDialogError = CDERR_STRUCTSIZE;
        return FALSE;
    }
    FileDialogState s;
    s.ofn = ofn;
    s.save = save;
    s.caption = ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : (save ? L"Save As" : L"Open");
    s.filters = ParseFilters(ofn->lpstrFilter);
    // InitFileDialog and OnOk repeat this condition before they touch the check box; the three
    // must stay in step.
    const bool readOnlyBox = !save && !(ofn->Flags & OFN_HIDEREADONLY);
    // Extended selection is offered for opening only. Saving always yields one name.
    const DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT |
                            ((ofn->Flags & OFN_ALLOWMULTISELECT) && !save ? LBS_EXTENDEDSEL : 0);
    DialogTemplate t;
    t.caption = s.caption;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 440;
    t.cy = 306;
    t.items = {
        VisibleItem(L"Static", -1, L"Look in:", 10, 12, 70, 18, SS_LEFT),
        VisibleItem(L"Static", kFileDialogFolder, L"", 84, 12, 346, 18, SS_LEFT),
        VisibleItem(L"ListBox", kFileDialogList, L"", 10, 36, 420, 166, listStyle),
        VisibleItem(L"Static", -1, L"File name:", 10, 216, 76, 18, SS_LEFT),
        VisibleItem(L"Edit", kFileDialogName, L"", 90, 212, 250, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        VisibleItem(L"Static", -1, L"Files of type:", 10, 246, 76, 18, SS_LEFT),
        VisibleItem(L"ComboBox", kFileDialogFilter, L"", 90, 242, 250, 160, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP),
        VisibleItem(L"Button", IDOK, save ? L"Save" : L"Open", 350, 212, 80, 24, BS_DEFPUSHBUTTON | WS_TABSTOP),
        VisibleItem(L"Button", IDCANCEL, L"Cancel", 350, 242, 80, 24, BS_PUSHBUTTON | WS_TABSTOP),
    };
    if (readOnlyBox)
        t.items.push_back(VisibleItem(L"Button", kFileDialogReadOnly, L"Open as read-only", 90, 274, 200, 20,
                                      BS_AUTOCHECKBOX | WS_TABSTOP));
    const INT_PTR result = DialogBoxIndirectParamW(nullptr, &t, ofn->hwndOwner, &FileDialogProc, reinterpret_cast<LPARAM>(&s));
    // A result of -1 without a recorded error means the dialog could not be run. If WriteResult
    // set a code, that one is kept.
    if (result == -1 && !lastDialogError)
        lastDialogError = CDERR_INITIALIZATION;
    return result == IDOK;
}

// State of one folder browser run. folder is the one whose subfolders are listed, while chosen is
// filled only when OK accepts a path. The rows refer to entries by index, as in the file dialog.
struct FolderDialogState {
    BROWSEINFOW* info = nullptr;
    std::wstring folder;
    std::wstring chosen;
    std::vector<Entry> entries;
};

void FillFolders(FolderDialogState& s, HWND dialog)
{
    // Null patterns make ListFolder leave out the files.
    s.entries = ListFolder(s.folder, nullptr);
    HWND list = GetDlgItem(dialog, kFileDialogList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < s.entries.size(); ++i) {
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(DisplayText(s.entries[i]).c_str()));
        SendMessageW(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(i));
    }
    // The edit starts with the path of the open folder, so pressing OK straight away chooses that
    // folder.
    SetDlgItemTextW(dialog, kFileDialogName, s.folder.c_str());
}

// Gives the entry of the selected row, or null if there is none. The pointer is valid until
// FillFolders runs again.
const Entry* FolderAt(FolderDialogState& s, HWND dialog)
{
    const LRESULT index = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETCURSEL, 0, 0);
    if (index < 0)
        return nullptr;
    const LRESULT data = SendDlgItemMessageW(dialog, kFileDialogList, LB_GETITEMDATA, static_cast<WPARAM>(index), 0);
    return data >= 0 && static_cast<std::size_t>(data) < s.entries.size() ? &s.entries[static_cast<std::size_t>(data)]
                                                                          : nullptr;
}

INT_PTR FolderDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* s = reinterpret_cast<FolderDialogState*>(GetWindowLongPtrW(dialog, DWLP_USER));
    if (message == WM_INITDIALOG) {
        s = reinterpret_cast<FolderDialogState*>(lParam);
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        FillFolders(*s, dialog);
        return TRUE;
    }
    if (!s || message != WM_COMMAND)
        return FALSE;
    const int id = LOWORD(wParam);
    const int code = HIWORD(wParam);
    if (id == kFileDialogList && code == LBN_DBLCLK) {
        if (const Entry* e = FolderAt(*s, dialog)) {
            // e must not be used after FillFolders, which replaces the entries it points into.
            s->folder = e->parent ? ParentOf(s->folder) : Join(s->folder, e->name);
            FillFolders(*s, dialog);
        }
        return TRUE;
    }
    if (id == kFileDialogList && code == LBN_SELCHANGE) {
        // A single click only puts the row's full path in the edit. The list stays in the open
        // folder, and OK then takes the path from the edit.
        if (const Entry* e = FolderAt(*s, dialog))
            SetDlgItemTextW(dialog, kFileDialogName,
                (e->parent ? ParentOf(s->folder) : Join(s->folder, e->name)).c_str());
        return TRUE;
    }
    if (id == IDOK) {
        // The path in the edit is the answer: the selected folder, the open one, or one typed.
        const std::wstring typed = ItemText(dialog, kFileDialogName);
        // An empty edit stands for the open folder. A relative path is resolved against it: "docs"
        // in "/home" gives "/home/docs".
        const std::wstring path = typed.empty() ? s->folder : Join(s->folder, typed);
        if (!IsFolder(path)) {
            MessageBoxW(dialog, (typed + L"\nThe folder does not exist.").c_str(), L"Browse For Folder", MB_OK | MB_ICONWARNING);
            // The dialog stays open after the warning, so the path can be corrected.
            return TRUE;
        }
        s->chosen = path;
        EndDialog(dialog, IDOK);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    }
    return FALSE;
}

// Reads back the path that ILCreateFromPathW stored in the first item of a list. A null or empty
// list gives an empty string.
std::wstring PathOfList(PCIDLIST_ABSOLUTE list)
{
    if (!list || list->mkid.cb < sizeof(USHORT))
        return {};
    // An item's cb counts its own two bytes as well, so they are taken off to get the size of the
    // path. The copy includes the stored terminator, and the resize below cuts the string there.
    const std::size_t bytes = list->mkid.cb - sizeof(USHORT);
    std::wstring path(bytes / sizeof(wchar_t), L'\0');
    std::memcpy(path.data(), list->mkid.abID, path.size() * sizeof(wchar_t));
    path.resize(std::wcslen(path.c_str()));
    return path;
}

} // namespace

BOOL GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, false);
}

BOOL GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, true);
}

DWORD CommDlgExtendedError()
{
    return lastDialogError;
}

LPVOID CoTaskMemAlloc(SIZE_T size)
{
    // A request for 0 bytes still gets a real block, so null means only that memory ran out.
    // Blocks are released with CoTaskMemFree.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(LPVOID block)
{
    std::free(block);
}

// Builds an item list that holds the path as plain text. The caller owns the block and releases it
// with ILFree. Null comes back for a null path, one too long for an item, or lack of memory.
PIDLIST_ABSOLUTE ILCreateFromPathW(LPCWSTR path)
{
    if (!path)
        return nullptr;
    const std::size_t chars = std::wcslen(path) + 1;
    const std::size_t bytes = chars * sizeof(wchar_t);
    // One item holding the path, then the terminating empty item.
    if (bytes + sizeof(USHORT) > 0xFFFF)
        return nullptr;
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(USHORT) + bytes + sizeof(USHORT)));
    if (!block)
        return nullptr;
    // cb covers the size field and the path but not the closing empty item, which therefore goes
    // at block + cb. With a four-byte wchar_t, "/a" takes 12 bytes, so cb is 14 and the block 16.
    const USHORT cb = static_cast<USHORT>(sizeof(USHORT) + bytes);
    std::memcpy(block, &cb, sizeof cb);
    std::memcpy(block + sizeof(USHORT), path, bytes);
    const USHORT end = 0;
    std::memcpy(block + cb, &end, sizeof end);
    return reinterpret_cast<PIDLIST_ABSOLUTE>(block);
}

void ILFree(PIDLIST_ABSOLUTE list)
{
    CoTaskMemFree(list);
}

// The caller's buffer must hold MAX_PATH characters, as its size is not passed in. A path that
// would not fit with its terminator is refused rather than cut, leaving an empty string.
BOOL SHGetPathFromIDListW(PCIDLIST_ABSOLUTE list, LPWSTR path)
{
    if (!path)
        return FALSE;
    const std::wstring p = PathOfList(list);
    if (p.empty() || p.size() >= MAX_PATH) {
        path[0] = 0;
        return FALSE;
    }
    std::wmemcpy(path, p.c_str(), p.size() + 1);
    return TRUE;
}

// Lets the user pick a folder and returns it as an item list that the caller must free. Null means
// cancel, a dialog that could not be run, or a list that could not be built.
PIDLIST_ABSOLUTE SHBrowseForFolderW(LPBROWSEINFOW info)
{
    if (!info)
        return nullptr;
    FolderDialogState s;
    s.info = info;
    const std::wstring root = PathOfList(info->pidlRoot);
    // Browsing starts at the given root if it is an existing folder, otherwise in the current
    // folder. Normalise gives the form that ParentOf needs.
    s.folder = !root.empty() && IsFolder(root) ? Normalise(root) : Normalise(CurrentFolder());
    DialogTemplate t;
    t.caption = L"Browse For Folder";
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.cx = 360;
    t.cy = 330;
    t.items = {
        VisibleItem(L"Static", -1, info->lpszTitle ? info->lpszTitle : L"", 10, 8, 340, 34, SS_LEFT),
        VisibleItem(L"ListBox", kFileDialogList, L"", 10, 46, 340, 200,
                    LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP | LBS_NOINTEGRALHEIGHT),
        VisibleItem(L"Static", -1, L"Folder:", 10, 258, 60, 18, SS_LEFT),
        VisibleItem(L"Edit", kFileDialogName, L"", 70, 254, 280, 22, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL),
        VisibleItem(L"Button", IDOK, L"OK", 180, 292, 80, 26, BS_DEFPUSHBUTTON | WS_TABSTOP),
        VisibleItem(L"Button", IDCANCEL, L"Cancel", 270, 292, 80, 26, BS_PUSHBUTTON | WS_TABSTOP),
    };
    if (DialogBoxIndirectParamW(nullptr, &t, info->hwndOwner, &FolderDialogProc, reinterpret_cast<LPARAM>(&s)) != IDOK)
        return nullptr;
    if (info->pszDisplayName) {
        // NameOf gives an empty string for the root, so "/" is shown as itself.
        const std::wstring name = s.chosen == L"/" ? s.chosen : NameOf(s.chosen);
        // The display name buffer is taken to hold MAX_PATH characters; a longer name is cut to
        // leave room for the terminator.
        const std::size_t n = std::min<std::size_t>(name.size(), MAX_PATH - 1);
        std::wmemcpy(info->pszDisplayName, name.data(), n);
        info->pszDisplayName[n] = 0;
    }
    return ILCreateFromPathW(s.chosen.c_str());
}
