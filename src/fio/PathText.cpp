/*
 * Handles paths purely as strings. PathSteps makes a path absolute against the working folder and
 * reduces it to steps, which JoinPathSteps turns back into text and RelativePath compares against
 * a folder's steps. The folder and name helpers split at the last slash. The two Is helpers answer
 * the same question by comparing in place, without building substrings.
 */
#include "fio/PathText.h"

#include <wx/filefn.h>

std::vector<wxString> PathSteps(const wxString& path)
{
    const wxString full = path.StartsWith(wxS("/")) ? path : wxGetCwd() + wxS("/") + path;
    std::vector<wxString> steps;
    size_t start = 0;
    while (start <= full.length())
    {
        size_t end = full.find(wxS('/'), start);
        if (end == wxString::npos)
            end = full.length();
        if (end > start)
        {
            const wxString step = full.substr(start, end - start);
            // A ".." at the root has nothing to remove and is dropped, so "/../x" gives the single
            // step "x".
            if (step == wxS(".."))
            {
                if (!steps.empty())
                    steps.pop_back();
            }
            else if (step != wxS("."))
                steps.push_back(step);
        }
        start = end + 1;
    }
    return steps;
}

wxString JoinPathSteps(const std::vector<wxString>& steps)
{
    wxString s;
    for (const wxString& step : steps)
        s += wxS("/") + step;
    return s.empty() ? wxString(wxS("/")) : s;
}

wxString NormalisePath(const wxString& path)
{
    return JoinPathSteps(PathSteps(path));
}

wxString RelativePath(const wxString& fileName, const wxString& folder)
{
    return RelativePath(fileName, PathSteps(folder));
}

wxString RelativePath(const wxString& fileName, const std::vector<wxString>& base)
{
    const std::vector<wxString> file = PathSteps(fileName);
    size_t common = 0;
    // Example: file /a/b/c against folder /a/d shares one step, so one "../" is followed by "b/c".
    while (common < file.size() && common < base.size() && file[common] == base[common])
        ++common;
    wxString rel;
    for (size_t i = common; i < base.size(); ++i)
        rel += wxS("../");
    for (size_t i = common; i < file.size(); ++i)
    {
        rel += file[i];
        if (i + 1 < file.size())
            rel += wxS('/');
    }
    // A file that is an ancestor of the folder leaves only "../" steps: /a against /a/d gives
    // "../", trimmed here to "..".
    if (rel.EndsWith(wxS("/")))
        rel.RemoveLast();
    return rel.empty() ? wxString(wxS(".")) : rel;
}

wxString FolderOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    if (slash == wxString::npos)
        return wxString();
    return slash == 0 ? wxString(wxS("/")) : path.Left(slash);
}

wxString NameOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    return slash == wxString::npos ? path : path.Mid(slash + 1);
}

bool IsFolderOfPath(const wxString& folder, const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    if (slash == wxString::npos)
        return folder.empty();
    if (slash == 0)
        return folder == wxS("/");
    // For "/a/b" the slash is at 2, so only a folder of length 2 that equals "/a" matches.
    return folder.length() == slash && path.compare(0, slash, folder) == 0;
}

bool IsNameOfPath(const wxString& name, const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    const size_t start = slash == wxString::npos ? 0 : slash + 1;
    return path.length() - start == name.length() && path.compare(start, name.length(), name) == 0;
}
