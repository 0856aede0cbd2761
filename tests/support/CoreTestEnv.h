#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Singleton.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

// The program's core as the program starts it (CoreSession), with a headless progress
// target and a collection filled from a private folder.
class CoreTestEnv : public ::testing::Test
{
protected:
    CoreTestEnv() { ProgressUi::Install(&m_progress); }
    ~CoreTestEnv() override
    {
        m_session.reset();
        ProgressUi::Uninstall(&m_progress);
    }

    // Writes the files (name, bytes) into the folder, in walk order, and fills the collection.
    void fill(const std::vector<std::pair<wxString, std::string>>& files)
    {
        for (const auto& f : files)
            ASSERT_TRUE(WriteAll(m_dir.file(f.first), f.second));
        ASSERT_TRUE(m_fc->fill(m_dir.path(), false));
        ASSERT_EQ(static_cast<int>(files.size()), m_fc->count());
        for (int i = 0; i < m_fc->count(); ++i)
            ASSERT_EQ(files[i].first, m_fc->file(i)->relativePath());
    }

    void setAppMode(TagMode mode) { CurrentTagMode::Instance()->set(mode); }
    void setEncoding(const char* name) { Singleton<CurrentEncoding>::Instance().set(wxString::FromAscii(name)); }
    MP3File* file(int fnum) { return m_fc->file(fnum); }

    TempDir m_dir;
    HeadlessProgress m_progress;
    std::unique_ptr<CoreSession> m_session = std::make_unique<CoreSession>();
    FilesCollection* m_fc = &m_session->collection();
    FilesChanger* m_changer = &m_session->changer();
};
