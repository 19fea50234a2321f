// The device alarm board: the alarm sources of the device information list as status tiles laid
// over the list's area, a summary tile per host, device or iDms and, while it is expanded, one tile
// per alarm kind of its channels, zones or iDms channels. The board is paged; only the current page
// holds tile windows. Tiles are counted as they are made, then by timer 3 every second.

#include "AlarmDlg.h"

#include "alarm/engine/AlarmEngine.h"
#include "model/OrganizationCache.h"
#include "win/Menus.h"
#include "win/Utf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The smallest size of a cell in pixels. LayoutAlarmBoard divides the area by it to find the
// columns and rows, then enlarges the cells to use up the remainder.
constexpr int kCellWidth = 90;
constexpr int kCellHeight = 85;
// Marks the cell that stands for a source as a whole rather than for one alarm kind. Layout,
// counting and clicks all tell summary tiles from kind tiles by it.
constexpr int kSummaryCode = 7;

// A key the entry does not have gives 0, which is not the summary code, so such a cell is treated
// as a kind tile.
int CellCode(const tagDeviceInfoList& entry, int key)
{
    const auto found = entry.cells.find(key);
    return found != entry.cells.end() ? found->second.alarmCode : 0;
}

// The order of tiles: list position first, then cell key. RebindBoardTiles sorts by it, TileOf
// searches by the same order and RefreshBoardPage merges by it, so all three must change together.
bool Before(tagSourceAt at, int key, const CAlarmDlg::tagBoardTile& tile)
{
    return at < tile.at || (at == tile.at && key < tile.key);
}

// Five lines of 15 pixels: the window's own 12-point font would not fit them.
CFont& TileFont()
{
    // A window does not own the font it is given, so the font has to outlive the tiles, as a
    // static does. The handle test creates it on the first call and tries again if an earlier
    // creation failed.
    static CFont tileFont;
    if (tileFont.GetSafeHandle() == nullptr) {
        LOGFONTW face{};
        // A negative height asks for characters 12 pixels high; a positive one would include the
        // internal leading and give smaller letters.
        face.lfHeight = -12;
        wcscpy(face.lfFaceName, L"MS Shell Dlg");
        tileFont.CreateFontIndirect(&face);
    }
    return tileFont;
}

}  // namespace

// The board can be switched on and still be hidden, by largeInfo or by the alarm videos.
// LayoutAlarmBoard tests only the switch, so places are worked out while the board is hidden, but
// RefreshBoardPage makes windows only when this holds.
bool CAlarmDlg::BoardShown() const
{
    return largeInfo == 0 && !ShowsAlarmVideos() && (tileBoard != 0 || kindView == 2);
}

// boardTiles owns its windows through plain pointers, so each must be deleted before the vector is
// cleared. boardPlaces is left alone: a later RefreshBoardPage can make the page's tiles again
// from it.
void CAlarmDlg::DestroyTiles()
{
    tilesMade = false;
    for (tagBoardTile& tile : boardTiles)
        delete tile.window;
    boardTiles.clear();
    boardTilesRebind = false;
}

// Finds a tile by binary search, which needs boardTiles sorted by position and key. While a rebind
// is pending the stored positions may point at other entries, so nothing is found; call
// RebindBoardTiles first. Null also means that the cell is not on the current page.
CAlarmShowBtn* CAlarmDlg::TileOf(tagSourceAt at, int key) const
{
    if (boardTilesRebind)
        return nullptr;
    const auto found =
        std::lower_bound(boardTiles.begin(), boardTiles.end(), std::make_pair(at, key),
                         [](const tagBoardTile& tile, const std::pair<tagSourceAt, int>& cell) {
                             return tile.at < cell.first || (tile.at == cell.first && tile.key < cell.second);
                         });
    return found != boardTiles.end() && found->at == at && found->key == key ? found->window : nullptr;
}

// Brings the tiles back in line with a changed list. A position is good only for the list it was
// taken from, so each tile also carries its source's id, kind and channel; these find the entry
// again and give the new position. Windows survive with their selected and expanded flags. Code
// that reads a tile's position calls this first.
void CAlarmDlg::RebindBoardTiles()
{
    if (!boardTilesRebind)
        return;
    boardTilesRebind = false;
    // A tile goes with its window when its source is no longer listed.
    std::vector<tagBoardTile> kept;
    kept.reserve(boardTiles.size());
    for (tagBoardTile& tile : boardTiles) {
        const tagDeviceInfoList* owner = nullptr;
        for (const tagDeviceInfoList* entry : EntriesOf(tile.id.c_str())) {
            if (entry->kind != tile.kind || entry->channel != tile.channel)
                continue;
            const tagSourceAt at = PositionOf(*entry);
            // A source listed twice has two entries with the same id, kind and channel. The first
            // tile takes the first entry; the second tile with that key finds it taken and moves
            // on to the next entry, so no two tiles end up on one cell.
            const bool taken = std::any_of(kept.begin(), kept.end(), [&](const tagBoardTile& other) {
                return other.at == at && other.key == tile.key;
            });
            if (!taken) {
                owner = entry;
                break;
            }
        }
        if (owner == nullptr) {
            delete tile.window;
            continue;
        }
        tile.at = PositionOf(*owner);
        kept.push_back(std::move(tile));
    }
    // The new positions may run in another order than the old ones, and TileOf and the merge need
    // sorted tiles.
    std::sort(kept.begin(), kept.end(),
              [](const tagBoardTile& a, const tagBoardTile& b) { return Before(a.at, a.key, b); });
    boardTiles = std::move(kept);
    tilesMade = !boardTiles.empty();
}

// Appends one summary entry for the iDms, then one entry per channel with a cell for each iDms
// alarm code. The summary is listed even when no channel passes the rights and listing tests.
void CAlarmDlg::AddIDmsEntries(CFLiDms* idms, std::uint32_t department)
{
    if (idms == nullptr)
        return;
    tagDeviceInfoList head;
    head.kind = DEVINFO_IDMS;
    head.row = rowCounter;
    head.id = sourceIds.Add(idms->idmsId);
    head.channel = -1;
    head.department = department;
    head.cells[0].alarmCode = kSummaryCode;
    // The head is moved into the list next, so the id and department its channels share are read
    // from this copy.
    const tagDeviceInfoList headCopy = head;
    entries.push_back(std::move(head));

    std::vector<CFLiDmsChannel*> channels;
    for (CFLiDmsChannel* c = idms->GetChannel(idms->FirstChannelId()); c != nullptr && idms->IsChannelCursorValid();
         c = idms->NextChannel()) {
        if (static_cast<int>(channels.size()) >= kMaxNumbered)
            break;
        channels.push_back(c);
    }
    // Channels are listed by number, whatever order the cursor gave them in; the stable sort
    // leaves equal numbers in cursor order.
    std::stable_sort(channels.begin(), channels.end(),
                     [](CFLiDmsChannel* a, CFLiDmsChannel* b) { return a->number < b->number; });
    for (CFLiDmsChannel* channel : channels) {
        if (idms->rights.flag == 0 || IsSourceListed(headCopy.id, channel->number, DEVINFO_IDMS_CHANNEL) < 0)
            continue;
        tagDeviceInfoList entry;
        entry.kind = DEVINFO_IDMS_CHANNEL;
        entry.row = rowCounter;
        entry.id = headCopy.id;
        entry.channel = channel->number;
        entry.department = headCopy.department;
        // The key is the code plus 6, so code 1 gets key 7. UpdateTileCounts subtracts the same 6
        // to get the code back, so both places must agree.
        for (int code : kIDmsAlarmCodes)
            entry.cells[code + 6].alarmCode = code;
        entries.push_back(std::move(entry));
    }
}

// Works out which cells have a tile, and on which page and at which rectangle, without making any
// window. The result goes to boardPlaces and RefreshBoardPage then turns the current page into
// tiles. It has to run again when a summary is expanded or folded, since that moves the cells
// after it.
void CAlarmDlg::LayoutAlarmBoard()
{
    auto hidePageButtons = [&] {
        for (UINT id : {5067u, 5068u, 5069u, 5070u})
            ShowControl(id, false);
    };
    if (tileBoard == 0 && kindView != 2) {
        // Off: the tiles go, the list shows again.
        RefreshBoardPage();
        return;
    }
    if (deviceInfoList.GetSafeHwnd() == nullptr)
        return;
    // Whether a summary is expanded is read from its tile through TileOf below, which finds
    // nothing while a rebind is pending.
    RebindBoardTiles();
    CRect area;
    // The tiles are children of the dialog, so the list's screen rectangle is turned into dialog
    // coordinates.
    deviceInfoList.GetWindowRect(&area);
    ScreenToClient(&area);
    const int columns = area.Width() / kCellWidth;
    const int rows = area.Height() / kCellHeight;
    // An area smaller than one cell places nothing.
    if (columns <= 0 || rows <= 0) {
        boardPlaces.clear();
        boardPageCount = boardPage = -1;
        hidePageButtons();
        RefreshBoardPage();
        return;
    }
    // Spreads the leftover pixels over the cells. An area of 400 by 300 holds 4 columns and 3
    // rows; the 40 pixels left across add 10 to each width and the 45 left down add 15 to each
    // height, so a cell is 100 by 100.
    const int cellWidth = kCellWidth + (area.Width() % kCellWidth) / columns;
    const int cellHeight = kCellHeight + (area.Height() % kCellHeight) / rows;
    int pageCount = 1;
    int firstHighlight = 1;
    int column = 0, row = 0;
    bool placedAny = false;
    // Set by a summary and kept over the entries that follow it, until the next group head sets it
    // anew. Members must therefore come directly after their head in the list.
    bool expand = false;
    bool highlightFound = false;
    std::vector<tagBoardPlace> places;
    const SourceWalk sources = Sources();
    for (auto source = sources.begin(); source != sources.end(); ++source) {
        tagDeviceInfoList& entry = *source;
        const tagSourceAt at = source.At();
        for (auto& [key, cell] : entry.cells) {
            const bool summary = cell.alarmCode == kSummaryCode;
            // The armed-only board places a cell by its states; the other places the cells of the
            // expanded summaries only, and only those show their states.
            if (!summary && (panelMode != 0 || expand)) {
                // The last argument of Armed and Active is the source kind: 1 for devices, 2 for
                // alarm hosts, 3 for iDms. A camera is asked as channel 0.
                switch (entry.kind) {
                case DEVINFO_IPC:
                case DEVINFO_CHANNEL:
                case DEVINFO_INPUT:
                    cell.armState = Armed(entry.id, entry.kind == DEVINFO_IPC ? 0 : entry.channel, cell.alarmCode, 1);
                    cell.alarmState =
                        Active(entry.id, entry.kind == DEVINFO_IPC ? 0 : entry.channel, cell.alarmCode, 1);
                    break;
                case DEVINFO_ZONE:
                    // Arming is asked for the host as a whole, with channel -1, while the alarm is
                    // asked for the single zone.
                    cell.armState = Armed(entry.id, -1, 2, 2);
                    cell.alarmState = Active(entry.id, entry.channel, 2, 2);
                    break;
                case DEVINFO_IDMS_CHANNEL:
                    cell.armState = Armed(entry.id, entry.channel, cell.alarmCode, 3);
                    break;
                default:
                    break;
                }
            }
            bool placed = false;
            // With panelMode set no summary is placed, and a kind cell needs to be armed or in
            // alarm. Otherwise each group head gets its summary and the kind cells follow their
            // summary's expanded flag.
            if (panelMode != 0) {
                if (!summary && entry.kind != DEVINFO_HOST && entry.kind != DEVINFO_DEVICE &&
                    entry.kind != DEVINFO_IDMS)
                    placed = cell.armState != 0 || cell.alarmState != 0;
                placedAny = placedAny || placed;
            } else if (summary && IsGroupHead(entry.kind)) {
                placed = true;
                placedAny = true;
                const CAlarmShowBtn* tile = TileOf(at, key);
                // A summary without a tile, such as one on another page, counts as folded, so a
                // new layout closes it.
                expand = tile != nullptr && tile->expanded != 0;
                // An expanded recorder's kinds are placed after it: its members made now, in place.
                if (expand)
                    MakeGroupMembers(entry);
            } else {
                placed = expand;
            }
            if (!placed)
                continue;
            const int left = area.left + column * cellWidth;
            const int top = area.top + row * cellHeight;
            places.push_back(tagBoardPlace{at, key, RECT{left, top, left + cellWidth, top + cellHeight}, pageCount});
            // The first selected tile decides the page shown after the layout, so the user stays
            // with it when cells move. With none selected the board goes back to page 1.
            if (const CAlarmShowBtn* tile = TileOf(at, key);
                !highlightFound && tile != nullptr && tile->selected != 0) {
                firstHighlight = pageCount;
                highlightFound = true;
            }
            // Cells fill a row from left to right, then the next row, then the next page. The page
            // number moves on as soon as a page is full, so with 12 cells a page, 12 placed cells
            // leave pageCount at 2 and the correction below takes it back to 1.
            if (++column == columns) {
                column = 0;
                if (++row == rows) {
                    row = 0;
                    ++pageCount;
                }
            }
        }
    }
    boardPlaces = std::move(places);
    if (placedAny) {
        boardPage = firstHighlight;
        // The last page came out empty.
        if (column == 0 && row == 0)
            --pageCount;
        boardPageCount = pageCount;
        boardPage = std::min(boardPage, boardPageCount);
    } else {
        // -1 stands for a board with nothing on it; RefreshBoardPage places no tile for a page
        // below 1.
        boardPageCount = boardPage = -1;
    }
    if (boardPageCount <= 1) {
        hidePageButtons();
    } else {
        for (UINT id : {5067u, 5068u, 5069u, 5070u})
            ShowControl(id, BoardShown());
    }
    RefreshBoardPage();
}

// Makes the tile windows match the current page of boardPlaces: tiles whose cell is still there
// are reused, the others are deleted and missing ones are created. When the board is not shown the
// page counts as empty, so all tiles go.
void CAlarmDlg::RefreshBoardPage()
{
    COrganizationCache* cache = host.OrganizationCache();
    const bool shown = BoardShown() && GetSafeHwnd() != nullptr;
    int handled = 0;
    bool made = false;
    // Reads handled when it is called, so it shows the number of tiles placed by then and no
    // number when there are none.
    auto caption = [&] {
        if (CWnd* window = Item(IDC_ALARM_DEVICE_INFO_CAPTION);
            window != nullptr && (tileBoard != 0 || kindView == 2)) {
            CString text = host.Translate(L"DeviceInfo");
            if (handled > 0)
                text.AppendFormat(L"[%d]", handled);
            window->SetWindowText(text);
        }
    };
    // Off, with no tile left, there is nothing to take down: the walk would only ask every source's
    // state.
    if (!shown && !tilesMade) {
        caption();
        return;
    }
    // The state of an entry's source, asked for the entries that have a tile on the page only.
    auto onlineOf = [cache](const tagDeviceInfoList& entry) {
        if (cache == nullptr)
            return 0;
        switch (entry.kind) {
        case DEVINFO_HOST:
        case DEVINFO_ZONE:
            return cache->GetAlarmHostState(entry.id);
        case DEVINFO_IDMS:
            return cache->GetIDmsState(entry.id, -1);
        case DEVINFO_IDMS_CHANNEL:
            return cache->GetIDmsState(entry.id, entry.channel);
        default:
            return cache->GetDeviceState(entry.id);
        }
    };
    // The merge compares tile positions with those of the places, so the tiles must carry current
    // positions first.
    RebindBoardTiles();
    // The page's cells, in list order as the tiles are; the tiles of other cells go.
    std::vector<tagBoardTile> previous = std::move(boardTiles);
    boardTiles.clear();
    auto kept = previous.begin();
    auto drop = [](tagBoardTile& tile) {
        delete tile.window;
        tile.window = nullptr;
    };
    // Page numbers only grow along boardPlaces, so a binary search finds the first cell of the
    // page.
    auto place = shown ? std::lower_bound(boardPlaces.begin(), boardPlaces.end(), boardPage,
                                          [](const tagBoardPlace& at, int page) { return at.page < page; })
                       : boardPlaces.end();
    tagSourceAt onlineSource;
    int online = -1;
    for (; boardPage >= 1 && place != boardPlaces.end() && place->page == boardPage; ++place) {
        const tagDeviceInfoList& entry = SourceAt(place->at);
        const int key = place->key;
        const int code = CellCode(entry, key);
        const bool summary = code == kSummaryCode;
        // Both sequences are in the same order, so one pass is enough. With old tiles A/0, A/1 and
        // C/0 and a page of A/0, B/0 and C/0, A/0 is reused, A/1 is dropped on the way to B/0, B/0
        // is made new and C/0 is reused.
        for (; kept != previous.end() && !Before(place->at, key, *kept) && !(kept->at == place->at && kept->key == key);
             ++kept)
            drop(*kept);
        tagBoardTile tile;
        if (kept != previous.end() && kept->at == place->at && kept->key == key) {
            tile = std::move(*kept);
            ++kept;
        } else {
            auto window = std::make_unique<CAlarmShowBtn>();
            window->translate = [this](const wchar_t* text) { return host.Translate(text); };
            window->mayArm = [this] {
                return host.DefendOption() != 0 && (host.HasAllRights() || host.HasRight(kRightAlarmOnOff));
            };
            // The id, channel and kind are captured as copies because the tile can outlive this
            // entry: after a list change RebindBoardTiles may tie it to another one.
            window->onClick = [this, id = std::string(entry.id), channel = entry.channel,
                               kind = entry.kind](CAlarmShowBtn* clicked, int x, int y, int menu) {
                OnAlarmTileClick(id.c_str(), channel, kind, clicked, x, y, menu);
            };
            // LayoutAlarmBoard reads the tile's expanded flag and places or leaves out the cells
            // of the members.
            window->onExpand = [this](CAlarmShowBtn*) { LayoutAlarmBoard(); };
            // If the window cannot be created, the unique_ptr deletes the object and the cell
            // stays empty and uncounted.
            if (!window->CreateTile(this, place->rect))
                continue;
            window->SetFont(&TileFont(), FALSE);
            // Ownership of the window passes to the tile here; from now on it is deleted by hand.
            tile = tagBoardTile{place->at, key, window.release(), std::string(entry.id), entry.kind, entry.channel};
            made = true;
        }
        CAlarmShowBtn* window = tile.window;
        boardTiles.push_back(std::move(tile));
        // The cells of one entry are neighbours, so the source's state is asked once for the run
        // and not for every tile.
        if (online == -1 || onlineSource != place->at) {
            online = onlineOf(entry);
            onlineSource = place->at;
        }
        // A summary tile names its source and department, a kind tile its channel and source.
        if (summary)
            window->SetTileInfo(code, EntryName(entry), DeptName(entry), OwnerName(entry), online == 1 ? 1 : 0);
        else
            window->SetTileInfo(entry.kind == DEVINFO_ZONE ? 8 : code, EntryName(entry), OwnerName(entry),
                                DeptName(entry), online == 1 ? 1 : 0);
        // Reused tiles are moved as well, since a new layout can give the same cell another place
        // or size.
        const CRect rect = place->rect;
        window->SetWindowPos(nullptr, rect.left, rect.top, rect.Width(), rect.Height(),
                             SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        window->page = boardPage;
        const auto cell = entry.cells.find(key);
        window->SetAlarmState(cell->second.alarmState);
        window->SetArmState(cell->second.armState);
        // Applies the mark left by OnAlarmTileClick to tiles that did not exist when the source
        // was located. Channel -1 marks the summary, any other number the kind tiles of that
        // channel. Tiles of other sources keep their selected flag.
        const bool highlighted = highlightId[0] != '\0' && std::strncmp(highlightId, entry.id, kSourceIdSize) == 0;
        if (highlighted) {
            const bool mark = highlightChannel == -1 ? summary : (!summary && entry.channel == highlightChannel);
            if ((window->selected != 0) != mark) {
                window->selected = mark ? 1 : 0;
                window->Invalidate(FALSE);
            }
        }
        ++handled;
    }
    // Old tiles that sort after the page's last cell were not reached by the loop, and neither was
    // any tile when the board is not shown.
    for (; kept != previous.end(); ++kept)
        drop(*kept);
    // New tiles are counted before their first paint: the timer's next count is up to a second away.
    tilesMade = handled > 0;
    if (made)
        UpdateTileCounts();
    caption();
}

// Shows or hides the windows that exist, without making or deleting tiles. The page buttons need
// more than one page, and showing the tiles also needs BoardShown.
void CAlarmDlg::ShowAlarmBoard(bool show)
{
    for (UINT id : {5067u, 5068u, 5069u, 5070u})
        ShowControl(id, show && boardPageCount > 1);
    for (tagBoardTile& tile : boardTiles)
        if (tile.window->page == boardPage)
            tile.window->ShowWindow(show && BoardShown() ? SW_SHOW : SW_HIDE);
}

void CAlarmDlg::OnBoardViewOn()
{
    if (tileBoard == 1)
        return;
    tileBoard = 1;
    ShowRightPanel();
}

void CAlarmDlg::OnBoardViewOff()
{
    if (tileBoard == 0)
        return;
    tileBoard = 0;
    ShowRightPanel();
}

// Buttons 5067 to 5070 go to the first, previous, next and last page. The previous and next
// buttons stop at the ends and do not wrap.
void CAlarmDlg::OnBoardPageButton(UINT id)
{
    int page = boardPage;
    switch (id) {
    case 5067:
        page = 1;
        break;
    case 5068:
        if (page > 1)
            --page;
        break;
    case 5069:
        if (page < boardPageCount)
            ++page;
        break;
    case 5070:
        page = boardPageCount;
        break;
    default:
        break;
    }
    // On an empty board page and count are both -1: the first button would give page 1, and the
    // count test holds it back.
    if (page == boardPage || boardPageCount < 1)
        return;
    boardPage = page;
    RefreshBoardPage();
}

// Sets the pending count of iDms channel tiles and the channel, alarm and armed totals of summary
// tiles; other kind tiles are skipped. When a source is not found in the cache, its tile keeps its
// last numbers.
void CAlarmDlg::UpdateTileCounts()
{
    COrganizationCache* cache = host.OrganizationCache();
    if (cache == nullptr || !tilesMade)
        return;
    RebindBoardTiles();
    for (const tagBoardTile& board : boardTiles) {
        const tagDeviceInfoList& entry = SourceAt(board.at);
        CAlarmShowBtn* tile = board.window;
        if (entry.kind == DEVINFO_IDMS_CHANNEL) {
            tile->SetPendingCount(GetPendingIDmsAlarmCount(entry.id, entry.channel, board.key - 6));
            continue;
        }
        if (!IsGroupHead(entry.kind) || CellCode(entry, board.key) != kSummaryCode)
            continue;
        int channels = 0, alarmCount = 0, armed = 0;
        if (entry.kind == DEVINFO_HOST) {
            CFLAlarmHost* alarmHost = cache->FindAlarmHost(entry.id);
            if (alarmHost == nullptr)
                continue;
            const int zones = std::min(alarmHost->GetChannelCount(), kMaxNumbered);
            // A host is armed as a whole, so the channel total is all its zones or none, and the
            // armed total stays 0. With 8 zones of which 2 are in alarm the totals are 8 and 2
            // when armed, and 0 and 2 when disarmed.
            const bool hostArmed = Armed(entry.id, -1, 2, 2) != 0;
            for (int zone = 0; zone < zones; ++zone) {
                if (cache->FindHostChannel(alarmHost, zone) == nullptr)
                    continue;
                channels += hostArmed ? 1 : 0;
                alarmCount += Active(entry.id, zone, 2, 2) ? 1 : 0;
            }
        } else if (entry.kind == DEVINFO_IDMS) {
            CFLiDms* idms = cache->FindIDms(entry.id);
            if (idms == nullptr)
                continue;
            for (CFLiDmsChannel* c = idms->GetChannel(idms->FirstChannelId());
                 c != nullptr && idms->IsChannelCursorValid() && channels < kMaxNumbered; c = idms->NextChannel()) {
                ++channels;
                // The armed total counts pairs of channel and alarm kind, so it can be larger than
                // the number of channels. The alarm total adds up pending alarms, of which one
                // kind can have several.
                for (int code : kIDmsAlarmCodes) {
                    alarmCount += GetPendingIDmsAlarmCount(entry.id, c->number, code);
                    armed += Armed(entry.id, c->number, code, 3) ? 1 : 0;
                }
            }
        } else {
            CFLDevice* device = cache->FindDevice(entry.id);
            if (device == nullptr)
                continue;
            // A right in any one of the three blocks is enough for a channel to count. Alarm
            // inputs are tested below against a block of their own.
            auto granted = [&](int channel) {
                return device->rights.IsChannelGranted(RIGHT_BLOCK_LIVE, channel) ||
                       device->rights.IsChannelGranted(RIGHT_BLOCK_PLAYBACK, channel) ||
                       device->rights.IsChannelGranted(RIGHT_BLOCK_OTHER, channel);
            };
            if (device->IsCamera()) {
                if (granted(0)) {
                    channels = 1;
                    // Codes 1, 3 and 4 are the kinds counted for a video channel; code 2 is
                    // counted for alarm inputs. A device with 4 channels armed for all three kinds
                    // and 2 armed inputs gives 6 channels and 14 armed.
                    for (int code : {1, 3, 4}) {
                        alarmCount += Active(entry.id, 0, code, 1) ? 1 : 0;
                        armed += Armed(entry.id, 0, code, 1) ? 1 : 0;
                    }
                }
            } else {
                const int channelCount = std::min(device->GetChannelCount(), kMaxNumbered);
                for (int n = 0; n < channelCount; ++n) {
                    if (!granted(n) || cache->FindDeviceChannel(device, n) == nullptr)
                        continue;
                    ++channels;
                    for (int code : {1, 3, 4}) {
                        armed += Armed(entry.id, n, code, 1) ? 1 : 0;
                        alarmCount += Active(entry.id, n, code, 1) ? 1 : 0;
                    }
                }
                const int inputCount = std::min(device->GetAlarmCount(), kMaxNumbered);
                for (int n = 0; n < inputCount; ++n) {
                    if (!device->rights.IsChannelGranted(RIGHT_BLOCK_ALARM, n) ||
                        cache->FindDeviceAlarm(device, n) == nullptr)
                        continue;
                    ++channels;
                    armed += Armed(entry.id, n, 2, 1) ? 1 : 0;
                    alarmCount += Active(entry.id, n, 2, 1) ? 1 : 0;
                }
            }
        }
        tile->SetCounts(channels, alarmCount, armed);
    }
}

// Serves two callers. Without a tile it locates a source: it marks its tiles and turns to their
// page. With a tile it handles a click: it selects that tile, fills selection from its entry and
// then toggles arming when menu is 0 or opens the context menu.
void CAlarmDlg::OnAlarmTileClick(const char* sourceId, int channel, int entryKind, CAlarmShowBtn* tile, int x, int y,
                                 int menu)
{
    if (sourceId == nullptr)
        return;
    if (tile == nullptr) {
        // Locating a source from the tree: its tiles are marked and their page shown.
        RebindBoardTiles();
        // The kind is compared too because a channel and an alarm input of one device can have the
        // same number. For channel -1 the id and the summary code are enough.
        auto marked = [&](tagSourceAt at, int key) {
            const tagDeviceInfoList& entry = SourceAt(at);
            const bool summary = CellCode(entry, key) == kSummaryCode;
            return std::strncmp(entry.id, sourceId, kSourceIdSize) == 0 &&
                   (channel == -1 ? summary : (!summary && entry.channel == channel && entry.kind == entryKind));
        };
        for (const tagBoardTile& board : boardTiles) {
            const bool mark = marked(board.at, board.key);
            if ((board.window->selected != 0) != mark) {
                board.window->selected = mark ? 1 : 0;
                board.window->Invalidate(FALSE);
            }
        }
        int page = -1;
        // Looks through the places and not the tiles, because tiles exist for the current page
        // only. With panelMode set, summaries are passed over.
        for (const tagBoardPlace& place : boardPlaces)
            if (marked(place.at, place.key) &&
                (CellCode(SourceAt(place.at), place.key) != kSummaryCode || panelMode == 0)) {
                page = place.page;
                break;
            }
        // Tiles of the current page were marked above. For another page the source is kept in
        // highlightId and highlightChannel, and RefreshBoardPage marks the tiles as it makes them.
        // Zeroing first and copying at most one byte less than the size keeps the id terminated.
        if (page != -1 && page != boardPage) {
            std::memset(highlightId, 0, sizeof highlightId);
            std::memcpy(highlightId, sourceId, strnlen(sourceId, sizeof highlightId - 1));
            highlightChannel = channel;
            boardPage = page;
            RefreshBoardPage();
        }
        return;
    }
    RebindBoardTiles();
    tagDeviceInfoList* owner = nullptr;
    int clickedCode = 0;
    // The clicked tile is found by its window, which also gives its entry; selecting it clears
    // every other tile, so one stays selected.
    for (const tagBoardTile& board : boardTiles) {
        if (board.window == tile) {
            owner = &SourceAt(board.at);
            clickedCode = CellCode(*owner, board.key);
            if (tile->selected == 0) {
                tile->selected = 1;
                tile->Invalidate(FALSE);
            }
        } else if (board.window->selected != 0) {
            board.window->selected = 0;
            board.window->Invalidate(FALSE);
        }
    }
    // A coordinate of -1 asks for the selection alone, with no arming and no menu.
    if (x == -1 || y == -1 || owner == nullptr)
        return;
    const int code = owner->kind == DEVINFO_ZONE ? 2 : clickedCode;
    const bool summary = clickedCode == kSummaryCode;
    // The row of an alarm kind within its source's block of list rows: code 3 is row 0, code 1 row
    // 1, code 4 row 2 and code 2 row 3. Channel 5 with code 4 in a block starting at row 10 is row
    // 12, column 7.
    const int offset = code == 1 ? 1 : code == 2 ? 3 : code == 4 ? 2 : 0;
    std::memset(selection.devid, 0, sizeof selection.devid);
    std::memcpy(selection.devid, owner->id, strnlen(owner->id, kSourceIdSize));
    selection.alarmCode = code;
    switch (owner->kind) {
    case DEVINFO_HOST:
        selection.sourceKind = 2, selection.relateKind = 6, selection.channel = -1;
        selection.row = owner->row, selection.column = 0;
        break;
    case DEVINFO_DEVICE:
        selection.sourceKind = 1, selection.relateKind = 1, selection.channel = -1;
        selection.row = owner->row, selection.column = 0;
        break;
    case DEVINFO_IPC:
        selection.sourceKind = 1, selection.relateKind = 2;
        selection.channel = summary ? -1 : 0;
        selection.row = owner->row + (summary ? 0 : offset), selection.column = summary ? 0 : 2;
        break;
    case DEVINFO_CHANNEL:
    case DEVINFO_INPUT:
        selection.sourceKind = 1, selection.relateKind = owner->kind, selection.channel = owner->channel;
        selection.row = owner->row + offset, selection.column = owner->channel + 2;
        break;
    case DEVINFO_ZONE:
        selection.sourceKind = 2, selection.relateKind = 5, selection.channel = owner->channel;
        // Zones run 32 to a line, each line taking two list rows, and start at column 2. Zone 40
        // is thus 2 rows below the host's first row, in column 10.
        selection.row = owner->row + 2 * (owner->channel / 32), selection.column = owner->channel % 32 + 2;
        break;
    case DEVINFO_IDMS:
        selection.sourceKind = 3, selection.relateKind = 7, selection.channel = -1;
        // An iDms has no cell in the list. The -1 also keeps a click on its summary from toggling
        // anything below.
        selection.row = -1, selection.column = -1;
        break;
    case DEVINFO_IDMS_CHANNEL:
        selection.sourceKind = 3, selection.relateKind = 7, selection.channel = owner->channel;
        selection.row = -1, selection.column = -1;
        break;
    default:
        return;
    }
    if (menu == 0) {
        // OnIDmsDefend gets no arguments, so selection has to be filled before this point.
        if (owner->kind == DEVINFO_IDMS_CHANNEL)
            OnIDmsDefend();
        else if (selection.row != -1 && selection.column != -1)
            ToggleCellArming(selection.row, selection.column);
        return;
    }
    // Asked only once a menu was found, to set its check mark. iDms sources go straight to Armed,
    // the others through IsSourceArmed.
    auto targetArmed = [&] {
        if (selection.sourceKind == 3)
            return Armed(selection.devid, selection.channel, selection.alarmCode, 3) != 0;
        return IsSourceArmed(selection.sourceKind, selection.alarmCode, selection.channel, selection.devid);
    };
    CMenu* popup = nullptr;
    if (owner->kind == DEVINFO_IDMS_CHANNEL) {
        popup = idmsChannelMenu.GetSubMenu(0);
        if (popup != nullptr) {
            popup->CheckMenuItem(32849, MF_BYCOMMAND | (targetArmed() ? MF_CHECKED : MF_UNCHECKED));
            // The command is grayed while the channel's tile shows no pending alarm.
            popup->EnableMenuItem(32858, MF_BYCOMMAND | (tile->pendingCount == 0 ? MF_GRAYED : MF_ENABLED));
        }
    } else if (owner->kind == DEVINFO_HOST && summary) {
        popup = hostButtonMenu.GetSubMenu(0);
        if (popup != nullptr)
            popup->CheckMenuItem(32854, MF_BYCOMMAND | (targetArmed() ? MF_CHECKED : MF_UNCHECKED));
    } else if (summary &&
               (owner->kind == DEVINFO_DEVICE || owner->kind == DEVINFO_IPC || owner->kind == DEVINFO_IDMS)) {
        popup = listsMenu.GetSubMenu(3);
    } else if (owner->kind == DEVINFO_ZONE) {
        popup = listsMenu.GetSubMenu(5);
    } else if (owner->kind == DEVINFO_CHANNEL || owner->kind == DEVINFO_INPUT) {
        popup = listsMenu.GetSubMenu(1);
        if (popup != nullptr)
            popup->CheckMenuItem(1, MF_BYPOSITION | (targetArmed() ? MF_CHECKED : MF_UNCHECKED));
    }
    // Kinds without a menu, such as the kind tiles of a camera, leave popup null. The chosen
    // command comes to this dialog as a message, with selection already describing the clicked
    // source.
    if (popup != nullptr)
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, x, y, this);
}

// Turns a tree node into the id, channel and kind by which OnAlarmTileClick locates a source; the
// null tile selects that mode. Nodes that are sources themselves pass channel -1 and so mark their
// summary.
void CAlarmDlg::LocateTreeNodeOnBoard(CFLXmlNode* node, CFLXmlNode* parent)
{
    if (node == nullptr || !BoardShown())
        return;
    const int parentType = parent != nullptr ? parent->GetNodeType() : -1;
    switch (node->GetNodeType()) {
    case FL_NODE_DEVICE: {
        auto* device = static_cast<CFLDevice*>(node);
        OnAlarmTileClick(device->deviceId, -1, device->IsCamera() ? DEVINFO_IPC : DEVINFO_DEVICE, nullptr, -1, -1, 1);
        break;
    }
    case FL_NODE_CHANNEL:
    case FL_NODE_ALARM:
        // The parent's type is tested before the cast: a child node has only its number, and the
        // id comes from the parent. Without a fitting parent nothing is located.
        if (parentType == FL_NODE_DEVICE) {
            auto* device = static_cast<CFLDevice*>(parent);
            const bool channel = node->GetNodeType() == FL_NODE_CHANNEL;
            const int number = channel ? static_cast<CFLChannel*>(node)->number : static_cast<CFLAlarm*>(node)->number;
            // A camera's channel is the camera itself.
            if (device->IsCamera())
                OnAlarmTileClick(device->deviceId, -1, DEVINFO_IPC, nullptr, -1, -1, 1);
            else
                OnAlarmTileClick(device->deviceId, number, channel ? DEVINFO_CHANNEL : DEVINFO_INPUT, nullptr, -1,
                                 -1, 1);
        }
        break;
    case FL_NODE_ALARMHOST:
        OnAlarmTileClick(static_cast<CFLAlarmHost*>(node)->hostId, -1, DEVINFO_HOST, nullptr, -1, -1, 1);
        break;
    case FL_NODE_HOSTCHANNEL:
        if (parentType == FL_NODE_ALARMHOST)
            OnAlarmTileClick(static_cast<CFLAlarmHost*>(parent)->hostId, static_cast<CFLHostChannel*>(node)->number,
                             DEVINFO_ZONE, nullptr, -1, -1, 1);
        break;
    case FL_NODE_IDMS:
        OnAlarmTileClick(static_cast<CFLiDms*>(node)->idmsId, -1, DEVINFO_IDMS, nullptr, -1, -1, 1);
        break;
    case FL_NODE_IDMSCHANNEL:
        if (parentType == FL_NODE_IDMS)
            OnAlarmTileClick(static_cast<CFLiDms*>(parent)->idmsId, static_cast<CFLiDmsChannel*>(node)->number,
                             DEVINFO_IDMS_CHANNEL, nullptr, -1, -1, 1);
        break;
    default:
        break;
    }
}
