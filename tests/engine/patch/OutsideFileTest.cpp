// Reading a file whose path came from outside when the look at the path is not the last word:
// what is opened may no longer be what was looked at, a file may hold more than its size says,
// and the size cap holds to the byte.
#include "engine/patch/OutsideFile.h"
#include "tests/support/SpecialFiles.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace orrery {
namespace {

class OutsideFileTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.createDirectory()); }
    void TearDown() override
    {
        setBeforeOpenHook(nullptr);
        swapped.reset();
        folder.deleteRecursively();
    }

    // Put in place of the file between the look and the open.
    static void becomeFifo(const juce::File& file)
    {
        (void) file.deleteFile();
        swapped = std::make_unique<test::WriterlessFifo>(file);
    }

    const juce::File folder = test::uniqueTempFolder("orrery-outside");
    static inline std::unique_ptr<test::WriterlessFifo> swapped;
};

// A regular file when looked at, a FIFO nobody writes to when opened: the open does not wait for
// a writer, and what was opened is refused for what it is (read, it would end at once, empty).
TEST_F(OutsideFileTest, APathThatBecomesAFifoBeforeTheOpenIsRefusedWithoutWaiting)
{
    const juce::File file = folder.getChildFile("Swap.orrpatch");
    ASSERT_TRUE(file.replaceWithText("<OrreryPatch/>"));
    setBeforeOpenHook(&becomeFifo);
    juce::MemoryBlock data;
    EXPECT_EQ(readOutsideFile(file, 1 << 20, data), OutsideRead::unreadable);
    ASSERT_TRUE(swapped != nullptr && swapped->exists());
    EXPECT_FALSE(swapped->readerWaited()) << "the open waited for a writer";
    EXPECT_EQ(data.getSize(), 0u);
}

// A kernel file reports a size of 0 and holds more: it is read to its end, and the cap counts
// what it holds, not what it reports.
TEST_F(OutsideFileTest, AFileHoldingMoreThanItsSizeSaysIsReadByWhatItHolds)
{
    const juce::File status("/proc/self/status");
    ASSERT_EQ(status.getSize(), 0);
    juce::MemoryBlock data;
    ASSERT_EQ(readOutsideFile(status, 1 << 20, data), OutsideRead::ok);
    EXPECT_TRUE(data.toString().startsWith("Name:")) << data.toString();
    EXPECT_EQ(readOutsideFile(status, 8, data), OutsideRead::tooLarge);
    EXPECT_EQ(data.getSize(), 0u);
}

// The cap holds to the byte, in one read and across the reader's 64 KiB steps.
TEST_F(OutsideFileTest, AFileOfExactlyTheCapIsReadAndOneByteMoreIsTooLarge)
{
    struct Case {
        std::size_t bytes;
        std::int64_t cap;
        OutsideRead expected;
    };
    const Case cases[] = {
        { 0, 0, OutsideRead::ok },          { 1, 0, OutsideRead::tooLarge },
        { 10, 10, OutsideRead::ok },        { 11, 10, OutsideRead::tooLarge },
        { 65536, 65536, OutsideRead::ok },  { 65537, 65536, OutsideRead::tooLarge },
        { 65537, 65537, OutsideRead::ok },  { 65536, 65535, OutsideRead::tooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(juce::String(c.bytes) + " bytes, cap " + juce::String(c.cap));
        juce::MemoryBlock written(c.bytes);
        for (std::size_t i = 0; i < c.bytes; ++i)
            written[i] = static_cast<char>('a' + i % 26);
        const juce::File file = folder.getChildFile("File" + juce::String(c.bytes));
        ASSERT_TRUE(c.bytes == 0 ? file.create().wasOk() : file.replaceWithData(written.getData(), written.getSize()));
        juce::MemoryBlock data;
        EXPECT_EQ(readOutsideFile(file, c.cap, data), c.expected);
        EXPECT_TRUE(c.expected == OutsideRead::ok ? data == written : data.getSize() == 0);
    }
}

} // namespace
} // namespace orrery
