#pragma once

#include <vector>
#include <wx/string.h>

// Paths handled as text: nothing is expanded ("$NAME", "~"), no link is resolved and
// the disk is not asked. A relative path counts from the working folder.

// The steps of the absolute form of `path`: "." and empty steps dropped, ".." taking
// the step before it away.
std::vector<wxString> PathSteps(const wxString& path);
// "/" followed by the steps joined with "/"; "/" for none.
wxString JoinPathSteps(const std::vector<wxString>& steps);
// The absolute, lexically normalised form of a path.
wxString NormalisePath(const wxString& path);
// `fileName` relative to the folder `folder`, with ".." steps where it lies outside
// it; "." for the folder itself.
wxString RelativePath(const wxString& fileName, const wxString& folder);
// The same from the folder's steps (PathSteps), for many files of one folder.
wxString RelativePath(const wxString& fileName, const std::vector<wxString>& folderSteps);
// Everything before the last "/": "/" for a file in the root, empty without a "/".
wxString FolderOfPath(const wxString& path);
// Everything after the last "/".
wxString NameOfPath(const wxString& path);
// Whether `folder` is FolderOfPath(path), `name` NameOfPath(path), without making
// either (a round of many files asks for each).
bool IsFolderOfPath(const wxString& folder, const wxString& path);
bool IsNameOfPath(const wxString& name, const wxString& path);
