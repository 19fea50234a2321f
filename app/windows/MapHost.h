#pragma once
// The electronic map window as the program makes it: with a host over the context it is given,
// the local settings, the monitors, the main working window and the windows of other subsystems.

#include "tvwall/emap/PictureDlg.h"

#include <memory>

class CCoreContext;

// The host comes first so that it exists before the window that keeps it.
struct AppMapHostPart {
    explicit AppMapHostPart(CCoreContext& context);
    ~AppMapHostPart();
    std::unique_ptr<IMapHost> mapHost;
};

class CAppMapWindow : private AppMapHostPart, public CPictureDlg {
public:
    explicit CAppMapWindow(CCoreContext& context);
};
