/*
 * Builds the program's shared singletons when a session starts and takes them down when it ends,
 * in an order where each object can reach the ones it uses. A static flag asserts that only one
 * session runs at a time. The collection and changer accessors return those same singletons.
 */
#include "core/CoreSession.h"

#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/TempFiles.h"
#include "core/UndoHistory.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"

#include <wx/debug.h>

CoreSession::CoreSession()
{
    wxASSERT_MSG(!s_running, wxS("one core session at a time"));
    // The flag is cleared only as the last step of the destructor, so a new session can start once
    // the previous one has been destroyed.
    s_running = true;
    Singleton<CurrentEncoding>::Instance().set(wxString());
    ConnectFieldFuncTables();
    ConnectPlaceholderTable();
    CurrentFile::Instance();
    Singleton<FilesCollection>::Instance();
    FilesChanger::Instance();
}

CoreSession::~CoreSession()
{
    // Commands refer to files of the collection: they go first.
    UndoHistory::Destroy();
    CurrentFile::Destroy();
    FilesChanger::Destroy();
    Singleton<FilesCollection>::Destroy();
    DisconnectFieldFuncTables();
    DisconnectPlaceholderTable();
    CurrentTagMode::Destroy();
    SelectFieldFuncTables(CommonTag);
    SelectPlaceholderTable(CommonTag);
    Singleton<CurrentEncoding>::Destroy();
    TempFiles::Destroy();
    s_running = false;
}

FilesCollection& CoreSession::collection()
{
    return Singleton<FilesCollection>::Instance();
}

FilesChanger& CoreSession::changer()
{
    return FilesChanger::Instance();
}
