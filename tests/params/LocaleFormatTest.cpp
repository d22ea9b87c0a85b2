// Parameter texts must not follow the user's locale: a German desktop would otherwise show
// (and a file or host would receive) "0,25" for a value, and the units' decimal point would change.
#include "params/ParamLayout.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <locale>
#include <string>

#include <unistd.h>

namespace orrery {
namespace {

struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

void expectPointFormatting()
{
    const ParamLayout& l = ParamLayout::get();
    EXPECT_EQ(fmt("%.2f", 0.25), "0.25");
    EXPECT_EQ(l.def(kModMatrixBase + 4).format(0.25f), "+0.25");        // mod Depth, bipolar
    EXPECT_EQ(l.def(104).format(1500.0f), "1.50 kHz");                  // F1Cutoff
    EXPECT_EQ(l.def(99).format(-6.5f), "-6.5 dB");                      // Level
    EXPECT_EQ(l.def(121 + 6).format(1.5f), "1.50 s");                   // EAmpRelease
    EXPECT_EQ(l.def(15).format(2.0f), "2.000x");                        // FmRatio
    EXPECT_EQ(l.def(kGlobalBase + 8).format(440.25f), "440 Hz");        // Tune
    EXPECT_EQ(l.def(28).format(7.5f), "7.50 bit");                      // CrushBits
    EXPECT_EQ(l.def(kArpBase + 18 + 4).format(12.0f), "+12 st");        // step Transpose
}

// Restores the C and C++ locales whatever the test does.
struct LocaleGuard {
    std::string cNumeric = std::setlocale(LC_NUMERIC, nullptr);
    std::locale cpp;
    ~LocaleGuard()
    {
        std::locale::global(cpp);
        std::setlocale(LC_NUMERIC, cNumeric.c_str());
    }
};

TEST(LocaleFormat, CommaDecimalCppLocaleDoesNotChangeTexts)
{
    LocaleGuard guard;
    std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    expectPointFormatting();
}

// A German LC_NUMERIC changes printf's decimal point. When the system lacks the locale, the test
// compiles one into a private folder (LOCPATH) from the system's locale sources.
bool activateGermanNumeric()
{
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "de_DE" })
        if (std::setlocale(LC_NUMERIC, name) != nullptr)
            return true;

    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "orrery-test-locales";
    const fs::path german = dir / "de_DE.UTF-8";
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::exists(german / "LC_NUMERIC")) {
        // Built beside the final name and renamed into place, so a concurrent run never reads a
        // half-written locale.
        const fs::path scratch = dir / ("build-" + std::to_string(::getpid()));
        const std::string cmd = "localedef -i de_DE -f UTF-8 '" + scratch.string() + "' >/dev/null 2>&1";
        const int rc = std::system(cmd.c_str());
        if (rc == 0 || fs::exists(scratch / "LC_NUMERIC"))
            fs::rename(scratch, german, ec);
        fs::remove_all(scratch, ec);
        if (!fs::exists(german / "LC_NUMERIC"))
            return false;
    }
    ::setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
}

TEST(LocaleFormat, GermanCNumericLocaleDoesNotChangeTexts)
{
    LocaleGuard guard;
    if (!activateGermanNumeric())
        GTEST_SKIP() << "no German locale and no locale sources to build one";

    char probe[16];
    std::snprintf(probe, sizeof(probe), "%.2f", 0.25);
    ASSERT_STREQ(probe, "0,25") << "the German locale is not in effect";
    expectPointFormatting();
}

} // namespace
} // namespace orrery
