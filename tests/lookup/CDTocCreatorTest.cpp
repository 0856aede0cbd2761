#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "LookupTestSupport.h"
#include "lookup/CDTocCreator.h"

namespace
{

class CDTocCreatorTest : public CoreTestEnv
{
protected:
    // `count` copies of three fixtures of different lengths, in turn.
    void fillCopies(int count)
    {
        const char* sources[] = {"audio/cbr128.mp3", "audio/mpeg2_mono.mp3", "audio/vbr_noxing.mp3"};
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < count; ++i)
            files.emplace_back(wxString::Format(wxS("%02d.mp3"), i + 1),
                               ReadAll(FixturePath(wxString::FromAscii(sources[i % 3]))));
        fill(files);
    }

    void setMcdi(int fnum, const std::vector<uint32_t>& offsets)
    {
        file(fnum)->id3v2().view().setMcdi(MakeMcdi(offsets));
    }

    std::vector<int64_t> offsets(const CDTocCreator& creator)
    {
        std::vector<int64_t> out;
        for (const CDToc::Entry& e : creator.toc()->entries())
            out.push_back(e.offset);
        return out;
    }

    static std::vector<uint32_t> Record(int tracks, uint32_t first)
    {
        std::vector<uint32_t> o;
        for (int i = 0; i <= tracks; ++i)
            o.push_back(first + 1000 * static_cast<uint32_t>(i));
        return o;
    }
};

const std::vector<int> Ten = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

} // namespace

TEST_F(CDTocCreatorTest, TheFirstRecordWithOneOffsetMorePerFileWins)
{
    fillCopies(10);
    setMcdi(0, Record(9, 150));    // 10 offsets
    setMcdi(1, Record(12, 150));   // 13 offsets
    setMcdi(2, Record(10, 300));   // 11 offsets: this one
    setMcdi(5, Record(10, 500));   // also 11, but later
    CDTocCreator creator(*m_changer);
    ASSERT_TRUE(creator.fromMcdi(Ten));
    const std::vector<uint32_t> used = Record(10, 300);
    EXPECT_EQ(std::vector<int64_t>(used.begin(), used.end()), offsets(creator));
    EXPECT_EQ(10, creator.toc()->trackCount());
}

TEST_F(CDTocCreatorTest, WithoutAFittingRecordTheDurationsAreUsed)
{
    fillCopies(10);
    setMcdi(3, Record(12, 150));   // a 12-track disc for ten files
    CDTocCreator creator(*m_changer);
    EXPECT_FALSE(creator.fromMcdi(Ten));
    EXPECT_EQ(nullptr, creator.toc());
    ASSERT_TRUE(creator.fromDurations(Ten));
    EXPECT_EQ(10, creator.toc()->trackCount());
    EXPECT_EQ(150, creator.toc()->entries().front().offset);
}

TEST_F(CDTocCreatorTest, TheDurationsFollowTheOrderOfTheList)
{
    fillCopies(3);
    std::vector<int64_t> expected = {150};
    for (int fnum : {2, 0, 1})
    {
        ASSERT_GT(file(fnum)->duration(), 0);
        expected.push_back(expected.back() + (int64_t(file(fnum)->duration()) * 75 + 999) / 1000);
    }
    ASSERT_NE(file(0)->duration(), file(2)->duration());
    CDTocCreator creator(*m_changer);
    ASSERT_TRUE(creator.fromDurations({2, 0, 1}));
    EXPECT_EQ(expected, offsets(creator));
    // A record keeps the order of its disc whatever the order of the list.
    setMcdi(1, {150, 1000, 2000, 3000});
    ASSERT_TRUE(creator.fromMcdi({2, 0, 1}));
    EXPECT_EQ((std::vector<int64_t>{150, 1000, 2000, 3000}), offsets(creator));
}
