#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Singleton.h"
#include "TestSupport.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

// A collection filled from a private folder, with a file changer, the tag mode, the
// field tables and the placeholder table following CurrentTagMode as in the program.
class CoreTestEnv : public ::testing::Test
{
protected:
    // Writes the files (name, bytes) into the folder, in walk order, and fills the collection.
    void fill(const std::vector<std::pair<wxString, std::string>>& files)
    {
        for (const auto& f : files)
            ASSERT_TRUE(WriteAll(m_dir.file(f.first), f.second));
        ConnectFieldFuncTables();
        ConnectPlaceholderTable();
        m_fc = std::make_unique<FilesCollection>(m_progress);
        ASSERT_TRUE(m_fc->fill(m_dir.path(), false));
        ASSERT_EQ(static_cast<int>(files.size()), m_fc->count());
        for (int i = 0; i < m_fc->count(); ++i)
            ASSERT_EQ(files[i].first, m_fc->file(i)->relativePath());
        m_changer = std::make_unique<FilesChanger>(*m_fc);
    }

    void TearDown() override
    {
        m_changer.reset();
        m_fc.reset();
        CurrentFile::Destroy();
        DisconnectFieldFuncTables();
        DisconnectPlaceholderTable();
        CurrentTagMode::Destroy();
        SelectFieldFuncTables(CommonTag);
        SelectPlaceholderTable(CommonTag);
        Singleton<CurrentEncoding>::Destroy();
    }

    void setAppMode(TagMode mode) { CurrentTagMode::Instance()->set(mode); }
    void setEncoding(const char* name) { Singleton<CurrentEncoding>::Instance().set(wxString::FromAscii(name)); }
    MP3File* file(int fnum) { return m_fc->file(fnum); }

    TempDir m_dir;
    HeadlessProgress m_progress;
    std::unique_ptr<FilesCollection> m_fc;
    std::unique_ptr<FilesChanger> m_changer;
};
