/*
 * Reads and writes the fields of loaded files by file number, passing each call on to the
 * FilesCollection and the file's MP3File. Reads come from getRaw, and get formats that text for
 * display. Writes resolve CurrentTag to the application's mode and then use ForEachTarget, which
 * splits a CommonTag write into an ID3v1 write followed by an ID3v2 write. writeByEnc and
 * writeValid each handle one tag. The slots connected in the constructor keep the collection's
 * count of modified files up to date through noteModified and pass changes on to CurrentFile.
 */
#include "core/FilesChanger.h"

#include <map>
#include <memory>
#include <wx/debug.h>

#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

namespace
{
// The application's mode for CurrentTag; other modes as they are.
TagMode ResolveMode(TagMode mode)
{
    // ForEachTarget accepts only CommonTag, Id3v1Tag and Id3v2Tag, so CurrentTag has to be
    // resolved here first; otherwise it would hit the unsupported-mode branch and nothing would be
    // written.
    return mode == CurrentTag ? CurrentTagMode::Instance()->mode() : mode;
}

// The tags a write in `mode` lands in, in order: ID3v1 first for its codes.
template <class F>
void ForEachTarget(TagMode mode, MP3FieldCode code, F&& write)
{
    switch (mode)
    {
    case CommonTag:
        // Only codes that exist in ID3v1 go to that tag, and they go there before the ID3v2 write.
        // Every other code lands only in ID3v2.
        if (code.isId3v1Code())
            write(Id3v1Tag);
        write(Id3v2Tag);
        break;
    case Id3v1Tag:
    case Id3v2Tag:
        write(mode);
        break;
    default:
        wxFAIL_MSG(wxS("Unsupported TagMode."));
        break;
    }
}

// The file's values as they were when first read: a write into both tags expands
// the pattern for the second tag against the same values as for the first, not
// against what the first write put into the file.
class FrozenSource : public PatternSource
{
public:
    explicit FrozenSource(const MP3File& file) : m_file(file) {}

    wxString getField(MP3FieldCode code) const override
    {
        // The first read of each code is cached, so a later read in the same write returns the
        // value from before anything was written.
        const auto found = m_values.find(int(code));
        if (found != m_values.end())
            return found->second;
        const wxString value = m_file.getField(code);
        m_values.emplace(int(code), value);
        return value;
    }
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override { return m_file.isFieldToWriteInUnicode(code); }

private:
    MP3FileSource m_file;
    mutable std::map<int, wxString> m_values;
};
} // namespace

FilesChanger::FilesChanger() : FilesChanger(Singleton<FilesCollection>::Instance())
{
}

FilesChanger::FilesChanger(FilesCollection& fc) : m_fc(fc)
{
    // The connections are scoped, so they are cut when the changer is destroyed and the lambdas
    // never run on a dead object.
    m_fileChangedConn = fileChanged.connect([this](int fnum) { onFileChanged(fnum); });
    m_fileReloadedConn = fileReloaded.connect([this](int fnum) { onFileReloaded(fnum); });
    m_fieldChangedConn = fieldChanged.connect([this](int fnum, MP3FieldCode code) { onFieldChanged(fnum, code); });
    m_fileModifiedConn = fileModified.connect([this](int fnum) { onFileModified(fnum); });
}

FilesChanger::~FilesChanger() = default;

MP3File* FilesChanger::file(int fnum) const
{
    return m_fc.file(fnum);
}

wxString FilesChanger::getRaw(int fnum, MP3FieldCode code) const
{
    return file(fnum)->getField(code);
}

wxString FilesChanger::getRaw(int fnum, MP3FieldCode code, TagMode mode) const
{
    return file(fnum)->getTagField(code, mode);
}

wxString FilesChanger::get(int fnum, MP3FieldCode code) const
{
    return FormatField(code)(getRaw(fnum, code));
}

wxString FilesChanger::get(int fnum, MP3FieldCode code, TagMode mode) const
{
    return FormatField(code)(getRaw(fnum, code, mode));
}

bool FilesChanger::isModified(int fnum) const
{
    return file(fnum)->isModified();
}

wxString FilesChanger::filePath(int fnum) const
{
    return m_fc.filePath(fnum);
}

wxString FilesChanger::filePath(const MP3File* f) const
{
    return m_fc.filePath(f);
}

void FilesChanger::set(int fnum, MP3FieldCode code, const wxString& value)
{
    file(fnum)->setField(code, value);
}

void FilesChanger::set(int fnum, MP3FieldCode code, const wxString& value, TagMode mode)
{
    file(fnum)->setTagField(code, value, mode);
}

wxString FilesChanger::ToId3v1Bytes(const wxString& text)
{
    return Singleton<CurrentEncoding>::Instance().encode(text);
}

void FilesChanger::writeByEnc(int fnum, const wxString& value, MP3FieldCode code, TagMode target)
{
    MP3File* f = file(fnum);
    // Only ID3v1 text fields that the tag does not keep in Unicode are converted to encoding
    // bytes. File codes and ID3v2 values are written unchanged.
    if (target == Id3v1Tag && !code.isFileCode() && !f->chooseTag(Id3v1Tag)->isFieldToWriteInUnicode(code))
        f->setTagField(code, ToId3v1Bytes(value), target);
    else
        f->setTagField(code, value, target);
}

void FilesChanger::setByEnc(int fnum, const wxString& value, MP3FieldCode code, TagMode mode)
{
    // An empty value skips the per-tag split and clears the field with one raw set in the given
    // mode, even when that mode is CommonTag.
    if (value.empty())
    {
        set(fnum, code, value, mode);
        return;
    }
    ForEachTarget(ResolveMode(mode), code, [&](TagMode target) { writeByEnc(fnum, value, code, target); });
}

void FilesChanger::setRaw(int fnum, const wxString& value, MP3FieldCode code, TagMode mode)
{
    MP3File* f = file(fnum);
    // CurrentTag counts as common when the file's current tag is the same object as its common
    // view. In that case a non-empty tag value is split per tag as setByEnc does; every other case
    // is a raw set.
    const bool common = mode == CommonTag || (mode == CurrentTag && f->chooseTag(CurrentTag) == f->chooseTag(CommonTag));
    if (common && !value.empty() && !code.isFileCode())
        ForEachTarget(CommonTag, code, [&](TagMode target) { writeByEnc(fnum, value, code, target); });
    else
        set(fnum, code, value, mode);
}

void FilesChanger::writeValid(int fnum, const wxString& value, MP3FieldCode code, TagMode target,
                              const PatternSource* source)
{
    MP3File* f = file(fnum);
    const bool id3v1 = target == Id3v1Tag;
    wxString text = value;
    // The ID3v1 conversion comes before pattern expansion. If a text converts to nothing, the tag
    // is left unchanged rather than cleared.
    if (id3v1 && !code.isFileCode() && !f->chooseTag(Id3v1Tag)->isFieldToWriteInUnicode(code))
    {
        text = ToId3v1Bytes(text);
        if (text.empty())
            return;
    }
    if (source)
        text = id3v1 ? ExpandPatternForField(text, *source, fnum + 1, code) : ExpandPattern(text, *source, fnum + 1);
    // A pattern that expands to empty clears the field in this tag, with no validation.
    if (text.empty())
    {
        f->setTagField(code, text, target);
        return;
    }
    // If validation leaves nothing, the tag keeps its old value.
    text = ValidateField(code)(text);
    if (text.empty())
        return;
    // The ID3v1 tag keeps no more of a text than it can store (a long paste would
    // otherwise be held twice per file).
    if (id3v1 && TransformFieldV1(code) == TransformV1Text)
        text = TransformV1Text(text);
    f->setTagField(code, TransformField(code)(text), target);
}

void FilesChanger::setValid(TagMode mode, const wxString& value, int fnum, MP3FieldCode code, Expand expand)
{
    if (value.empty())
    {
        set(fnum, code, value, mode);
        return;
    }
    // The source stays null for Expand::None, so writeValid writes the value without expansion.
    std::unique_ptr<FrozenSource> source;
    if (expand == Expand::Placeholders)
    {
        source = std::make_unique<FrozenSource>(*file(fnum));
        // Reads every field the pattern names before anything is written.
        ExpandPattern(value, *source, fnum + 1);
    }
    ForEachTarget(ResolveMode(mode), code,
                  [&](TagMode target) { writeValid(fnum, value, code, target, source.get()); });
}

bool FilesChanger::save(int fnum)
{
    return m_fc.save(fnum);
}

bool FilesChanger::reload(int fnum)
{
    return m_fc.reload(fnum);
}

void FilesChanger::setCurrentFile(int fnum)
{
    // -1 means no current file and makes CurrentFile let go of it.
    m_current = fnum;
    CurrentFile* cf = CurrentFile::Instance();
    if (fnum != -1)
        cf->set(fnum, file(fnum));
    else
        cf->clear();
}

void FilesChanger::onFileChanged(int fnum)
{
    wxASSERT_MSG(fnum >= 0, wxS("fnum >= 0"));
    // noteModified compares the file's flag with the recorded one, so calling it again for an
    // unchanged file does nothing.
    m_fc.noteModified(fnum);
    anyFileChanged();
    if (fnum == m_current)
        CurrentFile::Instance()->fileRefreshed();
}

void FilesChanger::onFileReloaded(int fnum)
{
    wxASSERT_MSG(fnum >= 0, wxS("fnum >= 0"));
    // A reload fires no anyFileChanged, only the recount and the current file's refresh.
    m_fc.noteModified(fnum);
    if (fnum == m_current)
        CurrentFile::Instance()->fileRefreshed();
}

void FilesChanger::onFieldChanged(int fnum, MP3FieldCode code)
{
    wxASSERT_MSG(fnum >= 0, wxS("fnum >= 0"));
    // Fires fileModified, so onFileModified records the file's modified flag before the views hear
    // of the field.
    fileModified(fnum);
    anyFileChanged();
    if (fnum == m_current)
        CurrentFile::Instance()->fieldChanged(code);
}

void FilesChanger::onFileModified(int fnum)
{
    wxASSERT_MSG(fnum >= 0, wxS("fnum >= 0"));
    m_fc.noteModified(fnum);
    anyFileChanged();
}
