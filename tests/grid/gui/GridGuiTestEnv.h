/*
 * Gives each test its own settings file and a shown 900x400 frame holding an empty wxGrid, waiting
 * until it has painted. TearDown destroys the frame and settles events before the tag mode and the
 * settings are released, in that order.
 */
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <wx/frame.h>
#include <wx/grid.h>

#include "Screenshot.h"
#include "TempSettings.h"
#include "tag/CurrentTagMode.h"

// A shown frame with a plain string grid, and the settings in a private file.
class GridGuiTestEnv : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<TempSettings>();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("grid"), wxDefaultPosition, wxSize(900, 400));
        m_grid = new wxGrid(m_frame, wxID_ANY);
        m_frame->Show();
        WaitPainted(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        Settle();
        CurrentTagMode::Destroy();
        m_settings.reset();
    }

    std::unique_ptr<TempSettings> m_settings;
    wxFrame* m_frame = nullptr;
    wxGrid* m_grid = nullptr;
};
