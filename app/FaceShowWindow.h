#pragma once
// The face-detection view (CFaceShowDlg), made hidden by the main working dialog as its own pop-up:
// this holder owns it and is its host over the device-logic library it is given.

#include "alarm/centre/FaceShowDlg.h"

#include <memory>

class CFaceShowWindow : public IFaceShowHost {
public:
    // The library of the program's context: it lives as long as the context.
    explicit CFaceShowWindow(ICorvex* corvex);
    ~CFaceShowWindow() override;
    CFaceShowWindow(const CFaceShowWindow&) = delete;
    CFaceShowWindow& operator=(const CFaceShowWindow&) = delete;

    // Registers the templates and makes the view owned by parent, hidden; false when it could not
    // be made.
    bool Create(CWnd* parent);
    CFaceShowDlg& Window() { return *window; }

    ICorvex* Corvex() override;
    CString Translate(const wchar_t* key) override;

private:
    ICorvex* corvex;
    std::unique_ptr<CFaceShowDlg> window;
};
