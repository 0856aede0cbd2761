/*
 * Implements the Lyric handle and the reading and writing of lyrics files. Each accessor first
 * checks that the lyric still has data, then works on the shared record. The text is a separately
 * shared string that is never modified, so setting it replaces the pointer. Load reads a file of
 * at most MaxFileSize bytes, decodes it and rewrites every line end as CR LF. LyricFileBytes
 * applies the same line-end rule and encodes UTF-8, and Save writes those bytes atomically.
 */
#include "tag/Lyric.h"
#include "tag/LyricFile.h"

#include <sys/stat.h>
#include <vector>
#include <wx/convauto.h>
#include <wx/log.h>

#include "fio/FileIO.h"

namespace
{

// Splits at CR LF, CR or LF; text after the last line end is a last line, and a
// final line end adds no empty line.
std::vector<wxString> SplitLines(const wxString& text)
{
    std::vector<wxString> lines;
    wxString line;
    bool open = false;
    // "a\r\nb\rc\n" gives a, b and c, while "\n\n" gives two empty lines; open records whether any
    // characters follow the last line end.
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c == wxS('\r') || c == wxS('\n'))
        {
            // CR LF counts as one line end: the iterator skips the LF, so no empty line appears
            // between them.
            if (c == wxS('\r'))
            {
                wxString::const_iterator next = it;
                ++next;
                if (next != text.end() && *next == wxS('\n'))
                    it = next;
            }
            lines.push_back(line);
            line.clear();
            open = false;
        }
        else
        {
            line += c;
            open = true;
        }
    }
    if (open)
        lines.push_back(line);
    return lines;
}

} // namespace

Lyric::Lyric() : m_data(std::make_shared<Data>()) {}

wxString Lyric::language() const
{
    wxCHECK_MSG(m_data, wxString(), wxS("Lyric without data"));
    return m_data->m_language;
}

wxString Lyric::description() const
{
    wxCHECK_MSG(m_data, wxString(), wxS("Lyric without data"));
    return m_data->m_description;
}

const wxString& Lyric::text() const
{
    // Returned when there is no text or no data, so callers always get a reference that stays
    // valid.
    static const wxString none;
    wxCHECK_MSG(m_data, none, wxS("Lyric without data"));
    return m_data->m_text ? *m_data->m_text : none;
}

void Lyric::setLanguage(const wxString& language)
{
    wxCHECK_RET(m_data, wxS("Lyric without data"));
    m_data->m_language = language;
}

void Lyric::setDescription(const wxString& description)
{
    wxCHECK_RET(m_data, wxS("Lyric without data"));
    m_data->m_description = description;
}

void Lyric::setText(const wxString& text)
{
    // Copies once, then hands the copy to the overload that takes it over.
    setText(wxString(text));
}

void Lyric::setText(wxString&& text)
{
    wxCHECK_RET(m_data, wxS("Lyric without data"));
    // Empty text is stored as null, which sharedText reports as no text.
    if (text.empty())
    {
        m_data->m_text = nullptr;
        return;
    }
    // Swapped in: the toolkit's string has no move, and a copy of millions of
    // characters takes long.
    auto taken = std::make_shared<wxString>();
    taken->swap(text);
    m_data->m_text = std::move(taken);
}

std::shared_ptr<const wxString> Lyric::sharedText() const
{
    return m_data ? m_data->m_text : nullptr;
}

void Lyric::setText(std::shared_ptr<const wxString> text)
{
    wxCHECK_RET(m_data, wxS("Lyric without data"));
    // Keeps the same rule: an empty shared text is stored as null.
    m_data->m_text = text && !text->empty() ? std::move(text) : nullptr;
}

void Lyric::renew()
{
    m_data = std::make_shared<Data>();
}

Lyric Lyric::clone() const
{
    Lyric copy;
    // Copying Data copies the m_text pointer, so the clone shares the text string but has its own
    // language and description.
    if (m_data)
        *copy.m_data = *m_data;
    return copy;
}

int64_t Lyric::memSize() const
{
    if (!m_data)
        return 12;
    return 120 + 4 * static_cast<int64_t>(m_data->m_language.length() + m_data->m_description.length() +
                                          text().length());
}

void Lyric::Load(const wxString& fileName)
{
    // Every failure logs and then drops the data, leaving isOk false.
    auto fail = [this](const wxString& message) {
        if (!message.empty())
            wxLogError(wxS("%s"), message);
        m_data.reset();
    };

    struct stat st;
    if (::stat(fio::PathBytes(fileName).c_str(), &st) != 0)
        return fail(wxString::Format(wxS("'%s' : Can not read the file."), fileName));
    if (static_cast<int64_t>(st.st_size) > MaxFileSize)
        return fail(wxString::Format(wxS("'%s' : The size of the file is more then 64 KB. It can not be loaded."),
                                     fileName));

    std::string bytes;
    if (!fio::ReadRegularFile(fileName, static_cast<size_t>(MaxFileSize), bytes))
        return fail(wxString::Format(wxS("'%s' : Can not read the file."), fileName));

    // A byte-order mark chooses UTF-8, UTF-16 or UTF-32; without one UTF-8 with the
    // toolkit's 8-bit fallback.
    wxString content;
    if (!bytes.empty())
    {
        wxConvAuto conv;
        size_t outLen = 0;
        const wxWCharBuffer wide = conv.cMB2WC(bytes.data(), bytes.size(), &outLen);
        if (!wide.data())
            return fail(wxString::Format(wxS("Failed to convert file \"%s\" to Unicode."), fileName));
        content.assign(wide.data(), outLen);
    }

    wxString text;
    // Every line, the last one included, ends in CR LF; an empty file gives empty text, which is
    // stored as null.
    for (const wxString& line : SplitLines(content))
        text << line << wxS("\r\n");
    // A lyric whose earlier Load failed gets a fresh record. One that still has data keeps its
    // language and description and only gets new text.
    if (!m_data)
        renew();
    setText(std::move(text));
}

bool LyricFileBytes(const Lyric& lyric, std::string& bytes)
{
    wxCHECK_MSG(lyric.isOk(), false, wxS("Lyric without data"));
    wxString out;
    for (const wxString& line : SplitLines(lyric.text()))
        out << line << wxS("\r\n");
    const wxScopedCharBuffer utf8 = out.utf8_str();
    // Non-empty text that encodes to nothing means the UTF-8 conversion failed.
    if (!out.empty() && utf8.length() == 0)
        return false;
    bytes.assign(utf8.data(), utf8.length());
    return true;
}

bool Lyric::Save(const wxString& fileName) const
{
    std::string bytes;
    // Nothing is written when encoding fails.
    return LyricFileBytes(*this, bytes) && fio::WriteFileAtomic(fileName, bytes.data(), bytes.size());
}
