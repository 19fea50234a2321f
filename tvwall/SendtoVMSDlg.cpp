/*
 * Fills, paints and runs a dialog that turns monitor windows into VMS operations. Open refills the
 * lists and resets the options, and SelectWallOrModel then loads either a wall or a stored model
 * into the picture. On OK, OnSend reads the options and the picked screens, lets the host build a
 * task, and SendTask cuts that task into runs of windows, turns each run into text with
 * BuildScreenOperation and posts it. Two list positions, chosenIndex and confirmedIndex, let a
 * wall change be undone after the fact. Closing just hides the window, so its controls, picture
 * and brushes live on until the destructor.
 */
#include "SendtoVMSDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>

#include "SendToVmsHost.h"
#include "TvWallWnd.h"
#include "corvex/Corvex.h"
#include "corvex/LogicCodes.h"
#include "corvex/LogicCommand.h"
#include "live/SaveToTaskDlg.h"
#include "model/FLChannel.h"
#include "model/FLDevice.h"
#include "model/OrganizationCache.h"
#include "model/TNLVMSOperate.h"
#include "model/XMLMonitorScheme.h"
#include "skin/SkinDraw.h"
#include "skin/SkinServices.h"
#include "win/Utf.h"

BEGIN_MESSAGE_MAP(CSendtoVMSDlg, CDialog)
ON_CBN_SELCHANGE(IDC_VMS_MODEL, &CSendtoVMSDlg::OnModelChanged)
ON_CBN_SELCHANGE(IDC_VMS_WALL, &CSendtoVMSDlg::OnWallChanged)
ON_CONTROL_RANGE(BN_CLICKED, IDC_VMS_REPLACE, IDC_VMS_SYNCHRO, &CSendtoVMSDlg::OnMethodClicked)
ON_BN_CLICKED(IDC_VMS_SAVE, &CSendtoVMSDlg::OnSave)
ON_BN_CLICKED(IDC_VMS_DELETE, &CSendtoVMSDlg::OnDeleteModel)
ON_BN_CLICKED(IDC_VMS_OK, &CSendtoVMSDlg::OnSend)
ON_BN_CLICKED(IDC_VMS_CANCEL, &CSendtoVMSDlg::OnCloseDialog)
ON_WM_CLOSE()
ON_WM_ERASEBKGND()
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr int kDialogWidth = 816;
constexpr int kDialogHeight = 544;
constexpr int kMinDwell = 10;
constexpr int kMaxDwell = 3600;

// The skin's pictures: the background stretched over the client area and the face of the push
// buttons in its four states (normal, down, over, disabled).
constexpr const wchar_t* kSkinBackground = L"sendvmsbk.bmp";
constexpr const wchar_t* kSkinButtonFaces[4] = {L"sendvmsbtn_normal.bmp", L"sendvmsbtn_down.bmp",
                                                L"sendvmsbtn_over.bmp", L"sendvmsbtn_disable.bmp"};
constexpr int kSkinButtons[4] = {IDC_VMS_SAVE, IDC_VMS_DELETE, IDC_VMS_OK, IDC_VMS_CANCEL};
constexpr COLORREF kSkinText = RGB(0xC3, 0xCD, 0xDA);
constexpr COLORREF kSkinCaption = RGB(0xFF, 0xFF, 0xFF);
// Where the background shows the face of the text fields: inside the picture's well.
constexpr POINT kSkinFieldSample{190, 14};

std::wstring Wide(const char* field, std::size_t size)
{
    // The length is bounded by the field, so a name that fills it without a closing zero is still
    // read within its bounds.
    return Utf8ToWide(std::string(field, strnlen(field, size)));
}

}  // namespace

// Ten windows over four screens give 3, 3, 2, 2: 10 / 4 is 2 and the remainder 2 goes to the first
// two. The shares add up to the window count, which lets SendTask find the start of each run by
// summing them. With no screens the result is empty; a negative window count is taken as zero.
std::vector<int> ShareWindows(int windowCount, int screenCount)
{
    std::vector<int> shares;
    if (screenCount <= 0)
        return shares;
    const int windows = windowCount > 0 ? windowCount : 0;
    for (int k = 0; k < screenCount; ++k)
        shares.push_back(windows / screenCount + (k < windows % screenCount ? 1 : 0));
    return shares;
}

bool IsValidDwellText(const std::wstring& text)
{
    // The length is checked before the conversion: std::stoi throws on an empty text, and four
    // digits cannot overflow an int. Leading zeros pass, so "0010" counts as 10.
    if (text.empty() || text.size() > 4)
        return false;
    for (wchar_t c : text)
        if (c < L'0' || c > L'9')
            return false;
    const int value = std::stoi(text);
    return value >= kMinDwell && value <= kMaxDwell;
}

// Copies one run of the task's windows into a fresh message. With first 3 and share 2, task
// windows 3 and 4 become message windows 0 and 1. An empty result means that the window count was
// refused or the XML could not be built, and SendTask then posts nothing for this screen.
std::string BuildScreenOperation(XMLTask& task, int first, int share, const tagTvWallScreen& screen,
                                 const SendOptions& options, COrganizationCache* cache)
{
    CTNLVMSOperate message;
    message.windowNum = share;
    // Synchronised sending shows the windows as a replacement does; the main view sends again.
    message.sendType = options.method == 2 ? 1 : options.method + 1;
    message.alarm = 0;
    // The server reads the screen's flag as the byte 1, not the digit.
    if (screen.number >= 0 && screen.number < 64)
        message.channelFlags[screen.number] = 1;
    if (message.SetWindowNum(share) != 0)
        return {};
    // Both indexes are bounded separately, since first + w reaches the end of the task's array
    // before w reaches the end of the message's.
    for (int w = 0; w < share && w < XML_MAX_WINDOWS && first + w < XML_MAX_WINDOWS; ++w) {
        XMLWindow* source = task.windows[first + w];
        XMLProtocalWindow* target = message.windows[w];
        if (source == nullptr || target == nullptr)
            continue;
        // The walk's position is not held in this loop, so do not start another FirstChannel walk
        // on the same window inside the body.
        for (XMLChannel* channel = source->FirstChannel(); channel != nullptr; channel = source->NextChannel()) {
            // A round gives all channels the dwell typed in the dialog; the other methods keep the
            // time stored with the channel.
            const std::uint32_t span =
                options.method == 1 ? static_cast<std::uint32_t>(options.interval) : channel->timeSpan;
            XMLProtocalChannel* entry =
                target->AddChannel(channel->id, channel->subStream, span, channel->presetPos, channel->devType);
            if (entry == nullptr)
                continue;
            std::memcpy(entry->deviceId, channel->deviceId, sizeof entry->deviceId);
            entry->deviceId[sizeof entry->deviceId - 1] = '\0';
            entry->no = channel->no;
            // The title is an extra: without a cache, or with a device the cache does not know,
            // the channel still goes out with its ids and number.
            CFLDevice* device =
                cache != nullptr ? cache->FindDevice(std::string(FieldText(channel->deviceId)).c_str()) : nullptr;
            if (device == nullptr)
                continue;
            // A camera is named by its own device record. For other devices the title comes from
            // the channel record with this number, if there is one. The cache cannot be null here,
            // because the device was found through it.
            if (device->IsCamera()) {
                CopyFixedText(entry->chlTitle, sizeof entry->chlTitle, std::string(FieldText(device->name)).c_str());
            } else if (CFLChannel* record = cache->FindDeviceChannel(device, channel->no)) {
                CopyFixedText(entry->chlTitle, sizeof entry->chlTitle, std::string(FieldText(record->name)).c_str());
            }
        }
    }
    if (!message.BuildXml())
        return {};
    return message.GetXmlText();
}

CSendtoVMSDlg::CSendtoVMSDlg(ISendToVmsHost& host) : CDialog(IDD_SEND_TO_VMS_DIALOG, nullptr), host(host)
{
    RegisterTvWallResources();
}

CSendtoVMSDlg::~CSendtoVMSDlg()
{
    // The model dialog goes first, as its callbacks capture this dialog and reach the picture
    // through it.
    if (modelDialog && modelDialog->GetSafeHwnd() != nullptr)
        modelDialog->DestroyWindow();
    if (GetSafeHwnd() != nullptr)
        DestroyWindow();
}

BOOL CSendtoVMSDlg::Create(CWnd* owner)
{
    return CDialog::Create(IDD_SEND_TO_VMS_DIALOG, owner);
}

BOOL CSendtoVMSDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateSkinDialog(this);
    modelCombo.SubclassDlgItem(IDC_VMS_MODEL, this);
    wallCombo.SubclassDlgItem(IDC_VMS_WALL, this);
    // The flag, not the background handle, decides about skinned painting: LoadSkin can find the
    // background and still fail for want of the normal button face.
    skinned = LoadSkin();
    picture = std::make_unique<CTvWallWnd>(host, *this);
    picture->Create(this, CRect(186, 9, 186 + 610, 9 + 448));
    modelDialog = std::make_unique<CSaveToVmsDlg>();
    // The first callback answers whether a model name is already taken, the second hands the
    // accepted name to the picture for saving. The picture must therefore exist before the model
    // dialog can be used.
    modelDialog->Create(
        this, [this](const std::string& name) { return host.VmsPlan().FindSend(name.c_str()) != nullptr; },
        [this](const CString& name) { picture->SaveModel(name); });
    return TRUE;
}

bool CSendtoVMSDlg::LoadSkin()
{
    HBITMAP faces[4] = {};
    for (int k = 0; k < 4; ++k)
        faces[k] = FindSkinBitmap(kSkinButtonFaces[k]);
    background = FindSkinBitmap(kSkinBackground);
    // The background and the normal face are required. The other three faces may be missing; their
    // CBitmap objects then stay empty.
    if (background == nullptr || faces[0] == nullptr)
        return false;
    CBitmap images[4];
    for (int k = 0; k < 4; ++k)
        if (faces[k] != nullptr)
            images[k].Attach(faces[k]);
    for (int i = 0; i < 4; ++i) {
        CxSkinButton& button = skinButtons[i];
        if (!button.SubclassDlgItem(kSkinButtons[i], this))
            continue;
        // The caption is read from the plain button and handed over again below, since an
        // owner-drawn button has to paint its own text.
        CString caption;
        button.GetWindowText(caption);
        button.ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
        // The button keeps copies; the skin's pictures stay the skin's.
        button.SetBitmaps(&images[0], &images[1], &images[2], &images[3]);
        button.SetCaption(caption);
        button.textColor = kSkinCaption;
    }
    // Without Detach the CBitmap destructors would delete the skin's handles, which this dialog
    // does not own.
    for (CBitmap& image : images)
        image.Detach();
    return true;
}

// Samples the picture at the spot that lands under the given client point once it is stretched. In
// a client area 800 wide with a bitmap 400 wide, client x 190 reads bitmap column 95.
COLORREF CSendtoVMSDlg::BackgroundColour(POINT client)
{
    CRect area;
    GetClientRect(&area);
    BITMAP size{};
    if (background == nullptr || area.IsRectEmpty() || ::GetObjectW(background, sizeof size, &size) == 0)
        return kSkinText;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HGDIOBJ old = ::SelectObject(memory, background);
    const COLORREF colour =
        ::GetPixel(memory, client.x * size.bmWidth / area.Width(), client.y * size.bmHeight / area.Height());
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return colour;
}

// Keeps one brush per colour for the dialog's lifetime. Windows goes on using the handle after
// OnCtlColor returns and does not free it, so a local brush would be gone too early and a new one
// per call would pile up.
HBRUSH CSendtoVMSDlg::BrushOf(COLORREF colour)
{
    std::unique_ptr<CBrush>& brush = brushes[colour];
    if (!brush) {
        brush = std::make_unique<CBrush>();
        brush->CreateSolidBrush(colour);
    }
    return static_cast<HBRUSH>(brush->GetSafeHandle());
}

BOOL CSendtoVMSDlg::OnEraseBkgnd(CDC* dc)
{
    if (!skinned)
        return CDialog::OnEraseBkgnd(dc);
    CRect area;
    GetClientRect(&area);
    StretchBitmapToDC(background, dc, area);
    // TRUE tells Windows that the background is done, so the class brush is not painted over the
    // picture.
    return TRUE;
}

HBRUSH CSendtoVMSDlg::OnCtlColor(CDC* dc, CWnd* wnd, UINT ctlColor)
{
    if (!skinned || wnd == nullptr)
        return CDialog::OnCtlColor(dc, wnd, ctlColor);
    // Texts, options and frames take the colour of the background under them; the text fields and
    // lists the darker face of the picture's well.
    POINT corner{0, 0};
    if (ctlColor == CTLCOLOR_EDIT || ctlColor == CTLCOLOR_LISTBOX) {
        corner = kSkinFieldSample;
    } else {
        CRect place;
        wnd->GetWindowRect(&place);
        ScreenToClient(&place);
        // The sample is taken one pixel inside the control's upper left corner, in client
        // coordinates, because BackgroundColour scales from the client area.
        corner = {place.left + 1, place.top + 1};
    }
    const COLORREF face = BackgroundColour(corner);
    dc->SetTextColor(kSkinText);
    dc->SetBkColor(face);
    return BrushOf(face);
}

int CSendtoVMSDlg::Warn(const wchar_t* key)
{
    return MessageBox(host.Translate(key), host.Translate(L"System Prompt"), MB_OK | MB_ICONEXCLAMATION);
}

void CSendtoVMSDlg::FillModelCombo()
{
    modelCombo.ResetContent();
    XMLMonitorScheme& plan = host.VmsPlan();
    for (XMLSend* send = plan.FirstSend(); send != nullptr; send = plan.NextSend()) {
        const int row = modelCombo.AddString(Wide(send->name, sizeof send->name).c_str());
        // The row carries the model's id, so the handlers look models up by id and do not depend
        // on the order of the rows.
        modelCombo.SetItemData(row, send->id);
    }
}

int CSendtoVMSDlg::TextWidthOf(int id)
{
    CWnd* control = GetDlgItem(id);
    if (control == nullptr)
        return 0;
    CString text;
    control->GetWindowText(text);
    CClientDC dc(control);
    // A new DC starts with the system font, so the control's own font is selected for measuring.
    // The old one goes back before the DC is released.
    CFont* old = dc.SelectObject(control->GetFont());
    const int width = dc.GetTextExtent(text).cx;
    dc.SelectObject(old);
    return width;
}

// Lays the controls out for the fixed window size and enables each one it places. Whatever must be
// grey has to be disabled after this call, which is why Open resets the options last.
void CSendtoVMSDlg::PlaceControls()
{
    // A negative width or height keeps the control's present size.
    auto place = [this](int id, int x, int y, int width = -1, int height = -1) {
        CWnd* control = GetDlgItem(id);
        if (control == nullptr)
            return;
        CRect rect;
        control->GetWindowRect(&rect);
        control->SetWindowPos(nullptr, x, y, width < 0 ? rect.Width() : width, height < 0 ? rect.Height() : height,
                              SWP_NOZORDER | SWP_NOACTIVATE);
        control->EnableWindow(TRUE);
    };
    auto sizeOf = [this](int id) {
        CRect rect;
        if (CWnd* control = GetDlgItem(id))
            control->GetWindowRect(&rect);
        return rect;
    };
    // A label as wide as its words in any language, its combo box after it up to a right edge:
    // laid over the label, the box hid its last letters ("Mode" for "Model").
    auto labelledCombo = [&](int label, int labelTop, int combo, int comboTop, int left, int right) {
        const int labelWidth = std::max(30, TextWidthOf(label));
        place(label, 10, labelTop, labelWidth, 20);
        // The box starts at its usual left edge unless the label needs more room. For the wall
        // list, a label 40 wide ends at 54 with the gap, so the box stays at 60 and is 120 wide; a
        // label 70 wide pushes it to 84 and leaves 96.
        const int comboLeft = std::max(left, 10 + labelWidth + 4);
        place(combo, comboLeft, comboTop, right - comboLeft);
    };
    // The wall's name has the room up to the groups' right edge.
    labelledCombo(IDC_VMS_WALL_LABEL, 9, IDC_VMS_WALL, 8, 60, 180);
    place(IDC_VMS_TYPE_GROUP, 10, 69, 170, 129);
    // The three options share the size of the first one, so they line up whatever their texts are.
    const CRect typeSize = sizeOf(IDC_VMS_CURRENT_WND);
    place(IDC_VMS_CURRENT_WND, 20, 99, typeSize.Width(), typeSize.Height());
    place(IDC_VMS_SHOWN_WND, 20, 129, typeSize.Width(), typeSize.Height());
    place(IDC_VMS_ALL_WND, 20, 159, typeSize.Width(), typeSize.Height());
    place(IDC_VMS_METHOD_GROUP, 10, 239, 170, 160);
    const CRect methodSize = sizeOf(IDC_VMS_REPLACE);
    place(IDC_VMS_REPLACE, 20, 269, methodSize.Width(), methodSize.Height());
    place(IDC_VMS_SYNCHRO, 20, 299, methodSize.Width(), methodSize.Height());
    place(IDC_VMS_ROUND, 20, 329, methodSize.Width(), methodSize.Height());
    place(IDC_VMS_INTERVAL, 20, 359, 30, 20);
    place(IDC_VMS_INTERVAL_LABEL, 55, 360);
    if (picture && picture->GetSafeHwnd() != nullptr)
        picture->SetWindowPos(nullptr, 186, 9, 610, 448, SWP_NOZORDER | SWP_NOACTIVATE);
    place(IDC_VMS_LINE, 0, 470, 816, 1);
    labelledCombo(IDC_VMS_MODEL_LABEL, 484, IDC_VMS_MODEL, 480, 40, 375);
    const CRect buttonSize = sizeOf(IDC_VMS_OK);
    for (auto [id, x] : {std::pair{IDC_VMS_SAVE, 380}, {IDC_VMS_DELETE, 448}, {IDC_VMS_OK, 668}, {IDC_VMS_CANCEL, 736}})
        place(id, x, 479, buttonSize.Width(), buttonSize.Height());
}

void CSendtoVMSDlg::Open(int mode)
{
    modelCombo.ResetContent();
    wallCombo.ResetContent();
    SetDlgItemText(IDC_VMS_INTERVAL, L"");
    FillModelCombo();
    picture->SyncWalls();
    for (const auto& [id, wall] : picture->Walls()) {
        const int row = wallCombo.AddString(Utf8ToWide(wall.name).c_str());
        // The id passes through unsigned so that it is not sign-extended in a 64-bit item; the
        // casts back to int where it is read restore a negative id.
        wallCombo.SetItemData(row, static_cast<DWORD_PTR>(static_cast<unsigned>(id)));
    }
    sendMode = mode;
    if (GetSafeHwnd() != nullptr) {
        RECT over{};
        int left = 0, top = 0;
        if (host.OwnerWindowRect(mode, over)) {
            // Centres over the owner: with an owner from 0 to 1920 the left edge is (1920 - 816) /
            // 2 = 552. Without an owner rectangle the dialog goes to 0, 0.
            left = over.left + ((over.right - over.left) - kDialogWidth) / 2;
            top = over.top + ((over.bottom - over.top) - kDialogHeight) / 2;
        }
        SetWindowPos(nullptr, left, top, kDialogWidth, kDialogHeight, SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    PlaceControls();
    chosenIndex = confirmedIndex = -1;
    if (wallCombo.GetCount() > 0) {
        wallCombo.SetCurSel(0);
        // SetCurSel sends no selection message, so the wall is loaded by a direct call.
        SelectWallOrModel(static_cast<int>(wallCombo.GetItemData(0)), 1);
        chosenIndex = confirmedIndex = 0;
    }
    // An id of -1 with flag 0 loads no model and puts the options back to their defaults. It
    // relies on sendMode, set above, and must come after PlaceControls, which enables everything
    // it places.
    SelectWallOrModel(-1, 0);
    if (modelDialog && modelDialog->GetSafeHwnd() != nullptr && modelDialog->IsWindowVisible())
        modelDialog->ShowWindow(SW_HIDE);
}

void CSendtoVMSDlg::SetInterval(bool enabled, const wchar_t* text)
{
    if (CWnd* edit = GetDlgItem(IDC_VMS_INTERVAL)) {
        edit->EnableWindow(enabled ? TRUE : FALSE);
        edit->SetWindowText(text);
    }
}

// The flag says what the id means: with 1 it is a wall, otherwise a stored model, or -1 for a
// plain reset. A wall changes just the picture; a model also sets the wall list, the options and
// the interval.
void CSendtoVMSDlg::SelectWallOrModel(int id, int wallFlag)
{
    const std::map<int, tagTvWallRecord>& walls = picture->Walls();
    if (wallFlag == 1) {
        if (walls.count(id) == 0) {
            Warn(L"The TvWall is not exists!");
            return;
        }
        picture->LoadWall(id, nullptr);
        return;
    }
    if (id == -1) {
        CheckRadioButton(IDC_VMS_CURRENT_WND, IDC_VMS_ALL_WND, IDC_VMS_ALL_WND);
        CheckRadioButton(IDC_VMS_REPLACE, IDC_VMS_SYNCHRO, IDC_VMS_REPLACE);
        SetInterval(false, L"");
        // The alarm centre's mode offers neither synchronised sending nor the stored models, so
        // these controls are greyed out.
        if (sendMode == 0)
            for (int control : {IDC_VMS_SYNCHRO, IDC_VMS_INTERVAL, IDC_VMS_DELETE, IDC_VMS_MODEL})
                if (CWnd* window = GetDlgItem(control))
                    window->EnableWindow(FALSE);
        return;
    }
    XMLSend* model = host.VmsPlan().FindSendById(static_cast<std::uint32_t>(id));
    if (model == nullptr)
        return;
    // The model's wall must be both in the picture's map and in the list. This is settled before
    // anything changes, so a model whose wall is gone leaves the present picture and options as
    // they are.
    int row = -1;
    for (int i = 0; i < wallCombo.GetCount(); ++i)
        if (static_cast<int>(wallCombo.GetItemData(i)) == model->tvid) {
            row = i;
            break;
        }
    if (walls.count(model->tvid) == 0 || row < 0) {
        Warn(L"The TvWall resideing in The Model is not exists!");
        return;
    }
    picture->LoadWall(model->tvid, model);
    wallCombo.SetCurSel(row);
    // The stored number is checked before it is added to the first id; a value outside 0 to 2
    // leaves the present choice standing.
    if (model->type >= 0 && model->type <= 2)
        CheckRadioButton(IDC_VMS_CURRENT_WND, IDC_VMS_ALL_WND, IDC_VMS_CURRENT_WND + model->type);
    if (model->oper >= 0 && model->oper <= 2)
        CheckRadioButton(IDC_VMS_REPLACE, IDC_VMS_SYNCHRO, IDC_VMS_REPLACE + model->oper);
    if (model->oper == 1) {
        SetInterval(true, model->time > 0 ? std::to_wstring(model->time).c_str() : L"");
    } else {
        SetInterval(false, L"");
    }
}

void CSendtoVMSDlg::OnModelChanged()
{
    const int row = modelCombo.GetCurSel();
    if (row >= 0)
        SelectWallOrModel(static_cast<int>(modelCombo.GetItemData(row)), 0);
}

void CSendtoVMSDlg::OnWallChanged()
{
    const int row = wallCombo.GetCurSel();
    if (row < 0)
        return;
    SelectWallOrModel(static_cast<int>(wallCombo.GetItemData(row)), 1);
    // A wall picked by hand no longer stands for the selected model, so the model list is cleared.
    // The new row is merely chosen here; ConfirmChosenWall makes it the row to return to, or
    // ReturnToConfirmedWall drops it.
    modelCombo.SetCurSel(-1);
    chosenIndex = row;
}

void CSendtoVMSDlg::ReturnToConfirmedWall()
{
    wallCombo.SetCurSel(confirmedIndex);
    chosenIndex = confirmedIndex;
}

void CSendtoVMSDlg::ConfirmChosenWall()
{
    confirmedIndex = chosenIndex;
}

// Picking the round opens the field with a preset of 20 seconds, which passes CheckInterval; the
// other methods empty and lock it.
void CSendtoVMSDlg::OnMethodClicked(UINT id)
{
    if (id == static_cast<UINT>(IDC_VMS_ROUND))
        SetInterval(true, L"20");
    else
        SetInterval(false, L"");
}

// Complains and returns false on a bad dwell, then selects the whole text so that typing replaces
// it.
bool CSendtoVMSDlg::CheckInterval()
{
    CString text;
    GetDlgItemText(IDC_VMS_INTERVAL, text);
    if (IsValidDwellText(text.GetString()))
        return true;
    Warn(L"The time must between 10s and 3600s!");
    // The edit is not subclassed, so it is reached as a plain window.
    if (CWnd* edit = GetDlgItem(IDC_VMS_INTERVAL)) {
        edit->SetFocus();
        edit->SendMessage(EM_SETSEL, 0, -1);
        edit->SendMessage(EM_SCROLLCARET);
    }
    return false;
}

SendOptions CSendtoVMSDlg::GetSendOptions()
{
    SendOptions options;
    const int type = GetCheckedRadioButton(IDC_VMS_CURRENT_WND, IDC_VMS_ALL_WND);
    // GetCheckedRadioButton returns 0 when nothing in the group is checked; the option then falls
    // back to 0. Otherwise the offset from the first id is the option's number.
    options.windowType = type != 0 ? type - IDC_VMS_CURRENT_WND : 0;
    const int method = GetCheckedRadioButton(IDC_VMS_REPLACE, IDC_VMS_SYNCHRO);
    options.method = method != 0 ? method - IDC_VMS_REPLACE : 0;
    if (options.method == 1) {
        CString text;
        GetDlgItemText(IDC_VMS_INTERVAL, text);
        // This conversion does not check the range, so OnSave and OnSend call CheckInterval first
        // when the round is chosen.
        options.interval = static_cast<int>(std::wcstol(text.GetString(), nullptr, 10));
    }
    return options;
}

void CSendtoVMSDlg::OnSave()
{
    if (picture->CurrentWallId() == -1) {
        Warn(L"No TvWall to Save!");
        return;
    }
    if (IsDlgButtonChecked(IDC_VMS_ROUND) && !CheckInterval())
        return;
    const CString prefix = host.Translate(L"Model");
    CString name;
    // Offers the first free numbered name: with numbers 1 and 2 taken it proposes 3, and a gap
    // left by a deleted model is filled again.
    for (int n = 1;; ++n) {
        name.Format(L"%s%d", prefix.GetString(), n);
        if (host.VmsPlan().FindSend(WideToUtf8(name.GetString()).c_str()) == nullptr)
            break;
    }
    modelDialog->SetModelName(name);
    // Centred over this dialog, which is where the operator looks.
    CRect over, size;
    GetWindowRect(&over);
    modelDialog->GetWindowRect(&size);
    modelDialog->SetWindowPos(nullptr, over.left + (over.Width() - size.Width()) / 2,
                              over.top + (over.Height() - size.Height()) / 2, 0, 0,
                              SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
    modelDialog->SetFocus();
    host.RegisterPopupWindow(modelDialog->GetSafeHwnd());
}

void CSendtoVMSDlg::OnModelSaved(int result)
{
    if (result < 0) {
        Warn(L"Failed to save this VmsXml!");
        return;
    }
    FillModelCombo();
    modelCombo.SetCurSel(modelCombo.GetCount() - 1);
    Warn(L"Success to save this VmsXml!");
}

void CSendtoVMSDlg::OnDeleteModel()
{
    if (MessageBox(host.Translate(L"Are you sure to delete this Model?"), host.Translate(L"System Prompt"),
                   MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    XMLMonitorScheme& plan = host.VmsPlan();
    const int row = modelCombo.GetCurSel();
    if (row >= 0)
        if (XMLSend* model = plan.FindSendById(static_cast<std::uint32_t>(modelCombo.GetItemData(row))))
            plan.RemoveSend(model);
    if (host.SaveVmsPlan() < 0)
        return;
    FillModelCombo();
    modelCombo.SetCurSel(-1);
}

void CSendtoVMSDlg::SendTask(XMLTask& task, const std::vector<tagTvWallScreen>& screens, const SendOptions& options)
{
    ICorvex* corvex = host.Corvex();
    // Example with five windows and two screens: the shares are 3 and 2, so the screens take
    // windows 0 to 2 and 3 to 4.
    const std::vector<int> shares = ShareWindows(task.windowCount, static_cast<int>(screens.size()));
    int first = 0;
    for (std::size_t k = 0; k < screens.size(); ++k) {
        const int share = shares[k];
        // With more screens than windows the last shares are 0, and those screens get no command.
        if (share > 0 && corvex != nullptr) {
            const std::string text = BuildScreenOperation(task, first, share, screens[k], options, host.Organization());
            // The extra byte holds the closing zero, which the copy below takes along.
            void* block = text.empty() ? nullptr : NewMemory(static_cast<int>(text.size() + 1));
            if (block != nullptr) {
                std::memcpy(block, text.c_str(), text.size() + 1);
                LogicCommand record = MakeLogicCommand(LOGIC_CMD_VMS_SEND);
                record.value = static_cast<std::int32_t>(std::strtol(screens[k].serverId, nullptr, 10));
                // The text travels as a heap block attached to the command, because the local
                // string ends with this pass of the loop. Nothing here frees the block after
                // posting.
                AttachHeapPart(record.part1, block);
                corvex->PostCommand(&record);
            } else {
                std::fprintf(stderr, "vms send: no operation for screen %d of server %s\n", screens[k].number,
                             std::string(FieldText(screens[k].serverId)).c_str());
            }
        }
        // The start moves on even when a screen's operation could not be built, so the later
        // screens still get their own windows.
        first += share;
    }
}

void CSendtoVMSDlg::OnSend()
{
    const SendOptions checked = GetSendOptions();
    if (checked.method == 1 && !CheckInterval())
        return;
    const SendOptions options = GetSendOptions();
    std::vector<tagTvWallScreen> screens;
    picture->GetSelectedScreens(screens);
    if (screens.empty()) {
        Warn(L"Please select more than one screen!");
        return;
    }
    // The task lives in this local scheme, so SendTask has to finish with it before the function
    // returns; what it posts are copies of the text.
    XMLMonitorScheme scheme;
    int kept = -1;
    // The host's answer is 1 for a task ready to send, 0 for a failure and -1 for no data. The
    // last two leave the dialog open so that the operator can choose again. Just the main view's
    // call fills in kept.
    const int result = sendMode == 1 ? host.BuildMainViewTask(scheme, options.windowType, options.method, kept)
                                     : host.BuildAlarmCentreTask(scheme, options.windowType, options.method);
    if (result == 0) {
        Warn(L"Sending to vms is defeated!");
        return;
    }
    if (result == -1) {
        Warn(L"The data of vms can not be empty!");
        return;
    }
    if (result == 1) {
        if (XMLTask* task = scheme.FirstTask()) {
            SendTask(*task, screens, options);
            if (options.method == 2)
                host.RememberMatrixSend(screens, options.windowType, kept);
        }
    }
    picture->ForgetWall();
    ShowWindow(SW_HIDE);
}

void CSendtoVMSDlg::OnCloseDialog()
{
    picture->ForgetWall();
    ShowWindow(SW_HIDE);
}

// WM_CLOSE takes the same way as Cancel: the window is hidden and stays ready for the next Open.
void CSendtoVMSDlg::OnClose()
{
    OnCloseDialog();
}
