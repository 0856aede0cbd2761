#pragma once

#include <gtest/gtest.h>

#include <wx/fileconf.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "ConfigEx.h"
#include "TestSupport.h"
#include "core/SettingsStore.h"
#include "tag/CurrentTagMode.h"

// A shown frame with a plain string grid, and the settings in a private file.
class GridGuiTestEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        delete wxConfigBase::Set(
            OpenSettingsFile(m_dir.file(wxS("settings.conf")), wxS("Lumivox"), wxS("Test")).release());
        ConfigEx::Create();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("grid"), wxDefaultPosition, wxSize(900, 400));
        m_grid = new wxGrid(m_frame, wxID_ANY);
        m_frame->Show();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        wxYield();
        CurrentTagMode::Destroy();
        delete wxConfigBase::Set(nullptr);
        ConfigEx::Destroy();
    }

    TempDir m_dir;
    wxFrame* m_frame = nullptr;
    wxGrid* m_grid = nullptr;
};
