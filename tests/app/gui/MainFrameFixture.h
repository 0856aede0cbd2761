#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/weakref.h>

#include "Screenshot.h"
#include "TestSupport.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "core/ConfigEx.h"
#include "core/SettingsStore.h"

// The main frame built as the program builds it, with the per-user settings in a
// private folder (XDG_CONFIG_HOME) that lives as long as the fixture.
class MainFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_config.path().utf8_str().data(), 1);
        PrepareApplication();
    }

    void TearDown() override
    {
        destroyFrame();
        EndSettings();
        delete wxConfigBase::Set(nullptr);
        if (m_hadConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    MorvelFrame* buildFrame()
    {
        m_frame = CreateMainFrame();
        // No window manager maximises it under Xvfb.
        m_frame->SetSize(1000, 700);
        m_frame->Show();
        RunPendingEvents(150);
        return m_frame;
    }

    void destroyFrame()
    {
        if (!m_frame)
            return;
        wxWeakRef<wxWindow> alive(m_frame);
        m_frame->Close(true);
        for (int i = 0; i < 50 && alive; ++i)
        {
            wxTheApp->ProcessIdle();
            RunPendingEvents(10);
        }
        ASSERT_FALSE(alive) << "the frame was not destroyed";
        m_frame = nullptr;
    }

    wxString settingsFile() const { return SettingsFilePath(wxS("Lumivox")); }

    TempDir m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    MorvelFrame* m_frame = nullptr;
};
