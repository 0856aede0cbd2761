#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "TempSettings.h"
#include "Mp3Maker.h"
#include "Screenshot.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/SelFnumsFactory.h"
#include "core/UndoHistory.h"
#include "panels/processor/FileProcessorCtrl.h"
#include "panels/processor/FillTagCtrl.h"
#include "panels/processor/FillTagResultExampleCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "shell/CollapsiblePane.h"
#include "tag/CurrentTagMode.h"

// The tool notebook in a test frame over a private folder: "01.mp3" Ann Lee - First
// Song, "02.mp3" Ann Lee - Second, "03.mp3" without an artist, Third. The grid is a
// pair of vectors (the selection and the row order); the settings a private file.
class PanelsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<TempSettings>();
        ProgressUi::Install(&m_progress);
        m_core = std::make_unique<CoreSession>();
        const std::vector<std::pair<wxString, std::string>> files = songs();
        for (const auto& f : files)
            ASSERT_TRUE(WriteAll(m_dir.file(f.first), f.second));
        ASSERT_TRUE(m_core->collection().fill(m_dir.path(), false));
        ASSERT_EQ(int(files.size()), m_core->collection().count());
        for (int i = 0; i < int(files.size()); ++i)
            m_files.m_rows.push_back(i);
        build();
    }

    void TearDown() override
    {
        destroy();
        UndoHistory::Instance().clear();
        m_core.reset();
        TagClipboard::Destroy();
        ProgressUi::Uninstall(&m_progress);
        m_settings.reset();
    }

    // The folder's files (name, bytes), in walk order.
    virtual std::vector<std::pair<wxString, std::string>> songs()
    {
        return {{wxS("01.mp3"), Song("First Song", "Ann Lee")},
                {wxS("02.mp3"), Song("Second", "Ann Lee")},
                {wxS("03.mp3"), Song("Third", "")}};
    }

    static std::string Song(const std::string& title, const std::string& artist)
    {
        std::vector<std::pair<std::string, std::string>> frames = {{"TIT2", title}};
        if (!artist.empty())
            frames.push_back({"TPE1", artist});
        frames.push_back({"TYER", "2001"});
        return mp3maker::Id3v23(frames, 64) + mp3maker::MpegFrames(3) + mp3maker::Id3v1(title, artist, "Album");
    }

    // The notebook in a frame of its own, as the main window's pane would hold it.
    void build()
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Processor"), wxPoint(20, 20), wxSize(420, 720));
        m_tools = std::make_unique<FileProcessorCtrl>(m_frame, m_files);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_tools->m_notebook, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        WaitPainted(m_frame);
    }
    // Deletes the notebook's pages as the frame does (they write their settings), then
    // the windows.
    void destroy()
    {
        m_tools.reset();
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        settle();
    }
    // The settings written to the file and read back, and the notebook built anew.
    void rebuild()
    {
        destroy();
        m_settings->reopen();
        build();
    }

    void settle() { Settle(); }
    void makeCurrent(int fnum)
    {
        m_core->changer().setCurrentFile(fnum);
        settle();
    }
    RenameCtrl& rename() { return *m_tools->renameCtrl(); }
    RenameResultExampleCtrl& preview() { return rename().preview(); }
    FillTagCtrl& fillTag() { return *m_tools->fillTagCtrl(); }
    void showRename()
    {
        m_tools->showPage(6017);
        settle();
    }
    // Types into the pattern box as a user would (its text chosen first, so replaced),
    // then leaves it with Tab; returns once the focus has left it.
    void typePattern(const char* text) { typeInto(rename().patternBox(), text); }
    void typeInto(wxComboBox* box, const char* text)
    {
        box->SetFocus();
        settle();
        box->SelectAll();
        wxUIActionSimulator sim;
        sim.Text(text);
        ASSERT_EQ_SOON(wxString::FromUTF8(text), box->GetValue());
        sim.Char(WXK_TAB);
        ASSERT_TRUE_SOON(wxWindow::FindFocus() != box);
    }
    // The radio of a case label on a page.
    static wxRadioButton* radioOn(wxWindow* page, const wxString& label)
    {
        for (wxWindow* child : page->GetChildren())
        {
            if (auto* r = wxDynamicCast(child, wxRadioButton); r && r->GetLabel() == label)
                return r;
            if (wxRadioButton* found = radioOn(child, label))
                return found;
        }
        return nullptr;
    }
    // A user's click on a check box or radio: its state, then its event.
    template <class Control>
    void toggle(Control* control, bool value, wxEventType type)
    {
        control->SetValue(value);
        wxCommandEvent e(type, control->GetId());
        e.SetEventObject(control);
        e.SetInt(value);
        control->GetEventHandler()->ProcessEvent(e);
        settle();
    }
    void click(wxWindow* window) { ClickCentre(window); }
    wxString name(int fnum) { return m_core->changer().file(fnum)->getField(MP3FieldCode::Filename); }

    TempDir m_dir;
    HeadlessProgress m_progress;
    VectorSelFnumsFactory m_files{m_progress};
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<CoreSession> m_core;
    wxFrame* m_frame = nullptr;
    std::unique_ptr<FileProcessorCtrl> m_tools;
};
