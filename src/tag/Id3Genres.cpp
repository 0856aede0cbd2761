/*
 * Holds the genre names in number order and in sorted order, plus a table from sorted position
 * back to number, and converts between genre numbers, names and stored genre-frame texts. Num
 * finds a name by binary search over GenresSorted and maps the hit through Nums, so the two tables
 * must stay in step position by position, and GenresSorted must stay in wxString::compare order.
 * TconToText and SplitToNumAndRefinement both read a leading "(n)" through ParseBracketedNum. Both
 * treat what follows, with or without one outer pair of brackets, as the refinement.
 */
#include "tag/Id3Genres.h"

#include <climits>
#include <wx/debug.h>

#include "tag/Text8bit.h"

// Indexed by genre number 0-125. Name, NumToText and TconToText read it directly, so reordering it
// changes what every stored number means.
const wxChar* const Id3Genres::Genres[Id3Genres::Count] = {
    wxS("Blues"), wxS("ClassicRock"), wxS("Country"), wxS("Dance"), wxS("Disco"), wxS("Funk"),
    wxS("Grunge"), wxS("Hip_Hop"), wxS("Jazz"), wxS("Metal"), wxS("NewAge"), wxS("Oldies"),
    wxS("Other"), wxS("Pop"), wxS("RnB"), wxS("Rap"), wxS("Reggae"), wxS("Rock"),
    wxS("Techno"), wxS("Industrial"), wxS("Alternative"), wxS("Ska"), wxS("DeathMetal"), wxS("Pranks"),
    wxS("Soundtrack"), wxS("Euro_Techno"), wxS("Ambient"), wxS("Trip_Hop"), wxS("Vocal"), wxS("JazzPlusFunk"),
    wxS("Fusion"), wxS("Trance"), wxS("Classical"), wxS("Instrumental"), wxS("Acid"), wxS("House"),
    wxS("Game"), wxS("SoundClip"), wxS("Gospel"), wxS("Noise"), wxS("AlternRock"), wxS("Bass"),
    wxS("Soul"), wxS("Punk"), wxS("Space"), wxS("Meditative"), wxS("InstrumentalPop"), wxS("InstrumentalRock"),
    wxS("Ethnic"), wxS("Gothic"), wxS("Darkwave"), wxS("Techno_Industrial"), wxS("Electronic"), wxS("Pop_Folk"),
    wxS("Eurodance"), wxS("Dream"), wxS("Southern_Rock"), wxS("Comedy"), wxS("Cult"), wxS("Gangsta"),
    wxS("Top40"), wxS("Christian_Rap"), wxS("PopFunk"), wxS("Jungle"), wxS("Native_American"), wxS("Cabaret"),
    wxS("NewWave"), wxS("Psychadelic"), wxS("Rave"), wxS("Showtunes"), wxS("Trailer"), wxS("Lo_Fi"),
    wxS("Tribal"), wxS("Acid_Punk"), wxS("Acid_Jazz"), wxS("Polka"), wxS("Retro"), wxS("Musical"),
    wxS("RocknRoll"), wxS("Hard_Rock"), wxS("Folk"), wxS("Folk_Rock"), wxS("NationalFolk"), wxS("Swing"),
    wxS("FastFusion"), wxS("Bebob"), wxS("Latin"), wxS("Revival"), wxS("Celtic"), wxS("Bluegrass"),
    wxS("Avantgarde"), wxS("GothicRock"), wxS("ProgressiveRock"), wxS("PsychedelicRock"), wxS("SymphonicRock"), wxS("SlowRock"),
    wxS("BigBand"), wxS("Chorus"), wxS("EasyListening"), wxS("Acoustic"), wxS("Humour"), wxS("Speech"),
    wxS("Chanson"), wxS("Opera"), wxS("ChamberMusic"), wxS("Sonata"), wxS("Symphony"), wxS("BootyBass"),
    wxS("Primus"), wxS("PornGroove"), wxS("Satire"), wxS("SlowJam"), wxS("Club"), wxS("Tango"),
    wxS("Samba"), wxS("Folklore"), wxS("Ballad"), wxS("PowerBallad"), wxS("RhythmicSoul"), wxS("Freestyle"),
    wxS("Duet"), wxS("PunkRock"), wxS("DrumSolo"), wxS("Acapella"), wxS("Euro_House"), wxS("DanceHall"),
};

// Must hold exactly the names of Genres, ordered as wxString::compare orders them, or the binary
// search in Num misses entries.
const wxChar* const Id3Genres::GenresSorted[Id3Genres::Count] = {
    wxS("Acapella"), wxS("Acid"), wxS("Acid_Jazz"), wxS("Acid_Punk"), wxS("Acoustic"), wxS("AlternRock"),
    wxS("Alternative"), wxS("Ambient"), wxS("Avantgarde"), wxS("Ballad"), wxS("Bass"), wxS("Bebob"),
    wxS("BigBand"), wxS("Bluegrass"), wxS("Blues"), wxS("BootyBass"), wxS("Cabaret"), wxS("Celtic"),
    wxS("ChamberMusic"), wxS("Chanson"), wxS("Chorus"), wxS("Christian_Rap"), wxS("ClassicRock"), wxS("Classical"),
    wxS("Club"), wxS("Comedy"), wxS("Country"), wxS("Cult"), wxS("Dance"), wxS("DanceHall"),
    wxS("Darkwave"), wxS("DeathMetal"), wxS("Disco"), wxS("Dream"), wxS("DrumSolo"), wxS("Duet"),
    wxS("EasyListening"), wxS("Electronic"), wxS("Ethnic"), wxS("Euro_House"), wxS("Euro_Techno"), wxS("Eurodance"),
    wxS("FastFusion"), wxS("Folk"), wxS("Folk_Rock"), wxS("Folklore"), wxS("Freestyle"), wxS("Funk"),
    wxS("Fusion"), wxS("Game"), wxS("Gangsta"), wxS("Gospel"), wxS("Gothic"), wxS("GothicRock"),
    wxS("Grunge"), wxS("Hard_Rock"), wxS("Hip_Hop"), wxS("House"), wxS("Humour"), wxS("Industrial"),
    wxS("Instrumental"), wxS("InstrumentalPop"), wxS("InstrumentalRock"), wxS("Jazz"), wxS("JazzPlusFunk"), wxS("Jungle"),
    wxS("Latin"), wxS("Lo_Fi"), wxS("Meditative"), wxS("Metal"), wxS("Musical"), wxS("NationalFolk"),
    wxS("Native_American"), wxS("NewAge"), wxS("NewWave"), wxS("Noise"), wxS("Oldies"), wxS("Opera"),
    wxS("Other"), wxS("Polka"), wxS("Pop"), wxS("PopFunk"), wxS("Pop_Folk"), wxS("PornGroove"),
    wxS("PowerBallad"), wxS("Pranks"), wxS("Primus"), wxS("ProgressiveRock"), wxS("Psychadelic"), wxS("PsychedelicRock"),
    wxS("Punk"), wxS("PunkRock"), wxS("Rap"), wxS("Rave"), wxS("Reggae"), wxS("Retro"),
    wxS("Revival"), wxS("RhythmicSoul"), wxS("RnB"), wxS("Rock"), wxS("RocknRoll"), wxS("Samba"),
    wxS("Satire"), wxS("Showtunes"), wxS("Ska"), wxS("SlowJam"), wxS("SlowRock"), wxS("Sonata"),
    wxS("Soul"), wxS("SoundClip"), wxS("Soundtrack"), wxS("Southern_Rock"), wxS("Space"), wxS("Speech"),
    wxS("Swing"), wxS("SymphonicRock"), wxS("Symphony"), wxS("Tango"), wxS("Techno"), wxS("Techno_Industrial"),
    wxS("Top40"), wxS("Trailer"), wxS("Trance"), wxS("Tribal"), wxS("Trip_Hop"), wxS("Vocal"),
};

// Entry i is the genre number of GenresSorted[i] and is what Num returns on a match, so moving a
// sorted name needs the same move here.
const unsigned char Id3Genres::Nums[Id3Genres::Count] = {
    123, 34, 74, 73, 99, 40, 20, 26, 90, 116, 41, 85, 96, 89, 0, 107,
    65, 88, 104, 102, 97, 61, 1, 32, 112, 57, 2, 58, 3, 125, 50, 22,
    4, 55, 122, 120, 98, 52, 48, 124, 25, 54, 84, 80, 81, 115, 119, 5,
    30, 36, 59, 38, 49, 91, 6, 79, 7, 35, 100, 19, 33, 46, 47, 8,
    29, 63, 86, 71, 45, 9, 77, 82, 64, 10, 66, 39, 11, 103, 12, 75,
    13, 62, 53, 109, 117, 23, 108, 92, 67, 93, 43, 121, 15, 68, 16, 76,
    87, 118, 14, 17, 78, 114, 110, 69, 21, 111, 95, 105, 42, 37, 24, 56,
    44, 101, 83, 94, 106, 113, 18, 51, 60, 70, 31, 72, 27, 28,
};

namespace
{

// Reads "(digits)" at `pos`; on success the number is returned and `pos` moves past ")".
bool ParseBracketedNum(const wxString& text, size_t& pos, int& number)
{
    const size_t n = text.length();
    if (pos >= n || text[pos] != '(')
        return false;
    size_t i = pos + 1;
    long long v = 0;
    size_t digits = 0;
    // Digits build up in a long long, and the parse fails as soon as the value passes INT_MAX, so
    // a long run of digits cannot overflow. For "(12)x" the value goes 1, then 12.
    while (i < n && text[i] >= '0' && text[i] <= '9')
    {
        v = v * 10 + static_cast<long long>(text[i].GetValue() - '0');
        if (v > INT_MAX)
            return false;
        ++digits;
        ++i;
    }
    // This rejects "()", a missing ")" and any non-digit before it, such as "(12" or "(1a)". On
    // every failure pos is left untouched.
    if (digits == 0 || i >= n || text[i] != ')')
        return false;
    number = static_cast<int>(v);
    // pos lands just past ")". For "(12)x" it becomes 4, where the refinement starts.
    pos = i + 1;
    return true;
}

} // namespace

wxString Id3Genres::Name(unsigned number)
{
    return number < Count ? wxString(Genres[number]) : wxString();
}

wxString Id3Genres::SortedName(unsigned position)
{
    return position < Count ? wxString(GenresSorted[position]) : wxString();
}

int Id3Genres::Num(const wxString& name)
{
    // wxString::compare orders by code point, which for these ASCII names is the
    // order of UTF-16 code units.
    unsigned lo = 0, hi = Count;
    while (lo < hi)
    {
        // lo..hi is the half-open range still possible. The midpoint is taken this way so lo + hi
        // cannot overflow.
        const unsigned mid = lo + (hi - lo) / 2;
        const int c = name.compare(GenresSorted[mid]);
        if (c == 0)
            return Nums[mid];
        // A name that sorts before the middle entry narrows the search to the lower half. Case
        // matters: "rock" matches nothing and gives -1.
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    return -1;
}

wxString Id3Genres::NumToText(int number)
{
    // A negative number skips Name, whose unsigned parameter would turn it into a huge value. Any
    // number without a name falls back to decimal: 200 gives "200" and -1 gives "-1".
    const wxString name = number >= 0 ? Name(static_cast<unsigned>(number)) : wxString();
    return name.empty() ? FormatInt(number) : name;
}

wxString Id3Genres::TextToTcon(const wxString& text)
{
    // Only an exact genre name gains a prefix: it becomes "(n)" followed by the name itself, with
    // n from Num. Any other text comes back unchanged.
    const int n = Num(text);
    if (n < 0)
        return text;
    return wxS("(") + FormatInt(n) + wxS(")") + text;
}

void Id3Genres::SplitToNumAndRefinement(const wxString& field, int& number, wxString& refinement)
{
    // Callers are expected to pass a non-empty field. An empty one still ends with number -1 and
    // an empty refinement.
    wxASSERT(!field.empty());
    size_t pos = 0;
    int n = 0;
    if (!field.empty() && field[0] == '(' && ParseBracketedNum(field, pos, n))
    {
        number = n;
        // rest is what follows "(n)". One outer pair of brackets is stripped only when it wraps at
        // least one character: "(17)(Rock)" gives 17 and "Rock", "(17)()" keeps "()", and "(17)x"
        // gives "x".
        const wxString rest = field.Mid(pos);
        if (rest.empty())
            refinement.clear();
        else if (rest[0] == '(' && field.Last() == ')' && rest.length() > 2)
            refinement = rest.Mid(1, rest.length() - 2);
        else
            refinement = rest;
        return;
    }
    // Without a leading "(n)", as in "Rock" or "(x)Rock", the whole field becomes the refinement.
    number = -1;
    refinement = field;
}

wxString Id3Genres::TconToText(const wxString& value)
{
    // Read in place: every file's genre passes here when it is loaded.
    if (value.empty())
        return value;
    long long whole = 0;
    // A plain decimal value is a genre number: "17" shows as "Rock" and "200" stays "200". A
    // negative value falls through to the bracket parse, which fails on the "-", so "-3" returns
    // unchanged.
    if (ParseInt64(value, whole) && whole >= 0)
        return whole < Count ? wxString(Genres[whole]) : value;
    size_t pos = 0;
    int number = -1;
    if (!ParseBracketedNum(value, pos, number))
        return value;
    // number is never negative here, because ParseBracketedNum reads only digits. A number past
    // 125 has no name.
    const wxChar* name = number < int(Count) ? Genres[number] : nullptr;
    const size_t n = value.length();
    if (pos == n)
        return name ? wxString(name) : value;
    // The refinement: the rest, without its brackets when it is "(...)".
    size_t from = pos, to = n;
    // Brackets around the refinement are stripped only when something lies between them, the same
    // rule SplitToNumAndRefinement applies.
    if (value[pos] == '(' && value[n - 1] == ')' && n - pos > 2)
    {
        ++from;
        --to;
    }
    // The name alone is shown only when the refinement repeats it exactly. "(17)Rock" and
    // "(17)(Rock)" show "Rock", while "(17)Hard" and "(200)Rock" come back unchanged.
    return name && value.compare(from, to - from, name) == 0 ? wxString(name) : value;
}
