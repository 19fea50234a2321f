#pragma once
// The whole playback module on the simulated site, in place of the lone playback page.

#include "playback/VideoImplementation.h"

#include "PlaybackSite.h"

#include <memory>

class PlaybackModuleSite : public PlaybackSite {
protected:
    void SetUp() override
    {
        PlaybackSite::SetUp();
        if (page) {
            page->DestroyWindow();
            page.reset();
        }
    }
    // Opens the module at 1024 x 768 with what the host says by now.
    void OpenModule()
    {
        module = std::make_unique<CVideoImplementation>(host);
        ASSERT_TRUE(module->Create(nullptr));
        module->SetWindowPos(nullptr, 0, 0, 1024, 768, SWP_SHOWWINDOW | SWP_NOZORDER);
    }

    std::unique_ptr<CVideoImplementation> module;
};
