#include <gtest/gtest.h>

#include "lookup/ReadResponseCache.h"

#include <memory>

namespace
{

// A response that counts the live instances, so a test sees which ones were deleted.
class CountedResponse final : public ReadResponse
{
public:
    explicit CountedResponse(int tag, int& live) : m_tag(tag), m_live(live) { ++m_live; }
    ~CountedResponse() override { --m_live; }

    wxString trackArtist(int) const override { return wxString(); }
    wxString artist() const override { return wxString(); }
    wxString album() const override { return wxString::Format(wxS("%d"), m_tag); }
    wxString year() const override { return wxString(); }
    wxString genre() const override { return wxString(); }
    wxString trackTitle(int) const override { return wxString(); }
    wxString trackDuration(int) const override { return wxString(); }
    int trackNumber(int) const override { return 1; }
    int trackCount() const override { return 1; }
    bool hasError() const override { return false; }

private:
    int m_tag;
    int& m_live;
};

} // namespace

TEST(ReadResponseCache, SlotsOwnTheirResponsesAndRefuseWhatLiesOutside)
{
    int live = 0;
    const auto make = [&](int tag) { return std::make_unique<CountedResponse>(tag, live); };
    ReadResponseCache cache;
    EXPECT_EQ(0, cache.size());
    EXPECT_EQ(nullptr, cache.get(0));

    // Without slots nothing is stored, and the response is deleted.
    cache.set(make(1), 0);
    EXPECT_EQ(0, live);

    cache.reset(3);
    EXPECT_EQ(3, cache.size());
    for (int i = -1; i <= 3; ++i)
        EXPECT_EQ(nullptr, cache.get(i)) << i;
    cache.set(make(10), 0);
    cache.set(make(12), 2);
    EXPECT_EQ(2, live);
    EXPECT_EQ(wxS("10"), cache.get(0)->album());
    EXPECT_EQ(nullptr, cache.get(1));
    EXPECT_EQ(wxS("12"), cache.get(2)->album());

    // Outside the slots (either side): deleted, the slots unchanged.
    cache.set(make(13), 3);
    cache.set(make(14), -1);
    EXPECT_EQ(2, live);

    // A replaced response goes; null empties a slot.
    cache.set(make(20), 0);
    EXPECT_EQ(2, live);
    EXPECT_EQ(wxS("20"), cache.get(0)->album());
    cache.set(nullptr, 2);
    EXPECT_EQ(1, live);
    EXPECT_EQ(nullptr, cache.get(2));

    // A reset and a clear delete everything; a negative count gives no slot.
    cache.set(make(21), 1);
    cache.reset(2);
    EXPECT_EQ(0, live);
    EXPECT_EQ(2, cache.size());
    cache.set(make(30), 1);
    cache.reset(-4);
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, cache.size());
    cache.reset(1);
    cache.set(make(31), 0);
    cache.clear();
    EXPECT_EQ(0, live);
    EXPECT_EQ(0, cache.size());

    {
        ReadResponseCache held;
        held.reset(2);
        held.set(make(40), 1);
        EXPECT_EQ(1, live);
    }
    EXPECT_EQ(0, live);
}
