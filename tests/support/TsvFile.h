#pragma once
// Reads the reference tables kept in tests/data: UTF-8, tab-separated, one header line naming
// the columns, after any lines starting with '#' that say what the rows and columns hold. The
// header is checked against the expected columns and not returned; a row with the wrong number of
// fields is reported and padded so the caller can still index it.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace orrery::test {

using TsvRow = std::vector<std::string>;

inline std::vector<TsvRow> readTsv(const std::string& name, const std::vector<std::string>& expectHeader)
{
    const std::string path = std::string(ORRERY_TEST_DATA_DIR) + "/" + name;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << "cannot open " << path;
    std::vector<TsvRow> rows;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (header && line.starts_with('#'))
            continue;
        TsvRow fields;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (header) {
            EXPECT_EQ(fields, expectHeader) << path;
            header = false;
            continue;
        }
        EXPECT_EQ(fields.size(), expectHeader.size()) << path << ": " << line;
        fields.resize(expectHeader.size());
        rows.push_back(std::move(fields));
    }
    return rows;
}

// Locale-independent parsing: the reference files always use a point.
inline double tsvDouble(const std::string& s)
{
    double v = std::nan("");
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << "not a number: '" << s << "'";
    return v;
}

inline int tsvInt(const std::string& s)
{
    int v = 0;
    const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    EXPECT_TRUE(ec == std::errc() && ptr == s.data() + s.size()) << "not an integer: '" << s << "'";
    return v;
}

} // namespace orrery::test
