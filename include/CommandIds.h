#pragma once

#include <wx/defs.h>

// The command identifiers shared by the menus, the tool bars and the event tables of
// the main window, the files grid and the panes. Below 6000 the toolkit's standard
// identifiers serve; the program's own lie between 6000 and 6339.
enum CommandId : int
{
    // Toolkit identifiers the program uses, under the names the tables refer to.
    ID_Menu_Save = wxID_SAVE,           // 5003 save the selected files
    ID_Menu_Exit = wxID_EXIT,           // 5006
    ID_Menu_About = wxID_ABOUT,         // 5014
    ID_Menu_Cut = wxID_CUT,             // 5031
    ID_Menu_Copy = wxID_COPY,           // 5032
    ID_Menu_Paste = wxID_PASTE,         // 5033
    ID_Menu_Delete = wxID_CLEAR,        // 5034 label "&Delete"
    ID_Menu_Find = wxID_FIND,           // 5035
    ID_Menu_SelectAll = wxID_SELECTALL, // 5037
    ID_Menu_Replace = wxID_REPLACE,     // 5039

    ID_Menu_SaveAll = 6000,
    ID_Menu_Rescan = 6001,
    ID_Menu_OpenFolder = 6002,
    ID_Menu_Play = 6003,
    ID_Menu_RescanFiles = 6004,
    ID_Menu_RowNumber = 6005,
    ID_Menu_RelativeNumber = 6006,
    ID_Menu_UnselectAll = 6007,
    ID_Menu_Undo = 6008,
    ID_Menu_Redo = 6009,
    ID_Menu_CutTag = 6010,
    ID_Menu_CopyTag = 6011,
    ID_Menu_PasteTag = 6012,
    ID_Menu_FoldersWindow = 6013,
    ID_Menu_ProcessorWindow = 6014,
    ID_Menu_TagWindow = 6015,
    ID_Menu_EditorWindow = 6016,
    ID_Menu_RenameWindow = 6017,
    ID_Menu_FillTagWindow = 6018,
    ID_Menu_TagWindow2 = 6019,
    ID_Menu_TagWindow3 = 6020,
    ID_Menu_TagWindow4 = 6021,

    // The view selectors of a tag pane.
    ID_Menu_ViewCurrentTag = 6022,
    ID_Menu_ViewCommonTag = 6023,
    ID_Menu_ViewId3v1Tag = 6024,
    ID_Menu_ViewId3v2Tag = 6025,
    ID_Menu_ViewArt = 6026,
    ID_Menu_ViewLyrics = 6027,

    ID_Menu_CustomizeColumns = 6028,
    ID_Menu_SyncTags = 6029,
    ID_Menu_TagModeCommon = 6031,
    ID_Menu_TagModeId3v1 = 6032,
    ID_Menu_TagModeId3v2 = 6033,
    ID_Menu_Upper = 6034,
    ID_Menu_Lower = 6035,
    ID_Menu_CapitalizeFirst = 6036,
    ID_Menu_CapitalizeWords = 6037,
    ID_Menu_TrimStart = 6038,
    ID_Menu_TrimEnd = 6039,
    ID_Menu_SpacesToUnderscores = 6040,
    ID_Menu_UnderscoresToSpaces = 6041,
    ID_Menu_DeleteAllTags = 6042,
    ID_Menu_DeleteId3v1Tag = 6043,
    ID_Menu_DeleteId3v2Tag = 6044,
    ID_Menu_PatternsPrompt = 6045,
    ID_Menu_Help = 6046,
    ID_Menu_CopyId3v1ToId3v2 = 6049,
    ID_Menu_CopyId3v2ToId3v1 = 6050,
    ID_Menu_CopyMutually = 6051,
    ID_Menu_Apply = 6052,
    ID_Menu_Freedb = 6053,
    ID_Menu_GoByUrl = 6054,
    ID_Menu_MoveRowsUp = 6055,
    ID_Menu_MoveRowsDown = 6056,
    ID_Menu_RemoveRows = 6057,

    // The column-header menu of the files grid.
    ID_Menu_Autosize = 6058,
    ID_Menu_SizeByDefault = 6059,
    ID_Menu_Customize = 6060,

    // Sort direction; one item per column record.
    ID_Menu_SortAscending = 6062,
    ID_Menu_SortDescending = 6063,
    ID_Menu_ColMin = 6064,
    ID_Menu_ColMax = 6164,

    // Cover-pane tools.
    ID_Tool_ArtAdd = 6165,
    ID_Tool_ArtDeleteAll = 6166,
    ID_Tool_ArtDelete = 6167,
    ID_Tool_ArtEdit = 6168,
    ID_Tool_ArtLink = 6169,
    ID_Tool_ArtSave = 6170,
    ID_Tool_ArtEmbed = 6171,

    // The "A&rt" submenu.
    ID_Menu_ArtAddBatch = 6172,
    ID_Menu_ArtRemoveBatch = 6173,
    ID_Menu_ArtLinkBatch = 6174,
    ID_Menu_ArtSaveBatch = 6175,
    ID_Menu_ArtEmbedBatch = 6176,

    // Lyrics-pane tools.
    ID_Tool_LyricsLoad = 6177,
    ID_Tool_LyricsSave = 6178,
    ID_Tool_LyricsDelete = 6179,

    // The "&Lyrics" submenu.
    ID_Menu_LyricsAddBatch = 6180,
    ID_Menu_LyricsRemoveBatch = 6181,
    ID_Menu_LyricsSaveBatch = 6182,

    ID_Tool_LyricsApply = 6183,
    ID_Tool_LyricsUndo = 6184,
    ID_Tool_LyricsRedo = 6185,
    ID_Tool_LyricsAlignLeft = 6186,
    ID_Tool_LyricsAlignCenter = 6187,

    ID_Menu_Playlist = 6188,
    ID_Menu_PlaylistDefault = 6189,

    // Recent view encodings, the default one, the view and the change encodings.
    ID_Menu_Enc_Recent1 = 6190,
    ID_Menu_Enc_Recent2 = 6191,
    ID_Menu_Enc_Recent3 = 6192,
    ID_Menu_Enc_Default = 6193,
    ID_Menu_Enc_Min = 6194,
    ID_Menu_Enc_Max = 6266,
    ID_Menu_ChangeEnc_Min = 6267,
    ID_Menu_ChangeEnc_Max = 6339,

    // The last of the program's own identifiers.
    ID_Menu_Last = ID_Menu_ChangeEnc_Max
};

static_assert(ID_Menu_ColMax - ID_Menu_ColMin + 1 == 101, "one identifier per column record");
static_assert(ID_Menu_Enc_Max - ID_Menu_Enc_Min + 1 == 73, "one identifier per view encoding");
static_assert(ID_Menu_ChangeEnc_Max - ID_Menu_ChangeEnc_Min + 1 == 73, "one identifier per change encoding");
static_assert(ID_Menu_Save == 5003 && ID_Menu_Replace == 5039, "toolkit identifiers");
