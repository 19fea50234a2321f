// The PTZ panel's presets, cruises and tours: the selected channel's preset list and its
// ".Preset" file, the cruise documents of the channels and their ".Cruise" files, the preset
// calls, and tours stepping on window timers whose ids are the channel keys.
#include "devices/PtzControlDlg.h"

#include "devices/DeviceTreeServices.h"
#include "devices/PtzFiles.h"
#include "devices/SetPresetDlg.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "win/Utf.h"
#include "skin/OperatorDialogs.h"
#include "skin/SkinServices.h"

#include <cstring>

// Uses host unchecked, so its callers test it for null first. The login user and server are part
// of the path, so a change of either leads to other files.
CString CPTZControlDlg::PtzPath(const std::string& deviceId, int channel, const wchar_t* extension)
{
    return PtzFilePath(host->ProgramFolder(), host->LoginUser(), host->LoginServer(), deviceId, channel, extension);
}

// ---- presets ----

void CPTZControlDlg::SetPresetList(const tagPresetEntry* records, unsigned char count)
{
    // FillPresetLists takes presetLock again while it is held here, so the lock must let its own
    // thread re-enter.
    CLockGuard guard(presetLock);
    presets.clear();
    if (records != nullptr && count > 0)
        presets = ReadPresetRecords(records, static_cast<std::size_t>(count) * sizeof(tagPresetEntry));
    // The map is replaced in any case, but the visible lists are refilled only for a selected pane
    // with a stream.
    if (host != nullptr && host->GetSelectedWindow() != -1 && SelectedPaneHasStream())
        FillPresetLists();
}

// Merges the camera's answer into the channel's file, whichever channel is selected, and updates
// the panel only when that channel is the one shown. A failed answer leaves the file alone but
// empties the shown list.
void CPTZControlDlg::TakeCameraPresets(const std::string& deviceId, int channel, const tagPresetEntry* records,
                                       unsigned char count, bool success)
{
    if (host == nullptr)
        return;
    std::map<int, tagPresetEntry> kept;
    if (success) {
        // The camera's list gives the names of the numbers it lists. A preset of the file that it
        // does not list is kept: a camera that has lost a preset set here does not contradict it.
        const CString path = PtzPath(deviceId.c_str(), channel, L".Preset");
        if (!ReadPresetFile(path, kept))
            kept.clear();
        // With 1 and 5 in the file and 5 and 7 from the camera, the result is 1, 5 and 7, and 5
        // carries the camera's name.
        if (records != nullptr)
            for (const auto& [number, entry] :
                 ReadPresetRecords(records, static_cast<std::size_t>(count) * sizeof(tagPresetEntry)))
                kept[number] = entry;
        WritePresetFile(path, kept);
    }
    std::string selected;
    int selectedChannel = 0;
    // The answer can arrive after another channel was selected; without this test its presets
    // would replace the ones shown for that other channel.
    if (GetSelectedChannel(selected, selectedChannel) && selected == deviceId && selectedChannel == channel) {
        const std::string bytes = PresetRecordsBytes(kept);
        SetPresetList(reinterpret_cast<const tagPresetEntry*>(bytes.data()),
                      static_cast<unsigned char>(bytes.size() / sizeof(tagPresetEntry)));
    }
}

// Rebuilds the combo and the dialog's rows from the map. Either target can be absent, so both are
// tested at each use, and the lock keeps the map from changing during the walk.
void CPTZControlDlg::FillPresetLists()
{
    CLockGuard guard(presetLock);
    if (presetCombo.GetSafeHwnd() != nullptr)
        presetCombo.ResetContent();
    if (presetDlg != nullptr)
        presetDlg->ClearRows();
    for (const auto& [number, entry] : presets) {
        const CString name(Utf8ToWide(std::string(PresetName(entry))).c_str());
        if (presetCombo.GetSafeHwnd() != nullptr)
            presetCombo.InsertStringNumericOrder(PresetComboText(number, name));
        if (presetDlg != nullptr)
            presetDlg->AppendRow(number, name);
    }
    if (presetDlg != nullptr)
        presetDlg->SortRows();
    if (presetCombo.GetSafeHwnd() != nullptr)
        presetCombo.SetWindowText(L"");
}

void CPTZControlDlg::StorePresetEntry(tagPresetEntry entry)
{
    CLockGuard guard(presetLock);
    presets[PresetNumber(entry)] = entry;
}

void CPTZControlDlg::RemovePresetEntry(tagPresetEntry entry)
{
    CLockGuard guard(presetLock);
    presets.erase(PresetNumber(entry));
}

// Writes the map of the shown presets under whatever channel the caller names, so the caller must
// pass the channel the map belongs to.
BOOL CPTZControlDlg::SavePresetFile(const char* deviceId, int channel)
{
    if (host == nullptr || deviceId == nullptr)
        return FALSE;
    CLockGuard guard(presetLock);
    return WritePresetFile(PtzPath(deviceId, channel, L".Preset"), presets) ? TRUE : FALSE;
}

void CPTZControlDlg::LoadPresetFile()
{
    std::string deviceId;
    int channel = 0;
    if (host == nullptr || !GetSelectedChannel(deviceId, channel))
        return;
    std::map<int, tagPresetEntry> read;
    if (!ReadPresetFile(PtzPath(deviceId, channel, L".Preset"), read))
        read.clear();
    const std::string bytes = PresetRecordsBytes(read);
    SetPresetList(reinterpret_cast<const tagPresetEntry*>(bytes.data()),
                  static_cast<unsigned char>(bytes.size() / sizeof(tagPresetEntry)));
}

void CPTZControlDlg::AddPendingPresetToCombo()
{
    int number = 0;
    CString name;
    if (presetDlg == nullptr || !presetDlg->GetPendingPreset(number, name) || number <= 0 || name.IsEmpty())
        return;
    presetCombo.InsertStringNumericOrder(PresetComboText(number, name));
}

void CPTZControlDlg::ReplacePendingPresetInCombo()
{
    int number = 0;
    CString name;
    if (presetDlg == nullptr || !presetDlg->GetPendingPreset(number, name) || number <= 0 || name.IsEmpty())
        return;
    CString prefix;
    // The two trailing spaces keep the prefix search exact: for preset 1 it looks for "1  ", which
    // does not match an entry that begins with "12".
    prefix.Format(L"%d  ", number);
    const int found = presetCombo.FindString(-1, prefix);
    if (found < 0)
        return;
    // The combo text contains the name, so a changed name means deleting the entry and inserting
    // it anew. One that was not found is not added.
    presetCombo.DeleteString(static_cast<UINT>(found));
    presetCombo.InsertStringNumericOrder(PresetComboText(number, name));
}

void CPTZControlDlg::RemovePendingPresetFromCombo()
{
    if (presetDlg == nullptr)
        return;
    const int number = presetDlg->pendingNumber;
    // The pending values are cleared before the search, so a later answer cannot act on them again
    // even when the combo has no such entry.
    presetDlg->pendingNumber = 0;
    presetDlg->pendingName.Empty();
    if (number <= 0)
        return;
    CString prefix;
    prefix.Format(L"%d  ", number);
    const int found = presetCombo.FindString(-1, prefix);
    if (found >= 0)
        presetCombo.DeleteString(static_cast<UINT>(found));
}

// Shows an accepted change in the combo and the dialog. For a set, pendingOperation tells two
// cases apart: 1 adds an entry and 2 replaces one; a delete needs no such mark.
void CPTZControlDlg::OnPresetCommandDone(int operation)
{
    // A call changes no list, and leaving here keeps pendingOperation for an edit whose answer is
    // still to come.
    if (operation == PRESET_CALL)
        return;
    if (presetDlg != nullptr && operation == PRESET_SET) {
        if (pendingOperation == 1) {
            AddPendingPresetToCombo();
            presetDlg->AppendPendingRow();
        } else if (pendingOperation == 2) {
            ReplacePendingPresetInCombo();
            presetDlg->ReplacePendingRow();
        }
    } else if (presetDlg != nullptr && operation == PRESET_DELETE) {
        RemovePendingPresetFromCombo();
        presetDlg->RemoveMarkedRow();
    }
    pendingOperation = 0;
}

void CPTZControlDlg::OnPresetCommandFailed()
{
    if (presetDlg != nullptr) {
        // The device refused the change the list, the map and the file already show: undo it.
        presetDlg->RevertLastChange();
        presetDlg->ShowOperateFailed();
    }
    pendingOperation = 0;
}

BOOL CPTZControlDlg::ParsePresetComboText(int& number, CString& name)
{
    CString text;
    presetCombo.GetWindowText(text);
    if (text.IsEmpty())
        return FALSE;
    // The leading colons are needed: the member of the same name hides the free function that
    // splits the text.
    return ::ParsePresetComboText(text, number, name) ? TRUE : FALSE;
}

void CPTZControlDlg::OnMoveToPreset()
{
    CString text;
    presetCombo.GetWindowText(text);
    if (text.IsEmpty()) {
        SkinPrompt(this, L"please select an item!", MB_ICONWARNING);
        return;
    }
    CallSelectedPreset(PRESET_CALL);
}

void CPTZControlDlg::CallSelectedPreset(int operation)
{
    if (host == nullptr || host->GetSelectedWindow() == -1 || !SelectedPaneHasStream())
        return;
    int number = 0;
    CString name;
    if (!ParsePresetComboText(number, name))
        return;
    std::string deviceId;
    int channel = 0;
    if (!GetSelectedChannel(deviceId, channel))
        return;
    // The command is posted before the file is written, so a failed write does not hold back the
    // preset call.
    host->PostLogicCommand(MakePresetRecord(deviceId, channel, operation, number, WideToUtf8(name.GetString())));
    if (SavePresetFile(deviceId.c_str(), channel))
        OnPresetCommandDone(PRESET_CALL);
}

void CPTZControlDlg::OnPresetSettings()
{
    if (presetDlg == nullptr || presetDlg->GetSafeHwnd() == nullptr || host == nullptr)
        return;
    OpenOrRaise(presetDlg->GetSafeHwnd(), [this] {
        presetDlg->ResetForShow();
        CRect own;
        presetDlg->GetWindowRect(&own);
        const CRect view = host->MainViewRect();
        const int x = view.left + (view.Width() - own.Width()) / 2;
        const int y = view.top + (view.Height() - own.Height()) / 2;
        presetDlg->SetWindowPos(nullptr, x, y, own.Width(), own.Height(), SWP_NOZORDER | SWP_SHOWWINDOW);
        presetDlg->SetFocus();
    });
}

// ---- cruises ----

void CPTZControlDlg::StoreCruiseConfig(const char* text, int key)
{
    if (text == nullptr || key == -1)
        return;
    {
        // A tour keeps a pointer to a cruise inside its document, so the test for a tour and the
        // replacement happen under one hold of the lock.
        CLockGuard guard(cruiseLock);
        // The document being toured stays until its tour ends.
        if (tours.count(key) != 0)
            return;
        // The map holds plain owning pointers: erasing the entry alone would leak the old
        // document.
        if (const auto old = cruises.find(key); old != cruises.end()) {
            delete old->second;
            cruises.erase(old);
        }
        auto* document = new XMLCruiseConfig;
        if (document->LoadFromText(text) != 0)
            document->LoadFromText("");
        cruises[key] = document;
        if (host != nullptr && host->GetSelectedWindow() != -1 && SelectedPaneHasStream())
            RefreshCruiseCombo();
    }
}

// The lock is released on return, so a caller that goes on to use the document has to hold
// cruiseLock itself, as RefreshCruiseCombo and StartTour do.
XMLCruiseConfig* CPTZControlDlg::GetSelectedCruiseConfig()
{
    const int key = GetSelectedChannelKey();
    if (key < 0)
        return nullptr;
    CLockGuard guard(cruiseLock);
    const auto found = cruises.find(key);
    return found != cruises.end() ? found->second : nullptr;
}

int CPTZControlDlg::RemoveSelectedCruiseConfig()
{
    const int key = GetSelectedChannelKey();
    if (key < 0)
        return 0;
    CLockGuard guard(cruiseLock);
    if (const auto found = cruises.find(key); found != cruises.end()) {
        delete found->second;
        cruises.erase(found);
    }
    return 1;
}

void CPTZControlDlg::RefreshCruiseCombo()
{
    CLockGuard guard(cruiseLock);
    if (cruiseCombo.GetSafeHwnd() != nullptr)
        cruiseCombo.ResetContent();
    const bool editor = cruiseDlg != nullptr && cruiseDlg->EditorWindow() != nullptr;
    if (editor)
        cruiseDlg->ClearCruiseNames();
    XMLCruiseConfig* document = GetSelectedCruiseConfig();
    if (document == nullptr)
        return;
    const auto tour = tours.find(ChannelKeyOfSelectedPane());
    const int running = tour != tours.end() && tour->second.cruise != nullptr ? tour->second.cruise->id : -1;
    for (XMLCruise* cruise = document->FirstCruise(); cruise != nullptr; cruise = document->NextCruise()) {
        const CString name(Utf8ToWide(FieldText(cruise->name)).c_str());
        CString text;
        text.Format(L"%d  %s", cruise->id, name.GetString());
        const int index = cruiseCombo.GetSafeHwnd() != nullptr ? cruiseCombo.InsertStringNumericOrder(text) : -1;
        // The editor gets the bare name, while the combo's text starts with the id that StartTour
        // later parses back out, as in "3  Night round".
        if (editor)
            cruiseDlg->InsertCruiseName(name);
        // The running cruise is shown where it sits in the sorted list.
        if (cruise->id == running && index >= 0)
            cruiseCombo.SetCurSel(index);
    }
}

void CPTZControlDlg::LoadCruiseFile()
{
    std::string deviceId;
    int channel = 0;
    if (host == nullptr || !GetSelectedChannel(deviceId, channel))
        return;
    const CString path = PtzPath(deviceId, channel, L".Cruise");
    // The file is read into a temporary document and printed again, and the text goes through
    // StoreCruiseConfig. It so takes the same way in as a cruise text from a logic record,
    // including the check for a running tour.
    XMLCruiseConfig probe;
    if (!ReadCruiseFile(path, probe))
        return;
    // The file's text, as read, becomes the channel's document.
    std::vector<char> text(XML_CRUISE_TEXT_SIZE + 1, 0);
    int counter = 0;
    if (probe.SaveToBuffer(text.data(), &counter) != 0)
        text.assign(text.size(), 0);
    StoreCruiseConfig(text.data(), MakeChannelKey(deviceId, channel));
}

void CPTZControlDlg::SaveCruiseFile()
{
    if (host == nullptr || host->GetCurrentWindow() == -1 || !SelectedPaneHasStream() ||
        !IsSelectedWindowStreamActive())
        return;
    std::string deviceId;
    int channel = 0;
    if (!GetSelectedChannel(deviceId, channel))
        return;
    // Starts as failure, so a channel without a document is reported as not saved.
    int result = -1;
    {
        CLockGuard guard(cruiseLock);
        const auto found = cruises.find(ChannelKeyOfSelectedPane());
        if (found != cruises.end())
            result = WriteCruiseFile(PtzPath(deviceId, channel, L".Cruise"), *found->second);
    }
    if (cruiseDlg == nullptr)
        return;
    // A document too long to print is refused like a file that cannot be written.
    if (result == 0)
        cruiseDlg->OnCruiseSaved();
    else
        cruiseDlg->OnCruiseSaveFailed();
}

void CPTZControlDlg::OnCruiseSettings()
{
    if (cruiseDlg == nullptr || cruiseDlg->EditorWindow() == nullptr || host == nullptr)
        return;
    const HWND editor = cruiseDlg->EditorWindow();
    OpenOrRaise(editor, [this, editor] {
        RECT own{};
        ::GetWindowRect(editor, &own);
        const int width = own.right - own.left;
        const int height = own.bottom - own.top;
        const CRect view = host->MainViewRect();
        ::SetWindowPos(editor, nullptr, view.left + (view.Width() - width) / 2, view.top + (view.Height() - height) / 2,
                       width, height, SWP_NOZORDER | SWP_SHOWWINDOW);
        cruiseDlg->FillCruiseNames();
        cruiseDlg->FillPresetChoices();
        cruiseDlg->SelectFirstCruise();
        cruiseDlg->RegisterStayEditor();
    });
}

// ---- tours ----

bool CPTZControlDlg::IsTourRunning(int key)
{
    CLockGuard guard(cruiseLock);
    return tours.count(key) != 0;
}

int CPTZControlDlg::RunningCruiseId(int key)
{
    CLockGuard guard(cruiseLock);
    const auto tour = tours.find(key);
    return tour != tours.end() && tour->second.cruise != nullptr ? tour->second.cruise->id : -1;
}

void CPTZControlDlg::OnTourButton()
{
    if (tourRunning == 1) {
        const int key = GetSelectedChannelKey();
        if (key < 0)
            return;
        StopTour(key);
    } else {
        CString text;
        cruiseCombo.GetWindowText(text);
        if (text.IsEmpty()) {
            SkinPrompt(this, L"please select an item!", MB_ICONWARNING);
            return;
        }
        StartTour();
    }
    // Read after the start or stop, so a start that StartTour refused leaves the button unchecked.
    tourButton.checked = tourRunning;
    tourButton.Invalidate(FALSE);
}

void CPTZControlDlg::StartTour()
{
    CString text;
    cruiseCombo.GetWindowText(text);
    int cruiseId = 0;
    CString ignored;
    if (!::ParsePresetComboText(text, cruiseId, ignored))
        cruiseId = -1;
    CLockGuard guard(cruiseLock);
    XMLCruiseConfig* document = GetSelectedCruiseConfig();
    XMLCruise* cruise = document != nullptr ? document->FindCruise(cruiseId) : nullptr;
    const int key = ChannelKeyOfSelectedPane();
    std::string deviceId;
    int channel = 0;
    // Without a cruise or a channel to steer there is no tour: the button says so.
    if (cruise == nullptr || key < 0 || !FindChannelOfKey(key, deviceId, channel)) {
        tourRunning = 0;
        SetTourCaption(false);
        return;
    }
    tourRunning = 1;
    SetTourCaption(true);
    KillTour(key);
    Tour& tour = tours[key];
    tour.cruise = cruise;
    {
        // The listed numbers are copied because the map follows the selected channel, while the
        // tour goes on after another one is shown. cruiseLock is already held here, so code that
        // needs both locks has to take them in this order.
        CLockGuard presetGuard(presetLock);
        for (const auto& [number, entry] : presets)
            tour.presets.insert(number);
    }
    RunTourStep(key, NextListedPoint(tour, cruise->StartTour()));
}

// Returns the first point, from the given one on, whose preset the tour has listed, or null when
// as many tries as there are points find none. With points 4, 9 and 2 offered in turn and only 2
// listed, the third try returns it.
XMLPrePoint* CPTZControlDlg::NextListedPoint(Tour& tour, XMLPrePoint* from)
{
    // Points whose preset was not listed are passed over, not deleted: the document keeps them.
    const std::size_t count = tour.cruise->PrePoints().Size();
    XMLPrePoint* point = from;
    for (std::size_t tried = 0; point != nullptr && tried < count; ++tried) {
        if (tour.presets.count(point->code) != 0)
            return point;
        point = tour.cruise->NextTourPoint();
    }
    return nullptr;
}

// One step calls the preset and sets a timer for the stay there; OnTimer then asks for the next
// point. A null point does neither, so no further step follows.
void CPTZControlDlg::RunTourStep(int key, XMLPrePoint* point)
{
    if (point == nullptr)
        return;
    SendTourPresetCall(key, point->code, CString());
    // The stay is in seconds: 5 gives 5000 ms. A negative one is cut to 0 first, as the cast to
    // unsigned would turn it into a huge number.
    SetTimer(static_cast<UINT_PTR>(key), static_cast<UINT>(std::max(point->stay, 0)) * 1000u, nullptr);
}

void CPTZControlDlg::SendTourPresetCall(int key, int number, const CString& name)
{
    if (host == nullptr || host->GetSelectedWindow() == -1)
        return;
    std::string deviceId;
    int channel = 0;
    if (!FindChannelOfKey(key, deviceId, channel))
        return;
    // The preset map describes the selected channel, not necessarily the toured one: no file is
    // written here.
    host->PostLogicCommand(MakePresetRecord(deviceId, channel, PRESET_CALL, number, WideToUtf8(name.GetString())));
}

void CPTZControlDlg::OnTimer(UINT_PTR id)
{
    {
        CLockGuard guard(cruiseLock);
        // A timer message may still be queued after KillTour; the tour's entry is gone by then, so
        // the message is passed on without a step.
        const auto found = tours.find(static_cast<int>(id));
        if (found != tours.end()) {
            // A window timer repeats at its old interval, so it is stopped here and RunTourStep
            // sets it anew with the next point's stay.
            KillTimer(id);
            Tour& tour = found->second;
            RunTourStep(found->first, NextListedPoint(tour, tour.cruise->NextTourPoint()));
        }
    }
    CDialog::OnTimer(id);
}

// The timer is stopped only when an entry was erased, so an unknown key touches no other timer of
// the window.
void CPTZControlDlg::KillTour(int key)
{
    CLockGuard guard(cruiseLock);
    if (tours.erase(key) != 0 && GetSafeHwnd() != nullptr)
        KillTimer(static_cast<UINT_PTR>(key));
}

void CPTZControlDlg::StopTour(int key)
{
    KillTour(key);
    tourRunning = 0;
    SetTourCaption(false);
}

// While the selected channel's tour runs, its cruise stays the chosen one: another choice is put
// back by searching for the running id, for example "3  ".
void CPTZControlDlg::OnCruiseSelChange()
{
    CLockGuard guard(cruiseLock);
    if (tourRunning != 1)
        return;
    const auto tour = tours.find(GetSelectedChannelKey());
    if (tour == tours.end() || tour->second.cruise == nullptr)
        return;
    CString prefix;
    prefix.Format(L"%d  ", tour->second.cruise->id);
    cruiseCombo.SelectString(-1, prefix);
}

void CPTZControlDlg::OnCruiseSelChangeCommand()
{
    OnCruiseSelChange();
}

void CPTZControlDlg::StartStopTour(int tourNumber, int stop)
{
    // Tours step on the window's timers, and the tour is chosen in its cruise list.
    if (stop == 0)
        MakeWindow();
    {
        CLockGuard guard(cruiseLock);
        for (const auto& [key, tour] : tours)
            if (tour.cruise != nullptr && tour.cruise->id == tourNumber) {
                // KillTour erases the entry the loop stands on, so the loop has to end here;
                // stepping on from an erased entry is undefined.
                KillTour(key);
                break;
            }
        tourRunning = 0;
    }
    RefreshForSelectedWindow();
    if (stop != 0 || tourNumber < 1 || cruiseCombo.GetSafeHwnd() == nullptr || cruiseCombo.GetCount() < tourNumber)
        return;
    // List positions are counted from 1: tour 3 selects index 2, and the checks above keep the
    // index in range.
    cruiseCombo.SetCurSel(tourNumber - 1);
    StartTour();
    RefreshForSelectedWindow();
}

// Carries the answers in logic records to the panel. A record value of 0 means success, and codes
// without a case here are ignored.
void DispatchPtzEvent(CPTZControlDlg* panel, const LogicCommand& record)
{
    // Before its window is made the panel still keeps the lists and documents; the answers to
    // the preset and cruise dialogs have no dialog to go to.
    if (panel == nullptr)
        return;
    const bool success = record.value == 0;
    switch (record.code) {
    case LOGIC_CMD_PTZ_EXTENDED: {
        // The operation comes back in wide40. A failed call is ignored since it changed no preset,
        // and reverting then would undo an unrelated edit.
        const int operation = static_cast<int>(record.wide40);
        if (success)
            panel->OnPresetCommandDone(operation);
        else if (operation != PRESET_CALL)
            panel->OnPresetCommandFailed();
        break;
    }
    case LOGIC_CMD_PRESET_LIST: {
        const auto* entries = static_cast<const tagPresetEntry*>(PeekHeapPart(record.part1));
        // A list that names its channel goes to that channel; one that does not is the shown one's.
        const std::string_view listed = FieldText(record.deviceId);
        if (!listed.empty()) {
            // For a list that names its device, wide32 carries the channel, because the channel
            // field holds the entry count in its low byte: 0x0103 gives 3 entries.
            panel->TakeCameraPresets(std::string(listed), static_cast<int>(record.wide32), entries,
                                     static_cast<unsigned char>(record.channel & 0xFF), success);
            break;
        }
        if (success && entries != nullptr)
            panel->SetPresetList(entries, static_cast<unsigned char>(record.channel & 0xFF));
        else
            panel->SetPresetList(nullptr, 0);
        break;
    }
    case LOGIC_CMD_CRUISE_CONFIG: {
        const auto* text = static_cast<const char*>(PeekHeapPart(record.part1));
        const std::string_view deviceId = FieldText(record.deviceId);
        if (!success || text == nullptr || deviceId.empty() || record.channel < 0)
            break;
        // The length is capped at XML_CRUISE_TEXT_SIZE, so a text without a closing zero is not
        // read beyond that, and the copy adds the zero StoreCruiseConfig needs.
        const std::string bounded(text, strnlen(text, XML_CRUISE_TEXT_SIZE));
        panel->StoreCruiseConfig(bounded.c_str(), MakeChannelKey(deviceId, record.channel));
        break;
    }
    case LOGIC_CMD_CRUISE_RESULT:
        if (panel->cruiseDlg != nullptr) {
            if (success)
                panel->cruiseDlg->OnCruiseSaved();
            else
                panel->cruiseDlg->OnCruiseSaveFailed();
        }
        break;
    default:
        break;
    }
}
