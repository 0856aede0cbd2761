/*
 * Turns slash-separated paths into lists of steps and back. PathSteps makes a path absolute
 * against the working folder and folds away '.', '..' and repeated slashes as text, without
 * resolving links. NormalisePath and RelativePath build on those lists.
 */
#include "tag/PathText.h"

#include <wx/filefn.h>

std::vector<wxString> PathSteps(const wxString& path)
{
    wxString full = path;
    if (!full.StartsWith(wxS("/")))
        full = wxGetCwd() + wxS("/") + full;
    std::vector<wxString> steps;
    wxString step;
    for (size_t i = 0; i <= full.length(); ++i)
    {
        if (i == full.length() || full[i] == wxS('/'))
        {
            // A '..' at the root is dropped, so '/../a' gives the single step 'a'.
            if (step == wxS(".."))
            {
                if (!steps.empty())
                    steps.pop_back();
            }
            else if (!step.empty() && step != wxS("."))
                steps.push_back(step);
            step.clear();
        }
        else
            step += full[i];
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
    const std::vector<wxString> file = PathSteps(fileName);
    const std::vector<wxString> base = PathSteps(folder);
    size_t common = 0;
    // Each base step past the shared prefix becomes '../': the file /a/b/c.mp3 against the folder
    // /a/d gives '../b/c.mp3', and equal paths give '.'.
    while (common < file.size() && common < base.size() && file[common] == base[common])
        ++common;
    wxString rel;
    for (size_t i = common; i < base.size(); ++i)
        rel += wxS("../");
    for (size_t i = common; i < file.size(); ++i)
        rel += file[i] + (i + 1 < file.size() ? wxS("/") : wxS(""));
    if (rel.EndsWith(wxS("/")))
        rel.RemoveLast();
    return rel.empty() ? wxString(wxS(".")) : rel;
}

wxString FolderOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    if (slash == wxString::npos)
        return wxString();
    // '/x' keeps '/' as its folder, and a name with no slash has an empty folder.
    return slash == 0 ? wxString(wxS("/")) : path.Left(slash);
}

wxString NameOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    return slash == wxString::npos ? path : path.Mid(slash + 1);
}
